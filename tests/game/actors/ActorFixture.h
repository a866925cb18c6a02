/*
 * Gives actor tests a known world: shared caches holding only blank frames and a few animations, a
 * fixed random seed and a running scene. Tests add actors to the scene and call frame to move time
 * on by an exact step. The caches and the director outlive a single test, so SetUp clears what an
 * earlier test left and TearDown empties them again; a derived fixture that overrides either must
 * call the base version.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture.h"
#include "game/actors/BattleSpeed.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/TestAtlas.h"

namespace actortest {

// A running scene with frames of known sizes in the cache (boxes depend on them)
// and a seeded random source; frames advance by hand.
class ActorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::AnimationCache::getInstance()->removeAll();
        engine::Random::instance().seed(7);
        // Holds the battle speed at a fixed setting during the test; TearDown lifts the override.
        game::BattleSpeed::forceForTests(false);
        for (const auto& [name, w, h] : kFrames) {
            addFrame(name, w, h);
        }
        testsupport::TestAtlas::addAnimation("fire", {"fire0_0.png", "fire0_1.png"}, 0.1f, 0);
        testsupport::TestAtlas::addAnimation("monster1_0.png", {"monster1_0.png", "monster1_1.png"}, 0.15f, 0);
        testsupport::TestAtlas::addAnimation("shield", {"shield_circle0.png"}, 0.2f, 0);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        // A step of zero length runs the director once before the test body without advancing
        // time.
        frame(0.0f);
    }

    void TearDown() override
    {
        testsupport::teardownGameState(testsupport::TeardownOrder::PoolFirst);
        // Clears the pool again after the teardown, so that objects autoreleased meanwhile are let
        // go before the caches empty.
        engine::AutoreleasePool::current().clear();
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::AnimationCache::getInstance()->removeAll();
        game::BattleSpeed::clearForTests();
    }

    static void frame(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }

    static void addFrame(const std::string& name, int w, int h)
    {
        // Each frame gets its own opaque white texture, so a test that changes the sampling of one
        // picture leaves the others alone.
        engine::Texture* const texture = engine::Texture::createFromPixels(
            w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), 0xffffffffu));
        const engine::Size size{static_cast<float>(w), static_cast<float>(h)};
        engine::SpriteFrame* const frame = engine::SpriteFrame::create(
            texture, engine::Rect{0.0f, 0.0f, size.width, size.height}, false, engine::Vec2{}, size);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }

    static bool shows(const engine::Sprite& sprite, const std::string& frameName)
    {
        // Compares pointers, not pixels: the sprite must hold the very frame object cached under
        // that name.
        return sprite.getSpriteFrame() == engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    }

    struct FrameSize {
        const char* name;
        int w;
        int h;
    };
    // Expected boxes and offsets in the tests are worked out from these sizes. For example,
    // box12.png centred at (100, 50) spans x 94 to 106 and y 40 to 60, so changing its size breaks
    // those numbers.
    static constexpr FrameSize kFrames[] = {
        {"energyBar.png", 10, 4},    {"energyBarGreen.png", 1, 2}, {"energyBarYellow.png", 1, 2},
        {"energyBarRed.png", 1, 2},  {"box12.png", 12, 20},        {"box18.png", 18, 40},
        {"box40.png", 40, 50},       {"fire0_0.png", 10, 14},      {"fire0_1.png", 10, 14},
        {"monster1_0.png", 16, 16},  {"monster1_1.png", 16, 16},   {"dirt0.png", 4, 4},
        {"dirt1.png", 3, 3},         {"dirt2.png", 5, 3},          {"jumpEffect.png", 12, 6},
        {"hero15_0.png", 14, 18},    {"heroWeapon0_0.png", 8, 4},  {"heroWeapon2_0.png", 8, 4},
        {"heroWeapon3_0.png", 8, 4}, {"heroWeapon11_0.png", 8, 4}, {"heroWeapon13_0.png", 8, 4},
        {"spike.png", 16, 16},       {"iceBall.png", 8, 8},        {"topSpike.png", 8, 12},
        {"shield_circle0.png", 24, 24},
    };

    // A plain pointer that holds no reference; use it only between SetUp and TearDown.
    engine::Scene* scene = nullptr;
};

} // namespace actortest
