/*
 * Drives the HUD's speed button, pause panel, back key, exits and message dialog against a built
 * battle, then checks the battle layer, the hub's uiState, stored values, sounds and the director.
 * Each test calls build() itself before it touches hud_ or world_. Several tests are tables whose
 * rows hold a set-up or an action as a function, so one loop can treat them alike. Where a loop
 * builds a battle on each pass, it also pops that battle's scene and steps before the next pass,
 * so rows do not stack up on one another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "engine/assets/SpriteFrameCache.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/tilemap/TileLayer.h"
#include "engine/ui/Button.h"
#include "game/actors/Trap.h"
#include "game/frontend/MyMessageBox.h"
#include "game/hud/BattleHudFixture.h"

namespace battle_hud {
namespace {

namespace keys = game::keys;
using engine::Vec2;

class HudControlsTest : public BattleHudTest {
protected:
    engine::SpriteFrame* speedPicture() const
    {
        // The renderer for the unpressed look carries the picture; with no renderer the result is
        // null.
        engine::Sprite* const normal = hud_->speedButton->getNormalRenderer();
        return normal != nullptr ? normal->getSpriteFrame() : nullptr;
    }
    // Returns the frame object held in the cache. speedPicture() is compared with it by pointer,
    // so a match means the button uses that very frame and not merely a similar picture.
    static engine::SpriteFrame* frame(const char* name)
    {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    // Calls the handler directly, past the event dispatcher, and passes no event object.
    void backKey() { hud_->onKeyReleased(engine::KeyCode::Back, nullptr); }
};

TEST_F(HudControlsTest, SpeedToggleSetsTheButtonTheTimeScaleAndTheClampedDelta)
{
    build();
    engine::Director& director = *engine::Director::getInstance();
    auto clock = std::make_unique<engine::ManualClock>();
    // The director takes ownership of the clock below, so this reference is what lets the test
    // move time on. It holds as long as the director keeps that clock.
    engine::ManualClock& wall = *clock;
    director.setClock(std::move(clock));
    // The result is dropped on purpose: this call takes the new clock's reading as the starting
    // point, so the deltas measured below come from wall.advance() alone.
    director.calculateDeltaTime();

    struct Case {
        bool twoTimes;
        const char* picture;
        float scale;
        float delta005;  // a frame of 0.05 s wall time
        float delta015;  // a frame of 0.15 s: above 0.2 s once scaled at 2x
    };
    // At 2x a frame of 0.05 s becomes 0.1 s, while 0.15 s becomes 0.3 s, which is over the limit
    // and is replaced by a single 1/60 s frame. At 1x the same 0.15 s stays under the limit and
    // passes unchanged.
    const Case cases[] = {{true, "2xPlay.png", 2.0f, 0.1f, 1.0f / 60.0f}, {false, "1xPlay.png", 1.0f, 0.05f, 0.15f}};
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        hud_->changeSpeed();
        ++clicks;
        EXPECT_EQ(hud_->doubleSpeed, c.twoTimes);
        EXPECT_EQ(speedPicture(), frame(c.picture));
        EXPECT_FLOAT_EQ(director.getTimeScale(), c.scale);
        wall.advance(0.05);
        EXPECT_NEAR(director.calculateDeltaTime(), c.delta005, 1e-5f);
        wall.advance(0.15);
        EXPECT_NEAR(director.calculateDeltaTime(), c.delta015, 1e-5f);
        // The recorded calls are not cleared between passes, so the list grows by one click each
        // time: one entry after the first change, two after the second.
        EXPECT_EQ(played(), std::vector<std::string>(static_cast<size_t>(clicks), "DdalKack.wav"));
    }
    EXPECT_TRUE(hud_->speedButton->isEnabled());
}

TEST_F(HudControlsTest, PauseHoldsTheBattleAndResumeStartsAPendingWave)
{
    build();
    ASSERT_NE(hud_->pausePanel, nullptr);
    // Both passes use the same battle. The one without a pending wave runs first, so the banner
    // count of 0 is checked before the other pass adds its banner.
    for (const bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        hud_->showPauseLayer();
        EXPECT_TRUE(hud_->pausePanel->isVisible());
        EXPECT_TRUE(world_->paused);
        EXPECT_EQ(hub().uiState, game::SCENE_PAUSE);

        // Taken off by hand so that finding the schedule after the click can only be the work of
        // the resume.
        world_->unschedule("WaveSchedule");
        hud_->waveRestartPending = pending;
        hud_->checkpointWave = 20;
        const int counter = world_->waveCounter;
        audio_->clearCalls();
        ASSERT_TRUE(clickWidget(hud_->pausePanel, "panel/resume"));
        EXPECT_FALSE(hud_->pausePanel->isVisible());
        EXPECT_FALSE(world_->paused);
        EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
        EXPECT_FALSE(hud_->waveRestartPending);
        EXPECT_EQ(world_->isScheduled("WaveSchedule"), pending);
        // A pending wave is started at once and not just scheduled: the counter moves on by one
        // and a banner appears. Without one, a resume leaves both as they were.
        EXPECT_EQ(world_->waveCounter, pending ? counter + 1 : counter);
        EXPECT_EQ(hudChildrenNamed("WaveScene").size(), pending ? 1u : 0u);
        // The wave's sound is expected ahead of the button's click, so moving the click before the
        // wave start in the resume path would fail here.
        const std::vector<std::string> sounds = pending
                                                    ? std::vector<std::string>{"Cobbleking_whosBoss.mp3", "DdalKack.wav"}
                                                    : std::vector<std::string>{"DdalKack.wav"};
        EXPECT_EQ(played(), sounds);
    }
}

// The key's effect depends on uiState, so each row builds its own battle, brings up what belongs
// to its state, releases the key once and checks the outcome. Rows with an empty set-up expect the
// key to leave uiState alone, apart from the first, where the battle pauses.
TEST_F(HudControlsTest, BackKeyActsByUiState)
{
    struct Row {
        const char* what;
        int uiState;
        std::function<void()> setUp;
        std::function<void()> check;
    };
    const auto nothing = [] {};
    const Row rows[] = {
        {"battle opens the pause panel", game::SCENE_BATTLE, nothing,
         [this] {
             EXPECT_TRUE(hud_->pausePanel->isVisible());
             EXPECT_EQ(hub().uiState, game::SCENE_PAUSE);
             EXPECT_TRUE(world_->paused);
         }},
        {"pause resumes", game::SCENE_PAUSE, [this] { hud_->showPauseLayer(); },
         [this] {
             EXPECT_FALSE(hud_->pausePanel->isVisible());
             EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
             EXPECT_FALSE(world_->paused);
         }},
        {"game over", game::SCENE_GAME_OVER, nothing,
         [this] { EXPECT_EQ(hub().uiState, game::SCENE_GAME_OVER); }},
        {"ending", game::SCENE_ENDING, nothing, [this] { EXPECT_EQ(hub().uiState, game::SCENE_ENDING); }},
        {"upgrade with the refund box open closes the popup and the box", game::SCENE_UPGRADE,
         [this] {
             // The refund box needs a trap to sell, so one is put on this tile first and the
             // upgrade popup is opened for the same tile.
             const Vec2 tile = world_->trapAreaStart;
             world_->AddTrap(tile, game::Spike, 0, true);
             hud_->ShowUpgradeLayer(Vec2{300.0f, 300.0f}, tile, Vec2{300.0f, 300.0f});
             hud_->SellTrapClick();
             ASSERT_TRUE(hud_->refundBox);
         },
         [this] {
             EXPECT_FALSE(hud_->upgradePanel->isVisible());
             EXPECT_FALSE(world_->paused);
             EXPECT_FALSE(hud_->refundBox) << "no sale box left over a running battle";
             EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
         }},
        {"trap placing ends the placement at the lower left corner", game::SCENE_TRAP_PLACING,
         [this] {
             world_->coins = 1000;
             world_->showGuide(game::Spike);
             world_->pauseLayer();
         },
         [this] {
             EXPECT_FALSE(world_->guideLayer->isVisible());
             EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
             EXPECT_TRUE(world_->traps.empty());
             // Searches the whole list, so the test does not depend on which other effects are
             // played around this one.
             const auto sounds = played();
             EXPECT_NE(std::find(sounds.begin(), sounds.end(), "rocketLaunch.wav"), sounds.end());
         }},
        {"tutorial box closes", game::SCENE_TUTORIAL, [this] { world_->showTutorial("text"); },
         [this] { EXPECT_FALSE(world_->tutorialBox); }},
        {"continue box after the clear goes on with the run", game::SCENE_TUTORIAL,
         [this] {
             // Leaves the battle as a finished run does, ended and with no waves scheduled. The
             // state is the same SCENE_TUTORIAL as in the row above, but here closing the box must
             // also revive the run.
             world_->runEnded = true;
             world_->unschedule("WaveSchedule");
             world_->continueGame();
         },
         [this] {
             EXPECT_FALSE(world_->tutorialBox);
             EXPECT_EQ(hub().uiState, game::SCENE_BATTLE);
             EXPECT_FALSE(world_->runEnded);
             EXPECT_FALSE(world_->paused);
             EXPECT_TRUE(world_->isScheduled("WaveSchedule"));
         }},
        {"game-over shop", game::SCENE_GAME_OVER_SHOP, nothing,
         [this] { EXPECT_EQ(hub().uiState, game::SCENE_GAME_OVER_SHOP); }},
        {"rebirth panel", game::SCENE_REVIVE, nothing,
         [this] { EXPECT_EQ(hub().uiState, game::SCENE_REVIVE); }},
        {"title", game::SCENE_TITLE, nothing, [this] { EXPECT_EQ(hub().uiState, game::SCENE_TITLE); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build();
        row.setUp();
        // Assigned after the set-up because calls such as showPauseLayer() set uiState themselves;
        // the row's own value has to be the last one written before the key.
        hub().uiState = row.uiState;
        audio_->clearCalls();
        engine::ScopedLogCapture log;
        backKey();
        row.check();
        // Checked for every row, so that a row expecting no change still proves that the handler
        // ran.
        EXPECT_TRUE(log.contains("Key with keycode 1 released"));
        engine::Director::getInstance()->popScene();
        // Lets the director finish the pop before the next row builds its battle.
        step();
    }
}

// Every way out adds the battle's kills to the stored total once, stores the coins and the
// SHADOW charge and arrives at normal speed.
TEST_F(HudControlsTest, EveryExitBooksTheKillsOnce)
{
    struct Exit {
        const char* what;
        // The quit and restart exits are taken from a battle that is already over, so gameOver()
        // runs first for them. That also shows that the game over and the exit together book the
        // kills one time.
        bool afterGameOver;
        std::function<void()> leave;
    };
    const Exit exits[] = {
        {"home from the pause panel", false,
         [this] {
             hud_->showPauseLayer();
             ASSERT_TRUE(clickWidget(hud_->pausePanel, "panel/home"));
         }},
        {"quit after the game over", true, [this] { hud_->OnQuit(); }},
        {"restart after the game over", true, [this] { hud_->OnRestartFromCheckPoint(); }},
        {"the rebirth result", false, [this] { hud_->toMain(); }},
    };
    for (const Exit& exit : exits) {
        SCOPED_TRACE(exit.what);
        game::writeInt(keys::TotalEnemyKill, 100);
        // Marked as seen because two of the rows go through gameOver().
        game::writeBool(keys::TutorialGameOver, true);
        build();
        // Puts the battle at 2x, so the time scale of 1 checked at the end shows that the exit
        // reset it.
        hud_->changeSpeed();
        world_->killCount = 7;
        world_->coins = 321;
        hud_->shadowKillCount = 42;
        if (exit.afterGameOver) {
            world_->gameOver();
        }
        exit.leave();
        hud_->toMain();  // a second exit in the same way out does nothing
        step();
        // 100 stored plus 7 from this battle makes 107; 114 would mean the kills were booked
        // twice.
        EXPECT_EQ(game::readInt(keys::TotalEnemyKill), 107);
        EXPECT_EQ(game::readInt(keys::CoinLeft), 321);
        EXPECT_EQ(game::readInt(keys::ShadowKillCount), 42);
        EXPECT_FLOAT_EQ(engine::Director::getInstance()->getTimeScale(), 1.0f);
        // A restart leaves a new battle above the bottom scene, while the other exits have already
        // gone back. Popping until one scene is left brings every row to the same start, with a
        // step after each pop to carry it out.
        while (engine::Director::getInstance()->getSceneStackSize() > 1) {
            engine::Director::getInstance()->popScene();
            step();
        }
    }
}

// Nothing in the game opens it; built all the same: the box pauses the battle and either answer resumes it.
TEST_F(HudControlsTest, TheDialogPausesTheBattleUntilItIsAnswered)
{
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        build();
        game::MyMessageBox& box = *game::MyMessageBox::getInstance();
        hud_->showDialog("Sure?", "YES", "NO");
        EXPECT_TRUE(world_->paused);
        EXPECT_TRUE(box.isShowingScene());
        step();  // the box's scene comes up before it can be answered
        // The answer goes straight to result(), so no touch has to hit the box's buttons.
        box.result(answer == 0 ? box.button0 : box.button1);
        // A few frames for the box's scene to leave and the battle to become the running scene
        // again.
        run(0.1f);
        EXPECT_FALSE(box.isShowingScene());
        EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), battle_.get());
        EXPECT_FALSE(world_->paused);
        engine::Director::getInstance()->popScene();
        step();
    }
    // The box is a singleton shared by both passes; destroying it here keeps its state out of
    // later tests.
    game::MyMessageBox::destroyInstanceForTests();
}

} // namespace
} // namespace battle_hud
