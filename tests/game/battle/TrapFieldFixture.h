#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/tilemap/TileMap.h"
#include "game/actors/Trap.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"
#include "tests/support/TestAtlas.h"

namespace trap_field {

using Cell = std::pair<int, int>;

// Stage tile ids of the two classes the slot rules read.
inline constexpr int kOneWay = 65;
inline constexpr int kBlock = 97;

// Effect files of the sounds the placement paths play.
inline const std::string kClickSound = "DdalKack.wav";
inline const std::string kCoinSound = "Coin.wav";
inline const std::string kRefusalSound = "rocketLaunch.wav";

// A map of `width` x `height` cells with the given Stage tiles and an empty Guide layer.
inline std::string makeMap(int width, int height, const std::map<Cell, int>& stage)
{
    const auto csv = [&](const std::map<Cell, int>& tiles) {
        std::string data;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const auto it = tiles.find({x, y});
                data += std::to_string(it != tiles.end() ? it->second : 0);
                if (x + 1 < width || y + 1 < height) {
                    data += ",";
                }
            }
            data += "\n";
        }
        return data;
    };
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.2\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" +
           w + "\" height=\"" + h +
           "\" tilewidth=\"16\" tileheight=\"16\">\n"
           " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"256\" "
           "columns=\"16\"/>\n"
           " <layer name=\"Stage\" width=\"" +
           w + "\" height=\"" + h + "\">\n  <data encoding=\"csv\">\n" + csv(stage) +
           "</data>\n </layer>\n <layer name=\"Guide\" width=\"" + w + "\" height=\"" + h +
           "\">\n  <data encoding=\"csv\">\n" + csv({}) + "</data>\n </layer>\n</map>\n";
}

// 8 x 6 cells, trap area columns 1..6, rows 1..4 (row 0 at the top):
//   row 2: one-way at 1 and 2, a block at 5
//   row 3: a block at 7;  row 4: blocks at 0 and 7
//   row 5: floor of one-way at 1, 2, 5, 6 and blocks at 0, 3, 4, 7
inline std::string slotMap()
{
    return makeMap(8, 6,
                   {{{1, 2}, kOneWay}, {{2, 2}, kOneWay}, {{5, 2}, kBlock}, {{7, 3}, kBlock}, {{0, 4}, kBlock},
                    {{7, 4}, kBlock}, {{0, 5}, kBlock}, {{1, 5}, kOneWay}, {{2, 5}, kOneWay}, {{3, 5}, kBlock},
                    {{4, 5}, kBlock}, {{5, 5}, kOneWay}, {{6, 5}, kOneWay}, {{7, 5}, kBlock}});
}
inline constexpr Cell kSlotAreaStart{1, 4};
inline constexpr Cell kSlotAreaEnd{6, 1};

// Every picture a trap kind is made of; the Wall is 20 high so its lift is visible.
inline constexpr testsupport::AtlasFrame kPictures[] = {
    {"spike.png", 16, 16},    {"fridge.png", 16, 16},    {"wall.png", 16, 20},      {"flask.png", 8, 12},
    {"gasBurner.png", 16, 8}, {"topSpike.png", 16, 12},  {"bomb2.png", 12, 14},     {"iceBall.png", 6, 6},
    {"maceBall.png", 14, 14}, {"fire0_0.png", 10, 16},   {"hand4.png", 10, 16},     {"heroWeapon18_0.png", 8, 8},
    {"wallSpike.png", 12, 6}, {"wallSpikeLegs.png", 8, 4}, {"whiteSquare.png", 4, 4}, {"coin0.png", 8, 8},
    {"fridgeOpen.png", 16, 16}, {"whiteExplode.png", 8, 8}, {"targeting.png", 4, 4},
};

// A battle layer and its HUD in the running scene, registered with the hub, over a map the test
// builds; no level build runs, so only the trap area and the members placement reads are set.
class TrapFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.open("bh-traps"));
        engine::Random::instance().seed(11);
        auto recording = std::make_unique<engine::RecordingAudioEngine>();
        audio_ = recording.get();
        engine::AudioEngine::install(std::move(recording));

        texture_ = testsupport::TestAtlas::build(256, 32, kPictures);

        scene_ = engine::Scene::create();
        hud_ = game::HudLayer::create();
        scene_->addChild(hud_.get(), 10);
        layer_ = game::HelloWorld::create();
        ASSERT_NE(layer_.get(), nullptr);
        scene_->addChild(layer_.get());
        layer_->hud = hud_.get();
        game::GameManager* const hub = game::GameManager::getInstance();
        hub->setHudLayer(hud_.get());
        hub->setCurrentStageLayer(layer_.get());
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
        // What the hub let go of on its way out still sits in the pool.
        engine::AutoreleasePool::current().clear();
        engine::AudioEngine::install(nullptr);
        store_.close();
    }

    // Puts the map under the layer with the trap area from `start` (left column, lowest row)
    // to `end` (right column, top row).
    void buildField(const std::string& xml, Cell start, Cell end)
    {
        layer_->tileMap = engine::TileMap::createWithXML(xml, "");
        ASSERT_TRUE(layer_->tileMap);
        layer_->addChild(layer_->tileMap.get());
        layer_->stageLayer = layer_->tileMap->getLayer("Stage");
        layer_->guideLayer = layer_->tileMap->getLayer("Guide");
        ASSERT_TRUE(layer_->stageLayer);
        ASSERT_TRUE(layer_->guideLayer);
        layer_->guideLayer->setVisible(false);
        layer_->batch = engine::SpriteBatchNode::createWithTexture(texture_.get());
        layer_->tileMap->addChild(layer_->batch.get(), 5);
        layer_->trapAreaStart = cellVec(start);
        layer_->trapAreaEnd = cellVec(end);
    }

    static engine::Vec2 cellVec(Cell cell)
    {
        return engine::Vec2{static_cast<float>(cell.first), static_cast<float>(cell.second)};
    }

    static void step(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }

    uint32_t guideAt(int x, int y) const
    {
        return layer_->guideLayer->getTileGIDAt(engine::Vec2{static_cast<float>(x), static_cast<float>(y)});
    }

    static int storedType(int x, int y)
    {
        return engine::KeyValueStore::getInstance()->getIntegerForKey(
            game::trapRecordKey(game::keys::TrapType, x, y), -1);
    }
    static int storedLevel(int x, int y)
    {
        return engine::KeyValueStore::getInstance()->getIntegerForKey(
            game::trapRecordKey(game::keys::TrapLevel, x, y), 0);
    }
    static void storeRecord(int x, int y, int kind, int level)
    {
        engine::KeyValueStore::getInstance()->setIntegerForKey(game::trapRecordKey(game::keys::TrapType, x, y), kind);
        engine::KeyValueStore::getInstance()->setIntegerForKey(game::trapRecordKey(game::keys::TrapLevel, x, y),
                                                               level);
    }

    // Effect files played since the last clear, in order.
    std::vector<std::string> effects() const
    {
        std::vector<std::string> files;
        for (const engine::AudioCall& call : audio_->callsNamed("playEffect")) {
            files.push_back(call.file);
        }
        return files;
    }

    game::Trap* place(Cell cell, int kind, int level = 0, bool loading = false)
    {
        layer_->AddTrap(cellVec(cell), kind, level, loading);
        return layer_->GetTrap(cellVec(cell));
    }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    engine::RefPtr<engine::Texture> texture_;
    engine::RefPtr<engine::Scene> scene_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> layer_;
};

} // namespace trap_field
