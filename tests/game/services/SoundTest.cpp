/*
 * Checks which audio file each sound number plays, when the volumes keep it silent, and how
 * volumes, preloading and the notification flag behave. A recording audio engine notes every call,
 * and the tests compare that list with an expected one after setting the effect ids to zero.
 * Footsteps are random, so their expected names are worked out by seeding the shared generator,
 * drawing in the same order and seeding it again before the hub draws. The last test looks for the
 * files themselves in the asset tree.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Random.h"
#include "engine/storage/KeyValueStore.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "tests/support/GameStateTeardown.h"
#include "tests/support/ScratchStore.h"

namespace {

using engine::AudioCall;
using game::GameManager;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.open("bh-sound"));
        auto recording = std::make_unique<engine::RecordingAudioEngine>();
        audio_ = recording.get();
        engine::AudioEngine::install(std::move(recording));
        hub_ = GameManager::getInstance();
        // A volume of zero silences its channel, so both are opened first; the calls this makes
        // are then cleared and a test starts with an empty record.
        hub_->setMusicVolumn(1.0f);
        hub_->setSoundVolumn(1.0f);
        audio_->clearCalls();
    }
    void TearDown() override
    {
        testsupport::teardownGameState(testsupport::TeardownOrder::HubFirst);
        engine::AudioEngine::install(nullptr);
        store_.close();
    }

    // The footstep the next draw of a generator seeded with `seed` picks, after `skip` draws.
    static std::string footStepAfter(uint32_t seed, int skip)
    {
        // Works out the answer ahead of time and leaves the generator freshly seeded, so the
        // caller's next draws repeat the same sequence. The remainder by 9 gives names from
        // footStep0 to footStep8.
        engine::Random::instance().seed(seed);
        for (int i = 0; i < skip; ++i) {
            engine::randomInt();
        }
        const std::string name = "footStep" + std::to_string(engine::randomInt() % 9) + ".mp3";
        engine::Random::instance().seed(seed);
        return name;
    }

    testsupport::ScratchStore store_;
    engine::RecordingAudioEngine* audio_ = nullptr;
    GameManager* hub_ = nullptr;
};

// The expected record of an effect; the fields it doesn't concern keep the values the recorder is
// expected to leave in them.
AudioCall effect(const std::string& file)
{
    return {"playEffect", file, false, 0.0f, 0};
}

// Starting music is always two calls, a stop and then a play, even when nothing was playing.
std::vector<AudioCall> musicCalls(const std::string& file, bool loop)
{
    return {{"stopBackgroundMusic", {}, false, 0.0f, 0}, {"playBackgroundMusic", file, loop, 0.0f, 0}};
}

// Effect ids are not part of the contract; compare without them.
std::vector<AudioCall> withoutIds(std::vector<AudioCall> calls)
{
    for (AudioCall& call : calls) {
        // The id is set to the same 0 the expected records carry, so whole records can be
        // compared.
        call.effectId = 0;
    }
    return calls;
}

TEST_F(SoundTest, EachNumberPlaysItsFileOnItsChannel)
{
    struct Case {
        int id;
        const char* file;
        // Loop and Once both use the single music channel and differ only in the loop flag;
        // effects are played without stopping the music.
        enum { Effect, Loop, Once } kind;
    };
    // Two numbers are left out: 1 plays nothing, and 21 picks a random footstep. Each has a test
    // of its own.
    const Case cases[] = {
        {0, "Cobbleking2Bright.mp3", Case::Loop},  {2, "Coin.wav", Case::Effect},
        {3, "FireSmall.wav", Case::Effect},        {4, "laser.wav", Case::Effect},
        {5, "MachineGun1.wav", Case::Effect},      {6, "MachineGun2.wav", Case::Effect},
        {7, "Medicine.wav", Case::Effect},         {8, "Spring.wav", Case::Effect},
        {9, "DdalKack.wav", Case::Effect},         {10, "jump_sound.wav", Case::Effect},
        {11, "powerUp45.wav", Case::Effect},       {12, "rocketLaunch.wav", Case::Effect},
        {13, "noise37.wav", Case::Effect},         {14, "Cobbleking_whosBoss.mp3", Case::Loop},
        {15, "mayday.mp3", Case::Loop},            {16, "fa.mp3", Case::Effect},
        {17, "misol.mp3", Case::Effect},           {18, "GameOver_Music.mp3", Case::Once},
        {19, "Win_Music.mp3", Case::Once},         {20, "Revive_Music.mp3", Case::Once},
        {22, "waterSplash.mp3", Case::Effect},     {23, "smallExplosion.wav", Case::Effect},
        {24, "AlmostBright.mp3", Case::Loop},      {25, "castleDoorSound.mp3", Case::Effect},
    };
    for (const Case& c : cases) {
        audio_->clearCalls();
        hub_->playSoundEffect(c.id);
        const std::vector<AudioCall> expected =
            c.kind == Case::Effect ? std::vector<AudioCall>{effect(c.file)} : musicCalls(c.file, c.kind == Case::Loop);
        EXPECT_EQ(withoutIds(audio_->calls()), expected) << "id " << c.id;
    }
    // The same track again restarts it.
    audio_->clearCalls();
    hub_->playSoundEffect(14);
    hub_->playSoundEffect(14);
    EXPECT_EQ(audio_->callsNamed("stopBackgroundMusic").size(), 2u);
    EXPECT_EQ(audio_->currentMusic(), "Cobbleking_whosBoss.mp3");
}

TEST_F(SoundTest, FootstepDrawsAFreshRandomFileEachTime)
{
    // Several seeds, so that a fixed file name could hardly pass by chance.
    for (const uint32_t seed : {1u, 2u, 77u}) {
        const std::string expected = footStepAfter(seed, 0);
        audio_->clearCalls();
        hub_->playSoundEffect(21);
        EXPECT_EQ(withoutIds(audio_->calls()), std::vector<AudioCall>{effect(expected)}) << seed;
    }
}

TEST_F(SoundTest, ClosedGatesAndUnknownNumbersPlayNothing)
{
    // Starts a track while the music is still audible, so that the checks below can show it was
    // left alone.
    hub_->playSoundEffect(0);
    hub_->setMusicVolumn(0.0f);
    audio_->clearCalls();
    // At zero music volume not even the stop may be sent; otherwise the running track would be cut
    // off with nothing to follow it.
    for (const int id : {0, 14, 15, 18, 19, 20}) {
        hub_->playSoundEffect(id);
    }
    EXPECT_TRUE(audio_->calls().empty());
    EXPECT_EQ(audio_->currentMusic(), "Cobbleking2Bright.mp3");
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());

    // The ending music listens to the effects volume instead.
    hub_->playSoundEffect(24);
    EXPECT_EQ(withoutIds(audio_->calls()), musicCalls("AlmostBright.mp3", true));
    // The track has started, yet the music volume it plays at is still 0: the effects volume
    // decides whether it starts, not how loud it is.
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.0f);

    hub_->setMusicVolumn(0.5f);
    hub_->setSoundVolumn(0.0f);
    hub_->playSoundEffect(0);
    audio_->clearCalls();
    // Number 24 is among these: with the effects at zero the ending music is silent too, although
    // the music volume is now 0.5.
    for (const int id : {2, 5, 9, 16, 21, 24, 25}) {
        hub_->playSoundEffect(id);
    }
    EXPECT_TRUE(audio_->calls().empty());
    EXPECT_EQ(audio_->currentMusic(), "Cobbleking2Bright.mp3");

    hub_->setSoundVolumn(1.0f);
    audio_->clearCalls();
    // 1 lies inside the range but has no sound, 26 is just past the last number, and the extremes
    // must not be used as an index.
    for (const int id : {1, -1, 26, 1000, INT_MIN, INT_MAX}) {
        hub_->playSoundEffect(id);
    }
    EXPECT_TRUE(audio_->calls().empty());
}

TEST_F(SoundTest, VolumeSettersStoreAndApply)
{
    // A volume is kept in three places, the hub's field, the audio engine and the store, and one
    // call to the setter has to bring them into line.
    hub_->setMusicVolumn(0.45f);
    hub_->setSoundVolumn(0.2f);
    EXPECT_FLOAT_EQ(hub_->musicVolumn, 0.45f);
    EXPECT_FLOAT_EQ(audio_->getBackgroundMusicVolume(), 0.45f);
    EXPECT_FLOAT_EQ(game::readFloat(game::keys::MusicVolumn), 0.45f);
    EXPECT_FLOAT_EQ(hub_->soundVolumn, 0.2f);
    EXPECT_FLOAT_EQ(audio_->getEffectsVolume(), 0.2f);
    EXPECT_FLOAT_EQ(game::readFloat(game::keys::SoundVolumn), 0.2f);
    EXPECT_FLOAT_EQ(hub_->getSoundVolumn(), 0.2f);
}

TEST_F(SoundTest, MusicVolumeReadsBackThroughTheSliderCurve)
{
    // The curve has two straight parts that meet at 0.3. Up to there the shown value is a third of
    // the engine's, so 0.15 gives 0.05; above it the remaining 0.7 is spread over 0.9, so 0.65
    // gives 0.1 + 0.35 * 0.9 / 0.7 = 0.55.
    const std::pair<float, float> cases[] = {
        {1.0f, 1.0f}, {0.65f, 0.55f}, {0.31f, 0.1f + 0.9f / 70.0f}, {0.3f, 0.1f}, {0.15f, 0.05f}, {0.0f, 0.0f},
    };
    for (const auto& [engineVolume, shown] : cases) {
        // Set on the engine directly, which shows that the getter reads the engine's volume and
        // not the hub's own field.
        audio_->setBackgroundMusicVolume(engineVolume);
        EXPECT_NEAR(hub_->getMusicVolumn(), shown, 1e-5) << engineVolume;
    }
}

TEST_F(SoundTest, PreloadKeepsItsOrderWithNineRandomFootsteps)
{
    engine::Random::instance().seed(5);
    std::vector<std::string> expected = {
        "Coin.wav",         "Medicine.wav", "Spring.wav",      "jump_sound.wav", "FireSmall.wav",
        "laser.wav",        "MachineGun1.wav", "MachineGun2.wav", "DdalKack.wav", "powerUp45.wav",
        "rocketLaunch.wav", "noise37.wav",  "fa.mp3",          "misol.mp3",
    };
    // Nine separate draws, so a file may appear twice and another not at all; the expected list
    // repeats the draws instead of naming all nine files.
    for (int i = 0; i < 9; ++i) {
        expected.push_back("footStep" + std::to_string(engine::randomInt() % 9) + ".mp3");
    }
    expected.push_back("waterSplash.mp3");
    // Seeded again because building the list used up the draws that the hub is about to make.
    engine::Random::instance().seed(5);

    hub_->preLoadAllSoundEffect();
    std::vector<std::string> loaded;
    for (const AudioCall& call : audio_->calls()) {
        EXPECT_EQ(call.name, "preloadEffect");
        loaded.push_back(call.file);
    }
    EXPECT_EQ(loaded, expected);
}

TEST_F(SoundTest, NotificationFlagDefaultsOnAndIsStored)
{
    EXPECT_TRUE(hub_->getNotificationOn());
    hub_->setNotificationOn(false);
    EXPECT_FALSE(hub_->getNotificationOn());
    // The default given here is true, so false can only come from the stored value.
    EXPECT_FALSE(engine::KeyValueStore::getInstance()->getBoolForKey("NotificationOn", true));
}

// Every file the table plays or preloads is in the generated runtime tree.
TEST_F(SoundTest, EveryNamedSoundExistsInTheRuntimeTree)
{
    if (!std::filesystem::exists(std::string(BH_TEST_ASSET_DIR) + "/bhImages.plist")) {
        GTEST_SKIP() << "runtime assets not generated";
    }
    for (int id = 0; id < game::kSoundIdCount; ++id) {
        hub_->playSoundEffect(id);
    }
    hub_->preLoadAllSoundEffect();
    std::vector<std::string> files;
    for (const AudioCall& call : audio_->calls()) {
        // Stop calls carry no file name and are passed over.
        if (!call.file.empty()) {
            files.push_back(call.file);
        }
    }
    // The random draws above may miss some footsteps, so all nine are added by name.
    for (int i = 0; i < 9; ++i) {
        files.push_back("footStep" + std::to_string(i) + ".mp3");
    }
    // Playing gives 25 files, the 24 fixed ones and one footstep, as number 1 plays nothing.
    // Preloading gives 14 effects, 9 footsteps and the splash, 24 in all.
    EXPECT_EQ(files.size(), 25u + 24u + 9u);

    engine::FileUtils& fileUtils = *engine::FileUtils::getInstance();
    // The file lookup is shared by the whole process, so its root and search paths are saved here
    // and put back at the end. The checks in between don't stop the test on failure, so the
    // restoring is still reached.
    const std::string oldRoot = fileUtils.getAssetRoot();
    const std::vector<std::string> oldPaths = fileUtils.getSearchPaths();
    fileUtils.setAssetRoot(BH_TEST_ASSET_DIR);
    fileUtils.resetSearchPaths();
    fileUtils.addSearchPath("sounds");
    for (const std::string& file : files) {
        EXPECT_TRUE(fileUtils.isFileExist(file)) << file;
    }
    fileUtils.setAssetRoot(oldRoot);
    fileUtils.resetSearchPaths();
    for (const std::string& path : oldPaths) {
        fileUtils.addSearchPath(path);
    }
}

} // namespace
