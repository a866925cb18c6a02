// The SHADOW button: its charge by kills, the press, and the countdown in game time.
#include <cstdio>

#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/battle/HelloWorld.h"
#include "game/hud/HudLayer.h"
#include "game/services/GameManager.h"
#include "game/services/StoredKeys.h"

namespace game {

namespace {

constexpr int kShadowCharge = 100;
constexpr int kShadowFromWave = 100;  // offered once the wave is past this one
constexpr float kShadowSeconds = 10.0f;
constexpr float kShadowTick = 0.1f;
constexpr const char* kShadowTickKey = "updateShadowButton";

void showCharge(engine::Label* label, int count)
{
    if (label == nullptr) {
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", count, kShadowCharge);
    label->setString(text);
}

} // namespace

void HudLayer::addKillCountToSkillButton(int kills)
{
    // Kills made while the skill runs do not count.
    if (shadowTimeLeft > 0.0f) {
        return;
    }
    shadowKillCount = saturatingAdd(shadowKillCount, kills);
    if (currentWave <= kShadowFromWave) {
        return;
    }
    if (shadowKillCount < kShadowCharge) {
        showCharge(shadowLabel, shadowKillCount);
        return;
    }
    if (shadowButton != nullptr) {
        shadowButton->setEnabled(true);
    }
    if (shadowLabel != nullptr) {
        shadowLabel->setString("SHADOW");
    }
}

// The charge stays until the skill ends: a battle left meanwhile keeps it stored.
void HudLayer::onShadowClick()
{
    shadowTimeLeft = kShadowSeconds;
    if (shadowButton != nullptr) {
        shadowButton->setEnabled(false);
    }
    if (HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer()) {
        battle->enableShadowSkill();
    }
    schedule([this](float dt) { updateShadowButton(dt); }, kShadowTick, kShadowTickKey);
}

// dt is game time: at 2x the ten seconds pass in five; a paused battle holds the countdown.
void HudLayer::updateShadowButton(float dt)
{
    HelloWorld* const battle = GameManager::getInstance()->getCurrentStageLayer();
    if (battle != nullptr && battle->paused) {
        return;
    }
    shadowTimeLeft -= dt;
    if (shadowTimeLeft > 0.0f) {
        if (shadowLabel != nullptr) {
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", static_cast<double>(shadowTimeLeft));
            shadowLabel->setString(text);
        }
        return;
    }
    shadowTimeLeft = 0.0f;
    if (battle != nullptr) {
        battle->disableShadowSkill();
    }
    unschedule(kShadowTickKey);
    writeInt(keys::ShadowKillCount, 0);
    shadowKillCount = 0;
    showCharge(shadowLabel, 0);
}

void HudLayer::saveKillCountForSkill()
{
    writeInt(keys::ShadowKillCount, shadowKillCount);
}

} // namespace game
