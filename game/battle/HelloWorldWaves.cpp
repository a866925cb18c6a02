/*
 * Runs the battle's waves: decides when the next one starts, fills a queue with monster kinds and
 * releases them one at a time. WaveSchedule polls until the field is empty and the queue drained,
 * handles tutorial, milestones and checkpoints, then calls loadWaveSchedule. That fills
 * spawnQueue, clears waveDrained and moves waveCounter on, so while a wave is on the field the
 * counter already holds the next number. CreatingEnemies empties the queue and sets waveDrained
 * again, which lets WaveSchedule go on.
 */
#include "game/battle/HelloWorld.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Label.h"
#include "engine/scene/SpriteBatchNode.h"
#include "game/actors/BlueWorm.h"
#include "game/actors/Hero.h"
#include "game/bridge/NativeInterface.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameConfig.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"
#include "game/text/LanguageManager.h"

namespace game {

namespace {

constexpr float kWaveCheckInterval = 0.5f;
constexpr float kSpawnInterval = 0.15f;
constexpr float kNewMonsterPopupDelay = 1.8f;
// The counter reads 101 when wave 100 has been beaten, since it names the wave about to start.
constexpr int kGameClearCounter = 101;
constexpr int kEndingCounter = 1001;
constexpr int kShootTutorialText = 2;
constexpr int kCheckpointTutorialText = 6;
const engine::Vec2 kShootTutorialPointer{300.0f, 70.0f};

struct SkillEffect {
    float energyMultiplier;  // 0: energy unchanged
    int speedChange;
};

// By SpecialSkill.
constexpr SkillEffect kSkillEffects[] = {
    {0.0f, 0},    // NORMAL
    {0.8f, 7},    // SLIM
    {1.2f, 0},    // HARD
    {1.5f, -5},   // STURDY
    {2.5f, -8},   // HEAVY
    {1.3f, 3},    // FLAME
    {0.4f, 23},   // LIGHT
    {1.2f, -3},   // ICE
    {0.3f, 12},   // SKY
    {25.5f, -10}, // BOSS
};

// A skill outside the table gets the first row, which changes neither energy nor speed.
const SkillEffect& skillEffect(int skill)
{
    constexpr int count = static_cast<int>(sizeof(kSkillEffects) / sizeof(kSkillEffects[0]));
    return kSkillEffects[(skill >= 0 && skill < count) ? skill : 0];
}

// Best wave reached without the given help; reported only when it grows.
void reportBestWave(const KeySpec& usedFlag, int achievement, int wave)
{
    if (readBool(usedFlag)) {
        return;
    }
    const std::string key = keyName(keys::Achievement, achievement);
    // With 12 stored, wave 13 is saved and sent, while reaching 12 again does nothing.
    if (readInt(key, keys::Achievement) < wave) {
        writeInt(key, wave);
        NativeInterface::sendAchievement(GameConfig::get().achievementIds[static_cast<size_t>(achievement)].c_str(), wave);
    }
}

} // namespace

// Each early return after the first check unschedules the poll, so the next wave has to be started
// from elsewhere, through startWaveSchedule or loadWaveSchedule.
void HelloWorld::WaveSchedule(float)
{
    // An empty field is not enough: during the delay before the first spawn there are no enemies
    // yet, and without waveDrained a second wave would be loaded on top.
    if (paused || !enemies.empty() || !waveDrained) {
        return;
    }
    const int c = waveCounter;
    HudLayer* hudLayer = hud.get();
    GameManager& hub = *GameManager::getInstance();

    if (!readBool(keys::TutorialShoot)) {
        writeBool(keys::TutorialShoot, true);
        showTutorial(LanguageManager::getInstance()->getStringForKey(kShootTutorialText).c_str());
        if (hudLayer != nullptr) {
            hudLayer->ShowTutorialHelper(1, kShootTutorialPointer);
        }
        shootTutorialActive = true;
        pauseLayer();
        hub.uiState = SCENE_TUTORIAL;
        unschedule("WaveSchedule");
        return;
    }

    if (c == kGameClearCounter && !readBool(keys::ContinuedGame)) {
        runEnded = true;
        if (hudLayer != nullptr) {
            hudLayer->ShowGameClearLayer(startWave, 100, 10.0f);
        }
        writeInt(keys::CheckPoint, kGameClearCounter);
        unschedule("WaveSchedule");
        return;
    }

    reportBestWave(keys::AntiairUsed, 1, c);
    reportBestWave(keys::TrapUsed, 2, c);
    NativeInterface::postScore(c, GameConfig::get().waveLeaderboard.c_str());
    if (c > 1000) {
        NativeInterface::unlockAchievement(
            GameConfig::get().achievementIds[static_cast<size_t>(GameConfig::kWave1000Achievement)].c_str());
    }

    // Multiples of 100 are left out because they are boss waves. With an interval of 10, waves 90
    // and 110 are checkpoints and 100 is not.
    const bool checkpoint = c % checkpointInterval == 0 && c % 100 != 0;
    // The stored checkpoint moves forward only, so replaying earlier waves does not lower it.
    if (checkpoint && readInt(keys::CheckPoint) < c) {
        writeInt(keys::CheckPoint, c);
    }

    if (c == kEndingCounter) {
        runEnded = true;
        hub.uiState = SCENE_ENDING;
        writeBool(keys::ContinueAvailable, false);
        if (hudLayer != nullptr) {
            hudLayer->showEnding();
        }
        // The closing sequence holds the field still; the next wave is composed behind it.
        pauseLayer();
        unschedule("WaveSchedule");
    } else if (checkpoint && startWave != c - 1) {
        // The popup composes and starts the wave when it closes.
        if (hudLayer != nullptr) {
            // A run whose startWave is c - 1 does not get this popup; it goes to ShowWave with the
            // checkpoint flag set and loads the wave at once.
            hudLayer->ShowCheckPoint(c);
        }
        unschedule("WaveSchedule");
        return;
    } else if (hudLayer != nullptr) {
        hudLayer->ShowWave(c, checkpoint);
    }

    writeInt(keys::CoinLeft, coins);
    loadWaveSchedule();
}

void HelloWorld::startWaveSchedule()
{
    schedule([this](float dt) { WaveSchedule(dt); }, kWaveCheckInterval, "WaveSchedule");
}

// Composes the wave in waveCounter, sets the delay before its first monster and advances the
// counter. Kinds are appended to spawnQueue in the order they will appear.
void HelloWorld::loadWaveSchedule()
{
    const int c = waveCounter;
    HudLayer* hudLayer = hud.get();
    spawnTimer = 0.0f;
    if (hudLayer != nullptr) {
        if (hudLayer->waveLabel != nullptr) {
            char text[32];
            std::snprintf(text, sizeof(text), "WAVE %d", c);
            hudLayer->waveLabel->setString(text);
        }
        hudLayer->currentWave = c;
    }

    if (c % 100 == 0) {
        spawnQueue.push_back(kBossMonsterKind);
        if (lastNewKind != kBossMonsterKind) {
            if (hudLayer != nullptr) {
                hudLayer->ShowNewMonster(kBossMonsterKind, kNewMonsterPopupDelay);
            }
            lastNewKind = kBossMonsterKind;
            spawnTimer += 3.0f;
        }
        if (hudLayer != nullptr) {
            hudLayer->addKillCountToSkillButton(0);
        }
        waveCounter = c + 1;
        waveDrained = false;
        return;
    }

    // Kinds climb through each hundred waves and then start over: wave 48 gives 14, wave 49 gives
    // 15, and wave 149 gives 15 again.
    const int maxKind = static_cast<int>(31.0f * (static_cast<float>(c % 100) / 100.0f));
    if (hudLayer != nullptr) {
        hudLayer->addKillCountToSkillButton(0);
    }
    waveCounter = c + 1;
    spawnTimer = 2.0f;
    // Five more monsters for each ten waves. The + 1 brings the step one wave forward: wave 8 has
    // 7 and wave 9 already 12.
    const int count = (((c + 1) % 100) / 10) * 5 + 7;

    if (lastNewKind != maxKind) {
        if (hudLayer != nullptr) {
            hudLayer->ShowNewMonster(maxKind, kNewMonsterPopupDelay);
        }
        lastNewKind = maxKind;
        // The new kind leads the wave in addition to the normal count. On wave 49, with 32
        // monsters, 16 of kind 15 come first, 48 in all, after 2 + 3 = 5 seconds.
        spawnQueue.insert(spawnQueue.end(), static_cast<size_t>(count / 2), maxKind);
        spawnTimer += 3.0f;
    }

    // The mix spans the highest kind and up to three below it: 12 to 15 for maxKind 15, only 0 and
    // 1 for maxKind 1.
    const int minKind = maxKind - 3 > 0 ? maxKind - 3 : 0;
    const int span = maxKind - minKind + 1;
    for (int i = 0; i < count; ++i) {
        spawnQueue.push_back(minKind + engine::randomInt() % span);
    }
    waveDrained = false;
}

// Releases at most one monster per call, once spawnTimer has run below zero. The call after the
// last monster finds the queue empty and reports the wave as drained.
void HelloWorld::CreatingEnemies(float dt)
{
    if (paused) {
        return;
    }
    if (spawnQueue.empty()) {
        waveDrained = true;
        return;
    }
    spawnTimer -= dt;
    if (spawnTimer >= 0.0f) {
        return;
    }

    // The counter is already one ahead, so this matches the first spawn of the first checkpoint
    // wave. There is no return: this monster still appears behind the text box.
    if (waveCounter == checkpointInterval + 1 && !readBool(keys::TutorialCheckpoint)) {
        writeBool(keys::TutorialCheckpoint, true);
        showTutorial(LanguageManager::getInstance()->getStringForKey(kCheckpointTutorialText).c_str());
        pauseLayer();
        GameManager::getInstance()->uiState = SCENE_TUTORIAL;
    }

    // Gaps run in steps of a tenth of a second: a random 13 gives 13 % 5 = 3 and so 0.4 s.
    spawnTimer = 0.1f * static_cast<float>(engine::randomInt() % 5) + 0.1f;
    const int kind = spawnQueue.front();
    spawnQueue.erase(spawnQueue.begin());

    // This is the wave on the field plus one, hence c - 1 below. On wave 150, kind 15 has 215 from
    // c = 151 plus 70 % of 165, cut to 115: 330 in all.
    const int c = waveCounter;
    // A further 70 % of the wave-100 base for every hundred waves already passed.
    int energy = getEnergyForWave(c, kind) +
                 static_cast<int>(static_cast<float>(getEnergyForWave(100, kind)) * 0.7f *
                                  static_cast<float>((c - 1) / 100));
    const int skill = GameManager::GetSpecialSkill(kind);
    const SkillEffect& effect = skillEffect(skill);
    if (effect.energyMultiplier != 0.0f) {
        // The fraction is dropped: 85 at 1.5 becomes 127.
        energy = static_cast<int>(static_cast<float>(energy) * effect.energyMultiplier);
    }

    char frame[32];
    std::snprintf(frame, sizeof(frame), "monster%d_0.png", kind);
    BlueWorm* monster =
        BlueWorm::create(kind, energy, static_cast<float>(effect.speedChange), frame, 0, 1, 1, 1, 100);
    monster->setTarget(hero.get());
    monster->onGround = false;
    monster->specialSkill = skill;

    const engine::Vec2 position{spawnPoint.x + static_cast<float>(engine::randomInt() % 10) - 10.0f,
                                spawnPoint.y + monster->getContentSize().height / 2.0f};
    if (batch) {
        batch->addChild(monster);
    }
    monster->setPosition(position);
    // Starts equal to the real position, so the monster has no leftover movement to make up.
    monster->desiredPosition = position;
    // WaveSchedule waits for this list to become empty, so a monster has to leave it before the
    // next wave can start.
    enemies.pushBack(monster);
    gravityBodies.pushBack(monster);
}

// Grows in steps of ten waves, with a jump after wave 50: kind 0 has 25 + 25 = 50 on wave 50 and
// 60 + 25 = 85 on wave 51.
int HelloWorld::getEnergyForWave(int wave, int kind)
{
    const int a = wave <= 50 ? 0 : 70;
    return ((wave + a) / 10) * 5 + wave / 2 + 2 * kind;
}

// Gives the number of the next wave once one is loaded: 13 while wave 12 is being fought.
int HelloWorld::getWaveCount() const
{
    return waveCounter;
}

void HelloWorld::dungeonWaveSchedule(float) {}

// Averages powerTestDamage over a window that restarts after ten seconds: 45 damage in 3 seconds
// logs 15. Right after a restart the time is zero, so the rate is set to 0 instead of dividing.
void HelloWorld::powerTestSchedule(float dt)
{
    powerTestTime += dt;
    if (powerTestTime > 10.0f) {
        powerTestTime = 0.0f;
        powerTestDamage = 0.0f;
    }
    powerTestDps = powerTestTime > 0.0f ? powerTestDamage / powerTestTime : 0.0f;
    engine::log("power/sec: %f", static_cast<double>(powerTestDps));
}

} // namespace game
