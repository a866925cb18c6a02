/*
 * Gives effect tests a sized director, recorded audio and a running scene, and takes them down
 * again in a set order. Set-up sizes the window before the scene exists and seeds the random
 * source before a test body can draw from it. Time moves when a test calls step or run, and sounds
 * are read back through calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "game/app/GameAssetManifest.h"
#include "tests/support/BattleSceneSetup.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace effect_test {

// A running scene over the real runtime assets (atlas loaded), audio recorded, random seeded,
// the director stepped by hand at the given window width.
class EffectTest : public ::testing::Test {
protected:
    // A derived fixture that wants another width must set this before calling the base set-up.
    float windowWidth_ = 640.0f;

    void SetUp() override
    {
        engine::Director::resetInstance();
        engine::Director* const director = engine::Director::getInstance();
        director->setFrameSize(engine::Size{windowWidth_, 1136.0f});
        director->setDesignResolutionFixedHeight(640.0f, 1136.0f);
        ASSERT_TRUE(store_.open("bh-effects"));
        auto audio = std::make_unique<engine::RecordingAudioEngine>();
        // Kept as a raw pointer because install takes the ownership; it must not be used once
        // tear-down has installed null.
        audio_ = audio.get();
        engine::AudioEngine::install(std::move(audio));
        assetRoot_.mount();
        game::addGameSearchPaths();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist"));
        ASSERT_TRUE(engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist"));
        // The same seed before each test makes its random draws repeat from run to run.
        engine::Random::instance().seed(11);
        scene_ = engine::Scene::create();
        director->runWithScene(scene_.get());
        step(0.02f);
    }

    void TearDown() override
    {
        // The fixture's own scene reference goes first, then the derived fixture's references
        // through the hook, so that neither still holds nodes when the game state is torn down.
        scene_ = nullptr;
        beforeTeardown();
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        testsupport::dropCachedAssets();
        engine::AudioEngine::install(nullptr);
        store_.close();
        assetRoot_.restore();
    }

    virtual void beforeTeardown() {}

    static void step(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }
    static void run(float seconds)
    {
        // Rounds to the nearest frame count rather than cutting off: 0.48 s gives 24 frames and
        // 0.04 s gives 2.
        const int frames = static_cast<int>(seconds / 0.02f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            step(0.02f);
        }
    }

    std::vector<std::string> calls(const char* name) const
    {
        // Keeps call order and repeats, so a test can compare the sequence as well as the count.
        std::vector<std::string> files;
        for (const engine::AudioCall& call : audio_->callsNamed(name)) {
            files.push_back(call.file);
        }
        return files;
    }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    engine::RefPtr<engine::Scene> scene_;
    testsupport::TestAssetRoot assetRoot_;
};

} // namespace effect_test
