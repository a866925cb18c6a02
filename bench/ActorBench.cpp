/*
 * Measures the two movement steps of Droppable over a crowd of bodies: the land step, with walking
 * and jumping, and the straight step along a heading. Both benchmarks build their bodies with
 * makeBodies, which also registers the sprite frame the bodies use, and so both empty the frame
 * cache when done.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture.h"
#include "game/actors/BattleSpeed.h"
#include "game/actors/Droppable.h"

namespace {

using game::Droppable;

// Bodies of a crowded battle: half walking, a few jumping, the rest falling.
std::vector<engine::RefPtr<Droppable>> makeBodies(int count)
{
    engine::Texture* const texture =
        engine::Texture::createFromPixels(16, 16, std::vector<uint32_t>(16 * 16, 0xffffffffu));
    // Must come before the bodies are created, since they ask for this frame by name.
    engine::SpriteFrameCache::getInstance()->addSpriteFrame(
        engine::SpriteFrame::create(texture, engine::Rect{0, 0, 16, 16}, false, engine::Vec2{}, engine::Size{16, 16}),
        "benchBody.png");
    std::vector<engine::RefPtr<Droppable>> bodies;
    bodies.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        engine::RefPtr<Droppable> body = Droppable::createDroppable(1, 10, static_cast<float>(i % 20), "benchBody.png");
        // A grid 60 bodies wide with a 16 unit pitch: body 61 stands at x = 16, y = 116.
        body->setPosition(static_cast<float>(i % 60) * 16.0f, 100.0f + static_cast<float>(i / 60) * 16.0f);
        // The remainders mix the states: body 0 goes right in the air, body 1 goes left on the
        // ground, body 3 does not walk and is in the air.
        body->moveRight = i % 2 == 0;
        body->moveLeft = i % 4 == 1;
        body->onGround = i % 3 != 0;
        bodies.push_back(body);
    }
    engine::AutoreleasePool::current().clear();
    return bodies;
}

// One land step for every body, as one physics tick asks of them.
void BM_LandStep(benchmark::State& state)
{
    game::BattleSpeed::forceForTests(false);
    auto bodies = makeBodies(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const auto& body : bodies) {
            body->jumpRequest = body->onGround;
            body->updatePosition(0.023f);
            // Grounded bodies get their vertical speed put back after each step, so the next one
            // starts from the ground again; airborne bodies keep theirs.
            body->velocity.y = body->onGround ? -0.001f : body->velocity.y;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bodies.clear();
    engine::SpriteFrameCache::getInstance()->removeAll();
    game::BattleSpeed::clearForTests();
}
BENCHMARK(BM_LandStep)->Arg(500);

// One straight step for every shot.
void BM_StraightStep(benchmark::State& state)
{
    auto bodies = makeBodies(static_cast<int>(state.range(0)));
    int heading = 0;
    for (const auto& body : bodies) {
        body->angleDeg = heading;
        // 37 and 360 share no factor, so the first 360 bodies all get different headings: 0, 37,
        // 74 and on to 333, then 10.
        heading = (heading + 37) % 360;
    }
    for (auto _ : state) {
        for (const auto& body : bodies) {
            body->updatePositionForStraight(0.023f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    bodies.clear();
    engine::SpriteFrameCache::getInstance()->removeAll();
}
BENCHMARK(BM_StraightStep)->Arg(500);

} // namespace
