/*
 * Tests the audio interface through two engines: one that records calls without playing, and one
 * that plays through SDL. The recording tests compare its call log and its idea of what is
 * playing. The SDL tests choose a driver through the environment before constructing the engine,
 * because the device is opened during construction, and they play tones generated on the spot.
 * Several tests check that effect ids which are stale or mean "no effect" do nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <lame/lame.h>
#include <unistd.h>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/SdlAudioEngine.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioCall;
using engine::AudioEngine;
using engine::RecordingAudioEngine;
using engine::SdlAudioEngine;

TEST(RecordingAudioEngine, RecordsEveryCallInOrderWithItsArguments)
{
    RecordingAudioEngine audio;
    audio.preloadEffect("sounds/shot.wav");
    audio.playBackgroundMusic("bgm_title.mp3", true);
    // The returned ids are kept because they must appear again in the recorded calls below.
    const int first = audio.playEffect("sounds/shot.wav");
    const int second = audio.playEffect("sounds/step.wav", true);
    audio.setEffectsVolume(1.5f);
    audio.stopEffect(second);
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    audio.setBackgroundMusicVolume(0.25f);
    audio.stopAllEffects();
    audio.unloadEffect("sounds/shot.wav");
    audio.stopBackgroundMusic();

    EXPECT_NE(first, AudioEngine::kNoEffect);
    EXPECT_NE(first, second);
    // Fields are the call name, the file, the loop flag, the volume and the effect id. Those a
    // call does not use keep their neutral value, so whole entries can be compared.
    const std::vector<AudioCall> expected = {
        {"preloadEffect", "sounds/shot.wav", false, 0.0f, 0},
        {"playBackgroundMusic", "bgm_title.mp3", true, 0.0f, 0},
        {"playEffect", "sounds/shot.wav", false, 0.0f, first},
        {"playEffect", "sounds/step.wav", true, 0.0f, second},
        {"setEffectsVolume", "", false, 1.5f, 0}, // recorded as asked, kept clamped
        {"stopEffect", "", false, 0.0f, second},
        {"pauseBackgroundMusic", "", false, 0.0f, 0},
        {"resumeBackgroundMusic", "", false, 0.0f, 0},
        {"setBackgroundMusicVolume", "", false, 0.25f, 0},
        {"stopAllEffects", "", false, 0.0f, 0},
        {"unloadEffect", "sounds/shot.wav", false, 0.0f, 0},
        {"stopBackgroundMusic", "", false, 0.0f, 0},
    };
    // Comparing the full list also catches extra, missing or swapped calls.
    EXPECT_EQ(audio.calls(), expected);
    EXPECT_EQ(audio.callsNamed("playEffect").size(), 2u);
    // The effect was preloaded at the start, so this shows that unloading takes the mark away
    // again.
    EXPECT_FALSE(audio.isEffectPreloaded("sounds/shot.wav"));
}

TEST(RecordingAudioEngine, KeepsMusicAndEffectState)
{
    RecordingAudioEngine audio;
    audio.pauseBackgroundMusic();
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying()) << "resume without a track must not start one";

    audio.playBackgroundMusic("bgm_battle.mp3", false);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.currentMusic(), "bgm_battle.mp3");
    EXPECT_FALSE(audio.isMusicLooping());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    // Stopping forgets the track, unlike pausing, so a resume afterwards has nothing to continue.
    audio.resumeBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    const int a = audio.playEffect("a.wav", true);
    const int b = audio.playEffect("b.wav", true);
    audio.stopEffect(a);
    audio.stopEffect(a); // a stale id is harmless
    EXPECT_EQ(audio.activeEffects(), std::set<int>{b});
}

TEST(AudioEngine, ALongRunKeepsTheRecordAndThePlayingSetBounded)
{
    // A three-hour headless battle plays tens of thousands of effects and stops few.
    RecordingAudioEngine audio;
    int last = 0;
    for (int i = 0; i < 100000; ++i) {
        last = audio.playEffect(i % 2 == 0 ? "hit.wav" : "coin.wav");
    }
    // The lower bound of half the limit leaves the engine free to discard old calls in batches,
    // instead of demanding a full record at each moment.
    EXPECT_LE(audio.calls().size(), RecordingAudioEngine::kMaxCalls);
    EXPECT_GE(audio.calls().size(), RecordingAudioEngine::kMaxCalls / 2);
    EXPECT_EQ(audio.calls().back().effectId, last) << "the newest calls are the ones kept";
    EXPECT_EQ(audio.activeEffects().size(), RecordingAudioEngine::kMaxActiveEffects);
    // A std::set is sorted, so its last element is the highest id. That this equals the newest one
    // shows that ids grow and that older effects are the ones dropped.
    EXPECT_EQ(*audio.activeEffects().rbegin(), last);
    audio.stopEffect(last);
    EXPECT_EQ(audio.activeEffects().count(last), 0u);
}

TEST(AudioEngine, GetInstanceIsARecordingEngineUntilOneIsInstalled)
{
    // Removes whatever an earlier test may have installed, so the result does not depend on test
    // order.
    AudioEngine::install(nullptr);
    AudioEngine* const original = AudioEngine::getInstance();
    ASSERT_NE(dynamic_cast<RecordingAudioEngine*>(original), nullptr);

    auto replacement = std::make_unique<RecordingAudioEngine>();
    // Taken before the move, after which the unique_ptr is empty.
    RecordingAudioEngine* const raw = replacement.get();
    AudioEngine::install(std::move(replacement));
    EXPECT_EQ(AudioEngine::getInstance(), raw);
    AudioEngine::getInstance()->playEffect("x.wav");
    EXPECT_EQ(raw->calls().size(), 1u);

    // Puts the default back, so later tests do not inherit this engine.
    AudioEngine::install(nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudioEngine*>(AudioEngine::getInstance()), nullptr);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied at once, since the pointer from getenv may go stale when setenv changes the
            // variable.
            old_ = old;
            hadOld_ = true;
        }
        setenv(name, value, 1);
    }
    // Declared before an engine in a test, this object is destroyed after it, so the chosen driver
    // stays set for the engine's whole life.
    ~ScopedEnv()
    {
        if (hadOld_) {
            setenv(name_.c_str(), old_.c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::string old_;
    // Tells a variable that was set to an empty string from one that was not set, which has to be
    // removed again.
    bool hadOld_ = false;
};

TEST(AudioVolume, ClampsToZeroToOneInEveryEngine)
{
    // Must come before the SDL engine below, which reads the driver choice when it is constructed.
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    const engine::ScopedLogCapture quiet;
    struct Case {
        float given;
        float kept;
    };
    // Infinity clamps to 1 like any large value. NaN compares false with every number, so a clamp
    // built on plain comparisons could let it through; it has to end as 0.
    const Case cases[] = {
        {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.4f, 0.4f}, {1.0f, 1.0f}, {7.0f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    RecordingAudioEngine recording;
    SdlAudioEngine sdl;
    // The casts give both pointers the same type, which the braced list needs for its element type
    // to be deduced.
    for (AudioEngine* const audio : {static_cast<AudioEngine*>(&recording), static_cast<AudioEngine*>(&sdl)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.given);
            audio->setBackgroundMusicVolume(c.given);
            audio->setEffectsVolume(c.given);
            EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.kept);
            EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.kept);
        }
    }
}

// Declared ahead because the WAV writer stands before the definition.
std::vector<int16_t> toneSamples(uint32_t count);

// A short 16-bit mono tone, enough for SDL_mixer to load and loop.
void writeToneWav(const fs::path& path)
{
    constexpr uint32_t rate = 22050;
    // A quarter of a second: 22050 / 4 is 5512 after integer division.
    constexpr uint32_t samples = rate / 4;
    std::ofstream out(path, std::ios::binary);
    // Both helpers copy the value as it lies in memory, which matches the little-endian WAV format
    // on a little-endian host.
    const auto put32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // 36 bytes of headers follow this field, then two bytes per sample: 36 + 11024 = 11060.
    put32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    // Bytes per second: one channel of two-byte samples, so 44100.
    put32(rate * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(samples * 2);
    for (const int16_t sample : toneSamples(samples)) {
        // The cast keeps the bit pattern, so negative samples are stored as two's complement.
        put16(static_cast<uint16_t>(sample));
    }
}

// A sine with a peak of 8000, about a quarter of the 16-bit range. A step of 0.1 radians gives
// roughly 63 samples per cycle, or about 351 Hz at 22050 samples a second.
std::vector<int16_t> toneSamples(uint32_t count)
{
    std::vector<int16_t> samples(count);
    for (uint32_t i = 0; i < count; ++i) {
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(i * 0.1));
    }
    return samples;
}

// The same tone as mp3 through libmp3lame, opened at run time since the engine
// itself never encodes; false when the library is not there.
bool writeToneMp3(const fs::path& path)
{
    void* const lame = dlopen("libmp3lame.so.0", RTLD_NOW | RTLD_LOCAL);
    if (lame == nullptr) {
        return false;
    }
    // decltype takes the function type from the header without calling or linking the function;
    // the address itself comes from dlsym.
    const auto init = reinterpret_cast<decltype(&lame_init)>(dlsym(lame, "lame_init"));
    const auto setRate = reinterpret_cast<decltype(&lame_set_in_samplerate)>(dlsym(lame, "lame_set_in_samplerate"));
    const auto setChannels = reinterpret_cast<decltype(&lame_set_num_channels)>(dlsym(lame, "lame_set_num_channels"));
    const auto setMode = reinterpret_cast<decltype(&lame_set_mode)>(dlsym(lame, "lame_set_mode"));
    const auto initParams = reinterpret_cast<decltype(&lame_init_params)>(dlsym(lame, "lame_init_params"));
    const auto encode = reinterpret_cast<decltype(&lame_encode_buffer)>(dlsym(lame, "lame_encode_buffer"));
    const auto flush = reinterpret_cast<decltype(&lame_encode_flush)>(dlsym(lame, "lame_encode_flush"));
    const auto close = reinterpret_cast<decltype(&lame_close)>(dlsym(lame, "lame_close"));
    bool written = false;
    // A library lacking one of these symbols counts as not usable: nothing is written, the handle
    // is still closed and the result is false.
    if (init && setRate && setChannels && setMode && initParams && encode && flush && close) {
        lame_global_flags* const flags = init();
        setRate(flags, 22050);
        setChannels(flags, 1);
        setMode(flags, MONO);
        // The settings above must be in place before this call, which fixes them for the encoder;
        // a negative result means they were refused.
        if (initParams(flags) >= 0) {
            std::vector<int16_t> samples = toneSamples(22050 / 2);
            // Room for the worst case that LAME documents, 1.25 bytes per sample plus 7200. Half a
            // second is 11025 samples, so 13781 + 7200 = 20981 bytes.
            std::vector<unsigned char> mp3(samples.size() * 5 / 4 + 7200);
            // The same samples are passed for left and right, since the encoder is set to mono. A
            // negative return is an error and leaves the file unwritten.
            int size = encode(flags, samples.data(), samples.data(), static_cast<int>(samples.size()), mp3.data(),
                              static_cast<int>(mp3.size()));
            if (size >= 0) {
                // The encoder holds back its last samples until flushed. They go right behind the
                // bytes already produced, with the remaining space as the limit.
                const int tail = flush(flags, mp3.data() + size, static_cast<int>(mp3.size()) - size);
                size += tail > 0 ? tail : 0;
                std::ofstream out(path, std::ios::binary);
                out.write(reinterpret_cast<const char*>(mp3.data()), size);
                written = static_cast<bool>(out);
            }
        }
        // Runs code inside the library, so it has to precede dlclose.
        close(flags);
    }
    dlclose(lame);
    return written;
}

// Gives each test a directory with a fresh tone.wav. The directory name has just the process id in
// it, which suffices because tests in one process run one after another and each removes it.
class SdlAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("bh-audio-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        tone_ = (dir_ / "tone.wav").string();
        writeToneWav(tone_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string tone_;
};

TEST_F(SdlAudioEngineTest, MissingFilesLogOnceAndPlayNothing)
{
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlAudioEngine audio;
    ASSERT_TRUE(audio.hasDevice());

    // Opened once the device is up, so the lines counted below come from the missing files alone.
    const engine::ScopedLogCapture capture;
    audio.playBackgroundMusic("sounds/no_such_music.mp3", true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(audio.playEffect("sounds/no_such_effect.wav"), AudioEngine::kNoEffect);
    }
    // Preloading a missing file must log as playing does, while the unload and the stop after it
    // concern nothing loaded or playing and must stay silent.
    audio.preloadEffect((dir_ / "absent.wav").string());
    audio.unloadEffect("sounds/no_such_effect.wav");
    audio.stopEffect(AudioEngine::kNoEffect);
    EXPECT_EQ(audio.activeEffectCount(), 0);

    // The three lines are the music, the effect asked for three times and the preloaded file.
    ASSERT_EQ(capture.lines().size(), 3u) << "one line per missing name, however often it is asked for";
    EXPECT_TRUE(capture.contains("no_such_music.mp3"));
    EXPECT_TRUE(capture.contains("no_such_effect.wav"));
    EXPECT_TRUE(capture.contains("absent.wav"));
}

TEST_F(SdlAudioEngineTest, PlaysMusicAndEffectsOnTheDummyDevice)
{
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlAudioEngine audio;
    ASSERT_TRUE(audio.hasDevice());

    audio.playBackgroundMusic(tone_, true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.resumeBackgroundMusic();
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());

    audio.preloadEffect(tone_);
    // Looped, so that the effect cannot end by itself and upset the counts that follow.
    const int first = audio.playEffect(tone_, true);
    ASSERT_NE(first, AudioEngine::kNoEffect);
    audio.stopEffect(first);
    EXPECT_EQ(audio.activeEffectCount(), 0);

    // The freed channel goes to the next effect; the old id must not stop it.
    const int second = audio.playEffect(tone_, true);
    ASSERT_NE(second, AudioEngine::kNoEffect);
    // Ids must not be reused along with the channel, or a caller holding the first id could stop a
    // stranger's effect.
    EXPECT_NE(second, first);
    audio.stopEffect(first);
    EXPECT_EQ(audio.activeEffectCount(), 1);

    // Unloading a chunk that is playing stops it first.
    audio.unloadEffect(tone_);
    EXPECT_EQ(audio.activeEffectCount(), 0);
    // Unloading drops the sound data but does not bar the name; the next play reads the file
    // again.
    EXPECT_NE(audio.playEffect(tone_, true), AudioEngine::kNoEffect) << "an unloaded effect loads again";
    audio.stopAllEffects();
    EXPECT_EQ(audio.activeEffectCount(), 0);
}

TEST_F(SdlAudioEngineTest, PlaysMp3MusicAndEffects)
{
    const fs::path mp3 = dir_ / "tone.mp3";
    // Without an encoder there is no file to play, so the test is skipped and not failed.
    if (!writeToneMp3(mp3)) {
        GTEST_SKIP() << "libmp3lame is not installed, so no mp3 can be made";
    }
    const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    SdlAudioEngine audio;
    ASSERT_TRUE(audio.hasDevice());
    const engine::ScopedLogCapture capture;
    audio.playBackgroundMusic(mp3.string(), true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_NE(audio.playEffect(mp3.string(), true), AudioEngine::kNoEffect);
    // Playing could succeed and still log a complaint, so silence is checked as well.
    EXPECT_TRUE(capture.lines().empty());
}

// Construction with an unknown driver must not fail outright. The engine then keeps track of the
// music state, refuses effects and stays quiet after its first message.
TEST_F(SdlAudioEngineTest, WithoutADeviceItLogsAndActsAsTheNullEngine)
{
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    // Opened before the engine, because the single line is logged during construction.
    const engine::ScopedLogCapture capture;
    SdlAudioEngine audio;
    EXPECT_FALSE(audio.hasDevice());
    EXPECT_EQ(capture.lines().size(), 1u);

    audio.playBackgroundMusic(tone_, true);
    // No sound is made, yet the music counts as playing, so game code sees the same answers as
    // with a device.
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.pauseBackgroundMusic();
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.playEffect(tone_), AudioEngine::kNoEffect);
    audio.stopAllEffects();
    audio.unloadEffect(tone_);
    // Still the line from construction: none of the calls made without a device adds another.
    EXPECT_EQ(capture.lines().size(), 1u);
}

} // namespace
