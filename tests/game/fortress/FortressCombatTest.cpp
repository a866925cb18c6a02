/*
 * Steps the fortress game by hand: a test places monsters and bullets, calls gameLogic for one
 * pass, then reads energies, counts, labels, sounds and stored coins. The fixture opens the
 * fortress and holds its monsters still, so a hit depends only on the positions a test sets.
 * Several tests count the children of the sprite batch before and after, which shows both that
 * effects are drawn and that they are cleaned up. The later tests cover the two ways a game ends,
 * by loss and by the last wave, and how an emptied monster list starts the next wave.
 */
#include "engine/scene/Sprite.h"
#include "game/fortress/FortressWave.h"
#include "tests/game/fortress/FortressFixture.h"

namespace {

namespace keys = game::keys;
using fortresstest::FortressFixture;

class FortressCombatTest : public FortressFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture is set up first, then the fortress is opened, and
        // only then are there monsters to hold.
        FortressFixture::SetUp();
        open();
        holdMonsters();
    }

    // Places monster i, parked, at a point with the given energy.
    game::Droppable* monsterAt(size_t i, const engine::Vec2& point, int energy)
    {
        // The index must be below the current number of monsters; a kill shortens the list.
        game::Droppable* const monster = fortress_->monsters[i];
        monster->setPosition(point);
        monster->energy = energy;
        return monster;
    }
    // Counts direct children only, so a piece attached to a monster does not show up here.
    size_t batchChildren() const { return fortress_->spriteBatch->getChildrenCount(); }
};

TEST_F(FortressCombatTest, TwoBulletsOnAMonsterThatDiesOfTheFirstPayOneKillAndOneCoin)
{
    // The reference keeps the monster alive after the fortress drops it, so its energy and parent
    // can still be read below.
    engine::RefPtr<game::Droppable> bat = monsterAt(0, engine::Vec2{300.0f, 600.0f}, 5);
    bulletAt(engine::Vec2{300.0f, 600.0f});
    bulletAt(engine::Vec2{302.0f, 604.0f});
    const size_t monsters = fortress_->monsters.size();

    fortress_->gameLogic(0.01f);
    EXPECT_EQ(fortress_->killCount, 1);
    EXPECT_EQ(fortress_->coinCount, 1);
    // One hit of 10 takes 5 to -5. A second hit on the dead monster would have shown -15.
    EXPECT_EQ(bat->energy, -5);
    EXPECT_EQ(fortress_->monsters.size(), monsters - 1);
    EXPECT_FALSE(fortress_->monsters.contains(bat.get()));
    EXPECT_EQ(bat->getParent(), nullptr);
    // The second bullet met no live monster and flies on.
    EXPECT_EQ(fortress_->bullets.size(), 1u);
    EXPECT_EQ(playedEffects("Coin.wav"), 1);
    EXPECT_EQ(text("lblQuitCoin"), "1");
    // A loss pays half, rounded down, so one coin shows as 0 here while the quit label shows the
    // full 1.
    EXPECT_EQ(text("lblGameOverCoin"), "0");

    // The next pass does nothing more to it.
    fortress_->gameLogic(0.01f);
    EXPECT_EQ(fortress_->killCount, 1);
}

TEST_F(FortressCombatTest, ABulletOverTwoMonstersHitsBothAndGoesOnce)
{
    game::Droppable* const left = monsterAt(0, engine::Vec2{300.0f, 600.0f}, 17);
    game::Droppable* const right = monsterAt(1, engine::Vec2{330.0f, 600.0f}, 17);
    // Placed halfway, 15 from each monster, so that both are within reach in the same pass.
    bulletAt(engine::Vec2{315.0f, 600.0f});
    const size_t before = batchChildren();

    fortress_->gameLogic(0.01f);
    EXPECT_EQ(left->energy, 7);
    EXPECT_EQ(right->energy, 7);
    EXPECT_TRUE(fortress_->bullets.empty());
    EXPECT_EQ(fortress_->killCount, 0);
    // Two damage numbers, two energy bars, the bullet gone.
    EXPECT_EQ(batchChildren(), before + 2 - 1);
    // The sound is played per monster hit, not per bullet.
    EXPECT_EQ(playedEffects("MachineGun"), 2);
    ASSERT_NE(left->energyBar, nullptr);

    // A bat of wave 1 dies on the second hit at power 10 (this bullet only meets the left one).
    bulletAt(engine::Vec2{272.0f, 600.0f});
    // The left monster falls from 7 to -3 and pays. The bullet is 28 away from it but 58 from the
    // right one, which therefore stays at 7.
    fortress_->gameLogic(0.01f);
    EXPECT_EQ(fortress_->killCount, 1);
    EXPECT_EQ(fortress_->coinCount, 1);
    EXPECT_EQ(right->energy, 7);
}

