/*
 * Plays the game's music and effects from a table indexed by sound id, and keeps the two volumes
 * and the notification switch. playSoundEffect looks up the entry, tests its gate against the
 * volume held in memory, then sends it to the effect or music player. The volume setters update
 * that memory, the audio engine and the store together, so a change takes effect at once and is
 * also saved. Preloading draws on a separate list, which has to be kept in step with the table by
 * hand.
 */
#include <array>
#include <cstdio>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Random.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

// The two music kinds share the single background track and differ only in looping; None marks an
// id that plays nothing.
enum class SoundKind { None, MusicLoop, MusicOnce, Effect };
// Which volume must be above 0 for the entry to play.
enum class SoundGate { None, Music, Effects };

// Kind and gate are separate because the player used and the volume tested need not match, as the
// ending music shows.
struct SoundEntry {
    const char* file;
    SoundKind kind;
    SoundGate gate;
};

// "footStep%d.mp3" is completed with a fresh random footstep at each play.
constexpr const char* kFootStepFormat = "footStep%d.mp3";
// Draws run from 0 to 8, so the files are footStep0.mp3 to footStep8.mp3.
constexpr int kFootStepCount = 9;

// The position is the sound id, so entries cannot be reordered or removed. An id no longer in use
// keeps an empty row, as id 1 does, to hold the later ones in place.
constexpr std::array<SoundEntry, kSoundIdCount> kSounds = {{
    {"Cobbleking2Bright.mp3", SoundKind::MusicLoop, SoundGate::Music},
    {nullptr, SoundKind::None, SoundGate::None},
    {"Coin.wav", SoundKind::Effect, SoundGate::Effects},
    {"FireSmall.wav", SoundKind::Effect, SoundGate::Effects},
    {"laser.wav", SoundKind::Effect, SoundGate::Effects},
    {"MachineGun1.wav", SoundKind::Effect, SoundGate::Effects},
    {"MachineGun2.wav", SoundKind::Effect, SoundGate::Effects},
    {"Medicine.wav", SoundKind::Effect, SoundGate::Effects},
    {"Spring.wav", SoundKind::Effect, SoundGate::Effects},
    {"DdalKack.wav", SoundKind::Effect, SoundGate::Effects},
    {"jump_sound.wav", SoundKind::Effect, SoundGate::Effects},
    {"powerUp45.wav", SoundKind::Effect, SoundGate::Effects},
    {"rocketLaunch.wav", SoundKind::Effect, SoundGate::Effects},
    {"noise37.wav", SoundKind::Effect, SoundGate::Effects},
    {"Cobbleking_whosBoss.mp3", SoundKind::MusicLoop, SoundGate::Music},
    {"mayday.mp3", SoundKind::MusicLoop, SoundGate::Music},
    {"fa.mp3", SoundKind::Effect, SoundGate::Effects},
    {"misol.mp3", SoundKind::Effect, SoundGate::Effects},
    {"GameOver_Music.mp3", SoundKind::MusicOnce, SoundGate::Music},
    {"Win_Music.mp3", SoundKind::MusicOnce, SoundGate::Music},
    {"Revive_Music.mp3", SoundKind::MusicOnce, SoundGate::Music},
    {kFootStepFormat, SoundKind::Effect, SoundGate::Effects},
    {"waterSplash.mp3", SoundKind::Effect, SoundGate::Effects},
    {"smallExplosion.wav", SoundKind::Effect, SoundGate::Effects},
    // The ending music listens to the effects volume, as it always has.
    {"AlmostBright.mp3", SoundKind::MusicLoop, SoundGate::Effects},
    {"castleDoorSound.mp3", SoundKind::Effect, SoundGate::Effects},
}};

// Loaded ahead of first use. The footsteps and waterSplash.mp3 are added in preLoadAllSoundEffect;
// an effect left out of both, such as smallExplosion.wav, is simply not preloaded.
constexpr std::array kPreloadedEffects = {
    "Coin.wav",       "Medicine.wav",     "Spring.wav",     "jump_sound.wav", "FireSmall.wav",
    "laser.wav",      "MachineGun1.wav",  "MachineGun2.wav", "DdalKack.wav",  "powerUp45.wav",
    "rocketLaunch.wav", "noise37.wav",    "fa.mp3",         "misol.mp3",
};

// The default of 1 means notifications are on until the player turns them off.
constexpr KeySpec kNotificationOn{"NotificationOn", KeyType::Bool, 1};

std::string randomFootStep()
{
    char name[32];
    std::snprintf(name, sizeof(name), kFootStepFormat, engine::randomInt() % kFootStepCount);
    return name;
}

engine::AudioEngine& audio()
{
    return *engine::AudioEngine::getInstance();
}

} // namespace

// The field matters as much as the engine call: playSoundEffect reads it to decide whether music
// may start at all.
void GameManager::setMusicVolumn(float v)
{
    musicVolumn = v;
    audio().setBackgroundMusicVolume(v);
    writeFloat(keys::MusicVolumn, v);
}

void GameManager::setSoundVolumn(float v)
{
    soundVolumn = v;
    audio().setEffectsVolume(v);
    writeFloat(keys::SoundVolumn, v);
}

// Returns a bent scale, not the raw volume. The lowest 30 percent maps to 0 to 0.1 and the rest to
// 0.1 to 1, meeting at 0.1. An engine volume of 0.15 gives 15 / 300 = 0.05, and 0.65 gives 0.1 +
// 35 x 0.9 / 70 = 0.55. Passing the result back to setMusicVolumn would therefore change the
// volume.
float GameManager::getMusicVolumn() const
{
    const float p = 100.0f * audio().getBackgroundMusicVolume();
    return p > 30.0f ? 0.1f + (p - 30.0f) * 0.9f / 70.0f : p / 300.0f;
}

float GameManager::getSoundVolumn() const
{
    return audio().getEffectsVolume();
}

void GameManager::preLoadAllSoundEffect()
{
    for (const char* file : kPreloadedEffects) {
        audio().preloadEffect(file);
    }
    // Nine fresh draws: some footsteps may load twice, others not at all.
    for (int i = 0; i < kFootStepCount; ++i) {
        audio().preloadEffect(randomFootStep());
    }
    audio().preloadEffect("waterSplash.mp3");
}

void GameManager::playSoundEffect(int id)
{
    if (id < 0 || id >= kSoundIdCount) {
        return;
    }
    const SoundEntry& entry = kSounds[static_cast<size_t>(id)];
    // A volume of exactly 0 closes the gate, so silenced music does not start or replace the
    // current track. An entry with gate None never opens.
    const bool open = (entry.gate == SoundGate::Music && musicVolumn > 0.0f) ||
                      (entry.gate == SoundGate::Effects && soundVolumn > 0.0f);
    if (entry.kind == SoundKind::None || !open) {
        return;
    }
    if (entry.kind == SoundKind::Effect) {
        // Compares pointers and not text: the table holds this very constant, so a match means the
        // name still needs its number filled in.
        audio().playEffect(entry.file == kFootStepFormat ? randomFootStep() : std::string(entry.file), false);
        return;
    }
    // A music entry always restarts from the top, even over the same track.
    audio().stopBackgroundMusic();
    audio().playBackgroundMusic(entry.file, entry.kind == SoundKind::MusicLoop);
}

void GameManager::setNotificationOn(bool on)
{
    writeBool(kNotificationOn.name, on);
}

bool GameManager::getNotificationOn() const
{
    // The spec supplies the default when the player has never set the switch.
    return readBool(kNotificationOn.name, kNotificationOn);
}

} // namespace game
