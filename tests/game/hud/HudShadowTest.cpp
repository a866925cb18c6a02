/*
 * Follows the shadow skill from a stored charge through the countdown to the spent or kept charge.
 * A test calls build() to create the HUD and world_, and the charge then lives in
 * hud_->shadowKillCount, while the store keeps it between battles. addKillCountToSkillButton()
 * refreshes the button from the wave and the charge, and onShadowClick() starts a countdown on
 * game time. The charge is spent when the countdown ends, not at the click.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "game/actors/Hero.h"
#include "game/hud/BattleHudFixture.h"

namespace battle_hud {
namespace {

namespace keys = game::keys;

class HudShadowTest : public BattleHudTest {
protected:
    // A missing label gives a text that no case expects, so the comparison fails instead of the
    // test crashing.
    std::string label() const { return hud_->shadowLabel != nullptr ? hud_->shadowLabel->getString() : "?"; }
    bool enabled() const { return hud_->shadowButton != nullptr && hud_->shadowButton->isEnabled(); }

    // A charged button past wave 100.
    void charge()
    {
        hud_->currentWave = 101;
        hud_->shadowKillCount = 100;
        // Adding zero kills only refreshes the button, so the wave and the count must be set
        // first.
        hud_->addKillCountToSkillButton(0);
        ASSERT_TRUE(enabled());
    }
};

TEST_F(HudShadowTest, TheButtonShowsTheWaveThenTheChargeThenTheSkill)
{
    struct Case {
        int storedCharge;
        int wave;  // the wave update's currentWave (0: none yet)
        int kills;
        const char* label;
        bool enabled;
    };
    const Case cases[] = {
        {150, 0, 0, "WAVE\n101", false},   // built disabled whatever the stored charge
        {150, 100, 5, "WAVE\n101", false}, // kills before wave 101 count but show nothing
        {37, 101, 0, "37/100", false},
        {98, 101, 1, "99/100", false},
        {99, 101, 1, "SHADOW", true},
        {150, 101, 0, "SHADOW", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedCharge << " at " << c.wave);
        // The store is written before build(), which loads the charge from it.
        game::writeInt(keys::ShadowKillCount, c.storedCharge);
        build();
        if (c.wave > 0) {
            hud_->currentWave = c.wave;
            hud_->addKillCountToSkillButton(c.kills);
        }
        EXPECT_EQ(label(), c.label);
        EXPECT_EQ(enabled(), c.enabled);
        // Kills are added whatever the button shows: 150 and 5 at wave 100 give 155.
        EXPECT_EQ(hud_->shadowKillCount, c.storedCharge + c.kills);
        // Each case builds its own scene, so the old one is popped and a step run before the next.
        engine::Director::getInstance()->popScene();
        step();
    }
}

TEST_F(HudShadowTest, TheSkillCountsTenSecondsOfUnpausedGameTime)
{
    build();
    charge();
    hud_->onShadowClick();
    EXPECT_FALSE(enabled());
    EXPECT_TRUE(world_->shadowActive);
    EXPECT_NE(world_->hero->shadow, nullptr);
    EXPECT_EQ(label(), "SHADOW") << "the label changes at the first tick";
    run(0.1f);
    EXPECT_EQ(label(), "9.9");

    // Kills during the skill do not count.
    hud_->addKillCountToSkillButton(1);
    EXPECT_EQ(hud_->shadowKillCount, 100);

    // A paused battle holds the countdown.
    world_->pauseLayer();
    run(3.0f);
    EXPECT_EQ(label(), "9.9");
    world_->resumeLayer();
    // Unpaused time is now 0.1 + 9.8 = 9.9 seconds; the 0.2 below takes it past ten.
    run(9.8f);
    EXPECT_TRUE(world_->shadowActive);
    run(0.2f);
    EXPECT_FALSE(world_->shadowActive);
    EXPECT_EQ(label(), "0/100") << "never a negative time";
    EXPECT_FLOAT_EQ(hud_->shadowTimeLeft, 0.0f);
    EXPECT_EQ(hud_->shadowKillCount, 0);
    EXPECT_EQ(game::readInt(keys::ShadowKillCount), 0);
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(hud_->isScheduled("updateShadowButton"));
}

TEST_F(HudShadowTest, AtTwoTimesTheSkillLastsFiveSecondsOfWallTime)
{
    build();
    engine::Director& director = *engine::Director::getInstance();
    auto clock = std::make_unique<engine::ManualClock>();
    // The director takes ownership of the clock; this reference still reaches it after the move.
    engine::ManualClock& wall = *clock;
    director.setClock(std::move(clock));
    director.mainLoop(false);
    hud_->changeSpeed();
    charge();
    hud_->onShadowClick();
    const auto frames = [&](double seconds) {
        // Adding 0.5 rounds to the nearest frame count, as 4.9 / 0.02 may fall just under 245. At
        // double speed, 245 frames make 9.8 game seconds and ten more make 10.2.
        for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
            wall.advance(0.02);
            director.mainLoop(false);
        }
    };
    frames(4.9);
    EXPECT_TRUE(world_->shadowActive);
    frames(0.2);
    EXPECT_FALSE(world_->shadowActive);
}

TEST_F(HudShadowTest, LeavingDuringTheSkillKeepsTheUnspentCharge)
{
    build();
    charge();
    hud_->onShadowClick();
    run(2.0f);
    hud_->toMain();
    EXPECT_EQ(game::readInt(keys::ShadowKillCount), 100);
}

} // namespace
} // namespace battle_hud
