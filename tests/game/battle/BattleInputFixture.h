#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/Droppable.h"
#include "game/actors/Hero.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"
#include "tests/support/TestAtlas.h"

namespace battle_input {

// 8 x 6 cells. Guide row 2 (from the top): a free slot at column 0 and 1 (both blink phases),
// a refused slot at column 2; nothing elsewhere.
inline const char* kFieldMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.2" orientation="orthogonal" renderorder="right-down" width="8" height="6" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="tiles" tilewidth="16" tileheight="16" tilecount="256" columns="16"/>
 <layer name="Stage" width="8" height="6">
  <data encoding="csv">
0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,
97,97,97,97,97,97,97,97
</data>
 </layer>
 <layer name="Guide" width="8" height="6">
  <data encoding="csv">
0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,
161,165,163,0,0,0,0,0,
0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0,
0,0,0,0,0,0,0,0
</data>
 </layer>
</map>
)";

inline constexpr float kScale = 4.8f;
inline const engine::Vec2 kLayerPosition{-40.0f, -30.0f};
inline const engine::Vec2 kHeroPosition{60.0f, 16.0f};
inline constexpr float kFrame = 0.02f;

// Every picture a shot or the field names gets a distinct frame, so a test can tell them apart.
inline const char* const kPictures[] = {
    "heroWeapon0_0.png", "spike.png",          "iceBall.png",       "fire0_0.png",
    "heroWeapon2_0.png", "heroWeapon13_0.png", "heroWeapon3_0.png", "heroWeapon11_0.png",
    "targeting.png",     "coin0.png",          "hero15_0.png",
};

// A battle layer in the running scene with the members shooting and touch read, and no
// level build: nothing moves the bullets, so the lists count every shot made.
class BattleInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.open("bh-input"));
        engine::Random::instance().seed(7);

        std::vector<testsupport::AtlasFrame> pictures;
        for (const char* name : kPictures) {
            pictures.push_back({name, 4.0f, 4.0f});
        }
        texture_ = testsupport::TestAtlas::build(64, 64, pictures);

        scene_ = engine::Scene::create();
        hud_ = game::HudLayer::create();
        scene_->addChild(hud_.get(), 10);
        layer_ = game::HelloWorld::create();
        ASSERT_NE(layer_.get(), nullptr);
        scene_->addChild(layer_.get());
        layer_->hud = hud_.get();
        layer_->setScale(kScale);
        layer_->setPosition(kLayerPosition);

        layer_->tileMap = engine::TileMap::createWithXML(kFieldMap, "");
        layer_->addChild(layer_->tileMap.get());
        layer_->stageLayer = layer_->tileMap->getLayer("Stage");
        layer_->guideLayer = layer_->tileMap->getLayer("Guide");
        ASSERT_TRUE(layer_->guideLayer);
        layer_->guideLayer->setVisible(false);

        layer_->batch = engine::SpriteBatchNode::createWithTexture(texture_.get());
        layer_->tileMap->addChild(layer_->batch.get(), 5);
        layer_->aimMarker = engine::Sprite::createWithSpriteFrameName("targeting.png");
        layer_->aimMarker->setVisible(false);
        layer_->batch->addChild(layer_->aimMarker.get(), 1000);
        layer_->aimOffsetY = 150.0f;

        layer_->hero = game::Hero::createHero(0, 1, 10.0f);
        layer_->hero->setPosition(kHeroPosition);
        layer_->batch->addChild(layer_->hero.get());

        engine::Director::getInstance()->runWithScene(scene_.get());
        step(0.0f);
    }

    void TearDown() override
    {
        layer_ = nullptr;
        hud_ = nullptr;
        scene_ = nullptr;
        // Shots made since the last frame still sit in the pool: let them go while the director lives.
        testsupport::teardownGameState(testsupport::TeardownOrder::PoolFirst);
        engine::SpriteFrameCache::getInstance()->removeAll();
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

    static engine::EventDispatcher& dispatcher() { return *engine::Director::getInstance()->getEventDispatcher(); }

    // The screen point over the layer point q.
    static engine::Vec2 screenFor(const engine::Vec2& q)
    {
        return engine::Vec2{q.x * kScale + kLayerPosition.x, q.y * kScale + kLayerPosition.y};
    }
    // The screen point over the centre of a map cell (row 0 at the top of the 6-row map).
    static engine::Vec2 screenForCell(int column, int row)
    {
        return screenFor(engine::Vec2{column * 16.0f + 8.0f, (6 - row) * 16.0f - 8.0f});
    }

    game::Hero* addFriend(int id, const engine::Vec2& position)
    {
        game::Hero* buddy = game::Hero::createHero(id, 1, 10.0f);
        buddy->setPosition(position);
        layer_->batch->addChild(buddy);
        layer_->friends.pushBack(buddy);
        return buddy;
    }

    static void giveShadow(game::Hero& who)
    {
        engine::Sprite* silhouette = engine::Sprite::createWithSpriteFrameName("hero15_0.png");
        silhouette->setPosition(2.0f, 18.0f);
        who.addChild(silhouette, -1);
        who.shadow = silhouette;
    }

    static engine::SpriteFrame* frame(const char* name)
    {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    game::Droppable* lastShot() const
    {
        return layer_->heroMissiles.empty() ? nullptr : layer_->heroMissiles.back();
    }

    testsupport::ScratchStore store_;
    engine::RefPtr<engine::Texture> texture_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> layer_;
};

} // namespace battle_input