TEST_F(FortressCombatTest, KillsBurstAndPayAtEachMonsterAndTheLabelsShowHalfForALoss)
{
    // Three kills in one frame, one at the screen's edge.
    const engine::Vec2 points[] = {{100.0f, 500.0f}, {400.0f, 700.0f}, {0.0f, 900.0f}};
    for (size_t i = 0; i < 3; ++i) {
        monsterAt(i, points[i], 1);
        bulletAt(points[i]);
    }
    // Taken with the three monsters and three bullets already in the batch, which is why six are
    // subtracted below. The net change is 3 * 16 - 6 = 42.
    const size_t before = batchChildren();
    fortress_->gameLogic(0.01f);
    EXPECT_EQ(fortress_->killCount, 3);
    EXPECT_EQ(fortress_->coinCount, 3);
    // Each kill: a number, a coin and a burst of 14; minus the three monsters and bullets.
    EXPECT_EQ(batchChildren(), before + 3 * (1 + 1 + 14) - 6);
    int flashesAtEdge = 0;
    for (engine::Node* const child : fortress_->spriteBatch->getChildren()) {
        // Position and z-order together pick out the burst pieces. The comparison is exact, so a
        // burst shifted inward from the edge would not be counted.
        if (child->getPosition() == points[2] && child->getLocalZOrder() == 0) {
            ++flashesAtEdge;
        }
    }
    EXPECT_EQ(flashesAtEdge, 14) << "the burst at the edge is drawn where it happened";
    // Half of three coins, rounded down.
    EXPECT_EQ(text("lblGameOverCoin"), "1");

    // All of it clears itself.
    runSeconds(1.2f);
    // All 48 effect pieces are gone, leaving the batch smaller by just the monsters and bullets.
    EXPECT_EQ(batchChildren(), before - 6);
}

TEST_F(FortressCombatTest, EffectKindsDrawTheirPiecesAndUnknownKindsNothing)
{
    struct Case {
        int kind;
        size_t pieces;
    };
    // Kinds 0 to 7 draw something; 8 and -1 lie just outside that range and must add nothing.
    const Case cases[] = {{0, 15}, {1, 1}, {2, 4}, {3, 14}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 0}, {-1, 0}};
    const size_t before = batchChildren();
    for (const Case& c : cases) {
        fortress_->runEffect(c.kind, engine::Vec2{320.0f, 500.0f});
        EXPECT_EQ(batchChildren(), before + c.pieces) << "kind " << c.kind;
        // Long enough for the pieces of every kind to finish, so the next kind is again measured
        // from the same starting count.
        runSeconds(1.2f);
        EXPECT_EQ(batchChildren(), before) << "kind " << c.kind << " left pieces behind";
    }
}

TEST_F(FortressCombatTest, BulletsLeavingThePlayAreaAreDropped)
{
    // One bullet is past the left edge and one above the top; the third, well inside, must be the
    // one that remains.
    bulletAt(engine::Vec2{-5.0f, 300.0f});
    bulletAt(engine::Vec2{320.0f, 1140.0f});
    engine::Sprite* const inside = bulletAt(engine::Vec2{320.0f, 300.0f});
    fortress_->gameLogic(0.01f);
    ASSERT_EQ(fortress_->bullets.size(), 1u);
    EXPECT_EQ(fortress_->bullets[0], inside);
}

