#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

namespace {

// A 48x48 picture with a soft edge, so blending does real work.
engine::Texture* makeTexture()
{
    constexpr int kSize = 48;
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int edge = std::min(std::min(x, y), std::min(kSize - 1 - x, kSize - 1 - y));
            const uint32_t alpha = edge < 4 ? static_cast<uint32_t>(edge * 60) : 255u;
            const uint32_t red = static_cast<uint32_t>(x * 5);
            const uint32_t green = static_cast<uint32_t>(y * 5);
            pixels[static_cast<size_t>(y * kSize + x)] = red | (green << 8) | (160u << 16) | (alpha << 24);
        }
    }
    return engine::Texture::createFromPixels(kSize, kSize, std::move(pixels));
}

// One headless frame of 500 rotated, scaled, tinted sprites drawn by the software renderer.
void BM_HeadlessFrame500Sprites(benchmark::State& state)
{
    engine::Director::resetInstance();
    engine::SdlPlatform platform;
    engine::PlatformOptions options;
    options.headless = true;
    if (!platform.open(options)) {
        state.SkipWithError("cannot open the headless platform");
        return;
    }
    engine::Random::instance().seed(1);
    engine::Director& director = *engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    engine::Texture* texture = makeTexture();
    for (int i = 0; i < 500; ++i) {
        engine::Sprite* sprite = engine::Sprite::createWithTexture(texture);
        sprite->setPosition(engine::Random::instance().nextFloat() * 640.0f,
                            engine::Random::instance().nextFloat() * 1136.0f);
        sprite->setRotation(engine::Random::instance().nextFloat() * 360.0f);
        sprite->setScale(0.5f + engine::Random::instance().nextFloat());
        sprite->setOpacity(static_cast<uint8_t>(128 + i % 128));
        scene->addChild(sprite, i % 7);
    }
    director.runWithScene(scene);
    director.stepFrame(0.0f, false);

    size_t triangles = 0;
    for (auto _ : state) {
        director.drawScene();
        triangles = platform.getRenderer()->trianglesThisFrame();
        benchmark::ClobberMemory();
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    engine::Director::resetInstance();
    engine::AutoreleasePool::current().clear();
    platform.close();
}
BENCHMARK(BM_HeadlessFrame500Sprites)->Unit(benchmark::kMillisecond);

} // namespace
