/*
 * Tests how the HUD works with the battle layer, the hub, the store and the director when no level
 * is loaded. SetUp joins a bare HUD and battle layer by hand, and tests that need the HUD's screen
 * call initializeSreen first. The main concern is leaving and pausing: a leave must save, reset
 * and pop exactly one time even when it is called again, and each waiting panel must hold the
 * battle. The restart tests also swap the asset root, which TearDown puts back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/KeyValueStore.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

namespace fs = std::filesystem;
namespace keys = game::keys;

// A title scene with a battle (battle layer and HUD, no level) pushed over it,
// registered with the hub as the scene factory does; audio recorded.
class HudLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Director::resetInstance();
        ASSERT_TRUE(store_.open("bh-hud"));
        auto recording = std::make_unique<engine::RecordingAudioEngine>();
        // Taken before the ownership moves on; valid until TearDown installs a null engine.
        audio_ = recording.get();
        engine::AudioEngine::install(std::move(recording));
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        // The file utilities outlive a single test, so the root and paths are saved here for
        // TearDown to restore.
        oldRoot_ = files->getAssetRoot();
        oldPaths_ = files->getSearchPaths();

        engine::Director* const director = engine::Director::getInstance();
        title_ = engine::Scene::create();
        director->runWithScene(title_.get());
        step();

        battleScene_ = engine::Scene::create();
        hud_ = game::HudLayer::create();
        // The order of 10 draws the HUD above the battle layer, which is added at the default
        // order.
        battleScene_->addChild(hud_.get(), 10);
        world_ = game::HelloWorld::create();
        ASSERT_NE(world_.get(), nullptr);
        battleScene_->addChild(world_.get());
        // The battle reaches the HUD through this field, while other code finds both through the
        // hub, so both links have to be set before the scene runs.
        world_->hud = hud_.get();
        game::GameManager* const hub = game::GameManager::getInstance();
        hub->setHudLayer(hud_.get());
        hub->setCurrentStageLayer(world_.get());
        director->pushScene(battleScene_.get());
        step();
    }

    void TearDown() override
    {
        // The references are released before the teardown, so that it can free the scenes while
        // the director is being taken down.
        world_ = nullptr;
        hud_ = nullptr;
        battleScene_ = nullptr;
        title_ = nullptr;
        testsupport::teardownGameState(testsupport::TeardownOrder::DirectorFirst);
        engine::AudioEngine::install(nullptr);
        store_.close();
        engine::FileUtils* const files = engine::FileUtils::getInstance();
        files->setAssetRoot(oldRoot_);
        // Adding only appends, so the list is emptied first and then refilled in its saved order,
        // which is also the order of search.
        files->resetSearchPaths();
        for (const std::string& path : oldPaths_) {
            files->addSearchPath(path);
        }
    }

    // One frame of 0.02 s, so 50 calls make a second; the loops below count on this.
    static void step() { engine::Director::getInstance()->stepFrame(0.02f, false); }

    // The files of played effects, in order, since the last clearCalls().
    std::vector<std::string> effects() const
    {
        std::vector<std::string> files;
        for (const engine::AudioCall& call : audio_->callsNamed("playEffect")) {
            files.push_back(call.file);
        }
        return files;
    }

    static game::GameManager& hub() { return *game::GameManager::getInstance(); }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    std::string oldRoot_;
    std::vector<std::string> oldPaths_;
    engine::RefPtr<engine::Scene> title_;
    engine::RefPtr<engine::Scene> battleScene_;
    // Held by reference count so that tests can call the HUD again after its scene has been
    // popped, as the second leave does.
    engine::RefPtr<game::HudLayer> hud_;
    engine::RefPtr<game::HelloWorld> world_;
};

TEST_F(HudLayerTest, ShadowChargeCarriesFromTheStoreThroughTheBattle)
{
    game::writeInt(keys::ShadowKillCount, 37);
    hud_->initializeSreen(1);
    // 37 is read from the store by the set-up above; adding 1 and 2 brings the charge to 40.
    hud_->addKillCountToSkillButton(1);
    hud_->addKillCountToSkillButton(2);

    hud_->ShowGameOverLayer(1, 12, 40, 30, 20, 65.5f);
    EXPECT_EQ(game::readInt(keys::ShadowKillCount), 40);
    // The game over has already stored 40. Leaving stores the running charge again, which must not
    // add anything to it.
    hud_->toMain();
    EXPECT_EQ(game::readInt(keys::ShadowKillCount), 40);
}

TEST_F(HudLayerTest, LeavingForTheTitleRestoresSpeedMusicAndCoinsOnce)
{
    hud_->initializeSreen(1);
    hud_->changeSpeed();
    ASSERT_FLOAT_EQ(engine::Director::getInstance()->getTimeScale(), 2.0f);
    world_->coins = 123;
    // A stand-alone timer whose absence after the leave shows that the battle's schedules were
    // dropped.
    world_->schedule([](float) {}, 0.5f, "probe");
    audio_->clearCalls();

    hud_->toMain();
    step();
    // The forced 1x clicks too, then the leave's own click; the title music restarts.
    EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "DdalKack.wav"}));
    EXPECT_EQ(audio_->currentMusic(), "Cobbleking2Bright.mp3");
    EXPECT_TRUE(audio_->isMusicLooping());
    EXPECT_FALSE(hud_->doubleSpeed);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getTimeScale(), 1.0f);
    EXPECT_EQ(game::readInt(keys::CoinLeft), 123);
    EXPECT_FALSE(world_->isScheduled("probe"));
    EXPECT_EQ(hub().uiState, game::SCENE_PLAY_MENU);
    EXPECT_EQ(hub().getCurrentStageLayer(), nullptr);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), title_.get());

    // A second leave in the same exit must not pop the title.
    audio_->clearCalls();
    hud_->toMain();
    // Both ways out are tried after the first has finished. With the title alone on the stack,
    // another pop would leave nothing to run.
    hud_->toMainByPauseLayer();
    step();
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 1u);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), title_.get());
    EXPECT_TRUE(audio_->calls().empty());
}

// Each panel that waits for the player holds the battle still.
TEST_F(HudLayerTest, PanelsThatWaitPauseTheBattle)
{
    hud_->initializeSreen(1);
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and are given the
        // HUD as an argument.
        void (*open)(game::HudLayer&);
        int uiState;
    };
    const Case cases[] = {
        {"pause", [](game::HudLayer& hud) { hud.showPauseLayer(); }, game::SCENE_PAUSE},
        {"upgrade", [](game::HudLayer& hud) { hud.ShowUpgradeLayer({}, {2.0f, 3.0f}, {}); }, game::SCENE_UPGRADE},
        {"rebirth", [](game::HudLayer& hud) { hud.showReviveLayer(); }, game::SCENE_REVIVE},
    };
    for (const Case& c : cases) {
        // Undoes the pause and state left by the case before, so each panel has to set both by
        // itself.
        world_->resumeLayer();
        hub().uiState = game::SCENE_BATTLE;
        c.open(*hud_);
        EXPECT_TRUE(world_->paused) << c.name;
        EXPECT_EQ(hub().uiState, c.uiState) << c.name;
    }
}

TEST_F(HudLayerTest, GameOverPanelComesUpAtNormalSpeedWithAClick)
{
    hud_->initializeSreen(1);
    hud_->changeSpeed();
    audio_->clearCalls();
    hud_->ShowGameOverLayer(1, 12, 40, 30, 20, 65.5f);
    EXPECT_FALSE(hud_->doubleSpeed);
    EXPECT_FLOAT_EQ(engine::Director::getInstance()->getTimeScale(), 1.0f);
    // One click comes from the speed going back to 1x and one from the panel; the click of
    // changeSpeed() was cleared above.
    EXPECT_EQ(effects(), (std::vector<std::string>{"DdalKack.wav", "DdalKack.wav"}));
    // The fresh store has no star count, so the default of 10 goes up by one.
    EXPECT_EQ(game::readInt(keys::StarToSeeVideoAds), 11);
    EXPECT_EQ(hub().uiState, game::SCENE_GAME_OVER);
}

TEST_F(HudLayerTest, RestartWithoutALevelFallsBackToTheTitle)
{
    // An empty asset root: the new battle cannot build its level.
    engine::FileUtils::getInstance()->setAssetRoot(store_.dir().string());
    engine::FileUtils::getInstance()->resetSearchPaths();
    hub().newRun = true;
    {
        engine::ScopedLogCapture log;
        hud_->OnRestartFromCheckPoint();
        // The second call comes before any frame has run and must not pop the title as well; the
        // stack size of 1 below shows this.
        hud_->OnRestartFromCheckPoint();
    }
    step();
    EXPECT_FALSE(hub().newRun);
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), title_.get());
    EXPECT_EQ(engine::Director::getInstance()->getSceneStackSize(), 1u);
    EXPECT_EQ(hub().uiState, game::SCENE_PLAY_MENU);
}

TEST_F(HudLayerTest, RestartReplacesTheBattleWithOneAtTheLastCheckpoint)
{
    engine::FileUtils::getInstance()->setAssetRoot(std::string(BH_TEST_FIXTURE_DIR) + "/battle/stage");
    engine::FileUtils::getInstance()->resetSearchPaths();
    // A stored checkpoint of 21 makes the new battle start at 20, one lower.
    game::writeInt(keys::CheckPoint, 21);
    hub().newRun = true;

    hud_->OnRestartFromCheckPoint();
    step();
    const engine::Director* const director = engine::Director::getInstance();
    EXPECT_FALSE(hub().newRun);
    // The title and one battle: the new battle takes the old one's place and is not stacked on it.
    EXPECT_EQ(director->getSceneStackSize(), 2u);
    EXPECT_NE(director->getRunningScene(), battleScene_.get());
    game::HelloWorld* const next = hub().getCurrentStageLayer();
    ASSERT_NE(next, nullptr);
    // The old layer is still held by world_, so its address cannot have been reused and different
    // pointers do mean different battles.
    EXPECT_NE(next, world_.get());
    EXPECT_EQ(next->startWave, 20);
    EXPECT_NE(hub().getHudLayer(), hud_.get());
}

} // namespace

namespace {

TEST_F(HudLayerTest, CheckpointPopupHoldsTheBattleThenStartsTheNextWave)
{
    hud_->initializeSreen(1);
    world_->waveCounter = 11;
    // Already above the checkpoint of 10 reached here, so this popup brings no new best.
    game::writeInt(keys::HighScore, 20);
    hud_->ShowCheckPoint(10);
    EXPECT_TRUE(world_->paused);
    // A lower checkpoint keeps the best one.
    EXPECT_EQ(game::readInt(keys::HighScore), 20);
    // 50 steps make 1 s, well inside the popup's time.
    for (int i = 0; i < 50; ++i) {
        step();
    }
    EXPECT_TRUE(world_->paused);
    // The popup leaves at 6.1 s; no new best and no screenshot here, so no prompt stays.
    for (int i = 0; i < 260; ++i) {
        // Together with the first 50, these 260 steps make 310 * 0.02 = 6.2 s, just past the end
        // of the popup.
        step();
    }
    EXPECT_FALSE(world_->paused);
    EXPECT_TRUE(world_->isScheduled("WaveSchedule"));
    // The wave that starts takes the counter's value of 11, and the counter then moves on to 12.
    EXPECT_EQ(hud_->currentWave, 11);
    EXPECT_EQ(world_->waveCounter, 12);

    // A run that ended while the popup was up is not restarted.
    hud_->ShowCheckPoint(30);
    EXPECT_EQ(game::readInt(keys::HighScore), 30);
    // Ends the run by hand while the popup is still up. The 400 steps below make 8 s, long enough
    // for the popup to leave, after which the battle must stay paused with no waves scheduled.
    world_->runEnded = true;
    world_->unschedule("WaveSchedule");
    for (int i = 0; i < 400; ++i) {
        step();
    }
    EXPECT_TRUE(world_->paused);
    EXPECT_FALSE(world_->isScheduled("WaveSchedule"));
}

} // namespace