TEST_F(FortressCombatTest, AMonsterAtTheCannonHalvesTheCoinsAndEndsTheGameOnce)
{
    fortress_->coinCount = 7;
    // Plenty of time is left on purpose, to show that a loss still gives a time bonus of 0.
    fortress_->bonusTime = 3000.0f;
    game::writeInt(keys::CoinLeft, 100);
    fortress_->gameOver();
    // The repeat must change nothing: halving again would turn 3 into 1, and a second payment
    // would raise the stored coins above 103.
    fortress_->gameOver();
    EXPECT_EQ(fortress_->coinCount, 3);
    EXPECT_TRUE(fortress_->hasEnded());
    EXPECT_TRUE(fortress_->paused);
    EXPECT_EQ(game::readInt(keys::CoinLeft), 103);
    EXPECT_EQ(text("imgResult/lblCoin"), "COIN: 3");
    EXPECT_EQ(text("imgResult/lblTime"), "TIME BONUS: 0");
}

TEST_F(FortressCombatTest, ClearingTheLastWaveEndsTheGameWithTheTimeBonus)
{
    fortress_->wave = 20;
    // This equals a full clear: the wave sizes tested further down fit 3 * wave + 5, and those add
    // up to 730 over 20 waves.
    fortress_->killCount = 730;
    fortress_->coinCount = 730;
    // The fraction shows the rounding: 3000 whole seconds doubled give 6000, while doubling first
    // would give 6001. The total of 7460 is that bonus plus 1460, twice the 730.
    fortress_->bonusTime = 3000.61f;
    for (game::Droppable* const monster : fortress_->monsters) {
        // Taken out of the scene as well as the list; clearing the list alone would leave the
        // sprites in the batch. Removing them by hand pays no kills or coins.
        monster->removeFromParent();
    }
    fortress_->monsters.clear();
    // An empty list makes the pass move on a wave. A step of zero keeps the bonus time from
    // running down first.
    fortress_->gameLogic(0.0f);
    EXPECT_EQ(fortress_->wave, 21);
    EXPECT_TRUE(fortress_->hasEnded());
    EXPECT_TRUE(fortress_->monsters.empty()) << "no wave 21";
    EXPECT_EQ(text("imgResult/lblTime"), "TIME BONUS: 6000");
    EXPECT_EQ(text("imgResult/lblScore"), "TOTAL SCORE: 7460");
    // A win pays all 730 coins, not the half paid after a loss.
    EXPECT_EQ(game::readInt(keys::CoinLeft), 730);
}

TEST_F(FortressCombatTest, LaterWavesBringTheirKindsAndTheBonusTimeRunsDownToZero)
{
    struct Case {
        int wave;
        size_t count;
        int kinds;
    };
    const Case cases[] = {{6, 23, 1}, {7, 26, 2}, {14, 47, 3}, {20, 65, 3}};
    for (const Case& c : cases) {
        for (game::Droppable* const monster : fortress_->monsters) {
            monster->removeFromParent();
        }
        fortress_->monsters.clear();
        // Set one lower, because the pass on an empty list raises the wave before filling it: 5
        // becomes 6, and 23 monsters appear.
        fortress_->wave = c.wave - 1;
        fortress_->gameLogic(0.0f);
        ASSERT_EQ(fortress_->monsters.size(), c.count) << "wave " << c.wave;
        bool seen[3] = {};
        for (game::Droppable* const monster : fortress_->monsters) {
            for (int kind = 0; kind < 3; ++kind) {
                // The kind is recognised by its full energy for this wave, so the check relies on
                // the kinds having different values. maxEnergy is used because it does not drop
                // with damage.
                if (monster->maxEnergy == game::fortressMonsterEnergy(kind, c.wave)) {
                    seen[kind] = true;
                    EXPECT_LT(kind, c.kinds) << "wave " << c.wave;
                }
            }
        }
        // Only the newest kind is required to appear; the check inside the loop forbids kinds that
        // are not due yet.
        EXPECT_TRUE(seen[c.kinds - 1]) << "wave " << c.wave << " shows its newest kind";
        EXPECT_EQ(text("lblCurrentWave"), "WAVE " + std::to_string(c.wave) + "/20");
    }
    fortress_->bonusTime = 0.5f;
    // Taking 1.0 from 0.5 must stop at zero, not go to -0.5. Running out of time costs the bonus
    // but does not end the game.
    fortress_->gameLogic(1.0f);
    EXPECT_FLOAT_EQ(fortress_->bonusTime, 0.0f);
    EXPECT_EQ(text("lblBonusTime"), "00:00");
    EXPECT_FALSE(fortress_->hasEnded());
}

} // namespace
