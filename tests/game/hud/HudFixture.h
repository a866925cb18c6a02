/*
 * Puts a HUD test inside a running battle and gives it the means to drive it: frames stepped by
 * hand, taps, trap placing, and look-ups of nodes, texts and sounds. SetUp carries the options
 * through the store and the hub into the battle, which reads them while it is being built, so the
 * order of its steps matters. It then takes the HUD and the battle layer back from the hub for the
 * test to use. TearDown lets go of these before it dismantles the director, the audio and the
 * assets.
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
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TileMap.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/UiHelper.h"
#include "engine/ui/Widget.h"
#include "game/actors/Trap.h"
#include "game/actors/TrapFactory.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/BattleSceneSetup.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace hud_test {

// Seconds of game time in one simulated frame, 50 frames to the second. Times given to run() are
// rounded to whole frames of this length.
inline constexpr float kFrame = 0.02f;

// A new battle on the real level with its real HUD, built by the battle scene's factory over
// the runtime assets (atlas, animations, layouts), pushed over a title scene; the store in a
// temporary folder, audio recorded, tutorials marked as seen. Options are set before SetUp.
class HudTest : public ::testing::Test {
protected:
    // Window width in points (the height is always 1136).
    float windowWidth_ = 640.0f;
    // Like stars_, this is handed over before the battle is built, so a derived fixture sets it in
    // its constructor; a change made in a test body no longer reaches the battle.
    int startCoins_ = 200;
    int stars_ = 0;

    void SetUp() override
    {
        // Comes first so that everything below configures a new director and nothing carries over
        // from an earlier test.
        engine::Director::resetInstance();
        engine::Director* const director = engine::Director::getInstance();
        director->setFrameSize(engine::Size{windowWidth_, 1136.0f});
        // The design height is fixed and equals the frame height, so one point is one pixel and
        // only the width varies: a windowWidth_ of 768 gives a view of 768 by 1136.
        director->setDesignResolutionFixedHeight(640.0f, 1136.0f);
        assetRoot_.mount();
        // These folders must be searchable before the picture and animation lists below are loaded
        // by bare file name.
        for (const char* path : {"Language", "fonts", "res", "sounds"}) {
            engine::FileUtils::getInstance()->addSearchPath(path);
        }
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with members that were never filled.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bhImages.plist"));
        ASSERT_TRUE(engine::AnimationCache::getInstance()->addAnimationsWithFile("animations.plist"));
        ASSERT_TRUE(store_.open("bh-hud"));
        // A fixed seed makes random choices in the battle repeat from run to run.
        engine::Random::instance().seed(3);
        auto audio = std::make_unique<engine::RecordingAudioEngine>();
        // Kept before the ownership moves to the audio system. The pointer is good until TearDown
        // installs a null engine.
        audio_ = audio.get();
        engine::AudioEngine::install(std::move(audio));

        for (const game::KeySpec& seen : {game::keys::TutorialShoot, game::keys::TutorialTrap,
                                          game::keys::TutorialUpgrade, game::keys::TutorialGameOver,
                                          game::keys::TutorialCheckpoint, game::keys::TutorialDone}) {
            game::writeBool(seen, true);
        }
        game::writeInt(game::keys::CoinLeft, startCoins_);
        // Called after the defaults are stored, so an override can replace them, and before the
        // scene is built, so the battle sees the result.
        beforeBattle();
        game::GameManager* const hub = game::GameManager::getInstance();
        hub->setMusicVolumn(1.0f);
        hub->setSoundVolumn(1.0f);
        hub->SetStarCount(stars_);
        hub->newRun = true;

        title_ = engine::Scene::create();
        director->runWithScene(title_.get());
        // A frame of zero length brings the title up as the running scene without any time
        // passing, before the battle is pushed over it.
        step(0.0f);
        engine::Scene* const battle = game::HelloWorld::scene(0);
        ASSERT_NE(battle, nullptr);
        director->pushScene(battle);
        step(0.0f);
        hud_ = hub->getHudLayer();
        layer_ = hub->getCurrentStageLayer();
        ASSERT_NE(hud_.get(), nullptr);
        ASSERT_NE(layer_.get(), nullptr);
        // Drops the sounds made while building, so effects() starts empty for the test.
        audio_->clearCalls();
    }

    void TearDown() override
    {
        // The references go first, so that the teardown below can really free the scenes and is
        // not outlived by them.
        layer_ = nullptr;
        hud_ = nullptr;
        title_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        // Removed after the scenes, which may still use audio while they are taken down. From here
        // on audio_ points to nothing usable.
        engine::AudioEngine::install(nullptr);
        testsupport::dropCachedAssets();
        store_.close();
        assetRoot_.restore();
    }

    // Store fixtures the battle reads when it is built.
    virtual void beforeBattle() {}

    static void step(float dt) { engine::Director::getInstance()->stepFrame(dt, false); }
    static void run(float seconds)
    {
        // The added half rounds to the nearest frame and guards against float error: 2.1 / 0.02
        // may come out just under 105, and plain truncation would lose a frame.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            step(kFrame);
        }
    }
    static game::GameManager& hub() { return *game::GameManager::getInstance(); }
    static engine::EventDispatcher& input() { return *engine::Director::getInstance()->getEventDispatcher(); }

    // A tap on the widget's centre, as a player's finger.
    static void tap(const engine::ui::Widget& widget)
    {
        const engine::Size& size = widget.getContentSize();
        // Worked out before the press, because the tap may close the panel that owns the widget;
        // it is not read again afterwards.
        const engine::Vec2 centre = widget.convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2});
        input().dispatchTouchBegan(centre);
        // Press and release fall in separate frames, and the step after the release lets the
        // click's effects happen before the test goes on.
        step(kFrame);
        input().dispatchTouchEnded(centre);
        step(kFrame);
    }

    // The same press and release for a bare point in world space, where there is no widget to aim
    // at.
    static void tapAt(const engine::Vec2& point)
    {
        input().dispatchTouchBegan(point);
        step(kFrame);
        input().dispatchTouchEnded(point);
        step(kFrame);
    }

    // Gives null both when the path leads nowhere and when the node found is not a T, so a caller
    // that dereferences the result relies on both.
    template <class T = engine::ui::Widget>
    static T* at(engine::Node* root, const std::string& path)
    {
        return dynamic_cast<T*>(engine::ui::findByPath(root, path));
    }

    // Covers the two kinds of text node. Anything else, null included, yields a fixed text, so a
    // missing node shows up as a failed comparison and not as a crash.
    static std::string textOf(engine::Node* node)
    {
        if (const auto* label = dynamic_cast<const engine::Label*>(node)) {
            return label->getString();
        }
        if (const auto* bitmap = dynamic_cast<const engine::ui::TextBMFont*>(node)) {
            return bitmap->getString();
        }
        return "(no text)";
    }

    // False for null and for nodes that are not sprites, so it can take the result of a look-up
    // directly.
    static bool shows(const engine::Node* node, const char* frame)
    {
        const auto* sprite = dynamic_cast<const engine::Sprite*>(node);
        return sprite != nullptr &&
               sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }

    // The button's tag holds the trap kind; null means that the list offers no such kind.
    engine::ui::Button* buttonOf(int kind) const
    {
        for (engine::ui::Button* const button : hud_->trapButtons) {
            if (button->getTag() == kind) {
                return button;
            }
        }
        return nullptr;
    }

    // The screen point of a tile's centre, where place-trap and a player touch it.
    engine::Vec2 screenOfTile(int column, int row) const
    {
        // Rows count from the top while y grows upwards, and tiles are 16 units wide and high. In
        // a map of 40 rows, column 23 and row 16 give x = 23 * 16 + 8 = 376 and y = 24 * 16 - 8 =
        // 376, before the layer's scale and position are applied.
        const float rows = layer_->tileMap->getMapSize().height;
        const engine::Vec2 centre{column * 16.0f + 8.0f, (rows - row) * 16.0f - 8.0f};
        return centre * layer_->getScale() + layer_->getPosition();
    }

    // Buys the kind from its list button and touches the tile.
    void placeByList(int kind, int column, int row)
    {
        engine::ui::Button* const button = buttonOf(kind);
        // This ends only the helper: the calling test is marked as failed but carries on.
        ASSERT_NE(button, nullptr);
        hud_->trapButtonClicked(button);
        // The touch goes straight to the battle layer and not through the dispatcher, so HUD
        // widgets lying over the tile cannot take it.
        layer_->touchBegan(screenOfTile(column, row));
        layer_->touchEnded(screenOfTile(column, row));
    }

    // Effect files in the order played since the last clearCalls(); other audio calls are left
    // out.
    std::vector<std::string> effects() const
    {
        std::vector<std::string> files;
        for (const engine::AudioCall& call : audio_->callsNamed("playEffect")) {
            files.push_back(call.file);
        }
        return files;
    }

    // Looks at direct children only and returns each match, as several nodes may share a name.
    std::vector<engine::Node*> hudChildrenNamed(const std::string& name) const
    {
        std::vector<engine::Node*> found;
        for (engine::Node* const child : hud_->getChildren()) {
            if (child->getName() == name) {
                found.push_back(child);
            }
        }
        return found;
    }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    testsupport::TestAssetRoot assetRoot_;
    // Counted references keep these objects alive after their scene has left the director, so a
    // test can still read them then.
    engine::RefPtr<engine::Scene> title_;
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> layer_;
};

// Free slots of the real level's trap area, on the platform the monsters cross first.
inline constexpr int kSlotRow = 16;
inline constexpr int kSlotColumns[] = {23, 24, 25};

} // namespace hud_test
