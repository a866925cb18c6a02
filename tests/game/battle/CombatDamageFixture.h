#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AnimationCache.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/Droppable.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"
#include "tests/support/TestAtlas.h"

namespace combat_damage {

// 12 x 8 cells of 16 units, rows from the top: row 7 a block floor (top at y 16);
// column 10 rows 5..6 a block wall (x 160..176, y 16..48); row 3 a one-way shelf
// over columns 2..4 (x 32..80, top at y 80).
inline const char* kCombatMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.2" orientation="orthogonal" renderorder="right-down" width="12" height="8" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="256" columns="16"/>
 <layer name="Stage" width="12" height="8">
  <data encoding="csv">
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,65,65,65,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,0,0,98,0,
0,0,0,0,0,0,0,0,0,0,98,0,
97,97,97,97,97,97,97,97,97,97,97,97
</data>
 </layer>
</map>
)";

inline constexpr float kFrame = 1.0f / 60.0f;
inline constexpr float kFloorY = 16.0f;

// Real sizes where a box depends on them; side by side on one white texture, so each is told apart.
inline const testsupport::AtlasFrame kFrames[] = {
    {"whiteExplode.png", 16, 16}, {"particle.png", 6, 6},    {"explosion0.png", 32, 32},
    {"explosion1.png", 32, 32},   {"critical.png", 36, 24},  {"coin0.png", 32, 32},
    {"coin1.png", 32, 32},        {"monster0_0.png", 48, 40}, {"fire0_0.png", 16, 16},
    {"energyBar.png", 18, 4},     {"energyBarGreen.png", 2, 2}, {"energyBarYellow.png", 2, 2},
    {"energyBarRed.png", 2, 2},   {"flask.png", 16, 16},     {"spike.png", 16, 16},
    {"topSpike.png", 8, 16},      {"shot.png", 8, 8},        {"0.png", 22, 32},
    {"1.png", 22, 32},            {"2.png", 22, 32},         {"3.png", 22, 32},
    {"4.png", 22, 32},            {"5.png", 22, 32},         {"6.png", 22, 32},
    {"7.png", 22, 32},            {"8.png", 22, 32},         {"9.png", 22, 32},
};

// A battle layer in the running scene with the fixture map, a sprite batch, a HUD
// with its labels and a hero; no level build and no schedules, so the tests drive
// the steps themselves and timed actions run with the frames.
class CombatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-combat"));
        engine::Random::instance().seed(11);

        texture_ = testsupport::TestAtlas::build(1024, 64, kFrames, 1.0f);
        testsupport::TestAtlas::addAnimation("explosion", {"explosion0.png", "explosion1.png"}, 0.05f, 1);
        testsupport::TestAtlas::addAnimation("coin", {"coin0.png", "coin1.png"}, 0.1f, 0);

        scene_ = engine::Scene::create();
        hud_ = game::HudLayer::create();
        scene_->addChild(hud_.get(), 10);
        game::GameManager::getInstance()->setHudLayer(hud_.get());
        hud_->initializeSreen(1);
        layer_ = game::HelloWorld::create();
        ASSERT_NE(layer_.get(), nullptr);
        scene_->addChild(layer_.get());
        game::GameManager::getInstance()->setCurrentStageLayer(layer_.get());
        layer_->hud = hud_.get();
        layer_->setScale(4.8f);

        layer_->tileMap = engine::TileMap::createWithXML(kCombatMap, "");
        layer_->addChild(layer_->tileMap.get());
        layer_->stageLayer = layer_->tileMap->getLayer("Stage");
        ASSERT_TRUE(layer_->stageLayer);
        layer_->batch = engine::SpriteBatchNode::createWithTexture(texture_.get());
        layer_->tileMap->addChild(layer_->batch.get(), 5);

        layer_->hero = game::Hero::createHero(0, 1, 10.0f);
        layer_->hero->setPosition(engine::Vec2{8.0f, 40.0f});
        layer_->batch->addChild(layer_->hero.get());

        engine::Director::getInstance()->runWithScene(scene_.get());
        step(0.0f);
    }

    void TearDown() override
    {
        layer_ = nullptr;
        hud_ = nullptr;
        scene_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        engine::SpriteFrameCache::getInstance()->removeAll();
        engine::AnimationCache::getInstance()->removeAll();
        store_.close();
    }

    static void step(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }
    static void run(float seconds)
    {
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            step(kFrame);
        }
    }

    // A walking monster as the spawner makes it, standing on the floor, in both lists.
    game::BlueWorm* addMonster(const engine::Vec2& position, int energy, int skill = game::NORMAL, int kind = 0)
    {
        game::BlueWorm* monster = game::BlueWorm::create(kind, energy, 0.0f, "monster0_0.png", 0, 1, 1, 1, 100);
        monster->specialSkill = skill;
        monster->setPosition(position);
        monster->desiredPosition = position;
        monster->onGround = true;
        layer_->batch->addChild(monster);
        layer_->enemies.pushBack(monster);
        layer_->gravityBodies.pushBack(monster);
        return monster;
    }

    // Batch children with that picture (numbers, marks, coins, bursts).
    size_t countSprites(const char* frameName) const
    {
        const engine::SpriteFrame* const frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        size_t count = 0;
        for (engine::Node* child : layer_->batch->getChildren()) {
            const auto* const sprite = dynamic_cast<engine::Sprite*>(child);
            if (sprite != nullptr && sprite->isFrameDisplayed(frame)) {
                ++count;
            }
        }
        return count;
    }

    testsupport::ScratchStore store_;
    engine::RefPtr<engine::Texture> texture_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> layer_;
};

} // namespace combat_damage
