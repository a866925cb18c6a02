/*
 * Kills a purchase at its file writes, one after another, and checks that the reopened store holds
 * either the state from before or the finished one. Placement, upgrade and sale go through the
 * same check in that order, since the later two need the trap the first one leaves.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/game/battle/TrapFieldFixture.h"
#include "tests/support/KillingVfs.h"

namespace {

// A kill at any file write of a purchase leaves all of it or none of it in the store.
class PurchaseCrashTest : public trap_field::TrapFieldTest {
protected:
    void SetUp() override
    {
        TrapFieldTest::SetUp();
        buildField(trap_field::slotMap(), trap_field::kSlotAreaStart, trap_field::kSlotAreaEnd);
    }

    using Snapshot = std::map<std::string, int>;

    static Snapshot snapshot()
    {
        engine::KeyValueStore* const store = engine::KeyValueStore::getInstance();
        Snapshot values;
        for (const std::string& key : {std::string(game::keys::CoinLeft.name), std::string(game::keys::TotalCoinSpent.name),
                                       std::string(game::keys::TrapUsed.name), game::trapRecordKey(game::keys::TrapType, 1, 4),
                                       game::trapRecordKey(game::keys::TrapLevel, 1, 4)}) {
            // The marker keeps a missing key apart from a stored 0 or -1, so a purchase cut off
            // after merely adding a key still shows as a difference.
            values[key] = store->hasKey(key) ? store->getIntegerForKey(key) : -12345;
        }
        return values;
    }

    static std::string describe(const Snapshot& values)
    {
        std::string text;
        for (const auto& [key, value] : values) {
            text += key + "=" + std::to_string(value) + " ";
        }
        return text;
    }

    // Runs `purchase` in children killed at each of its writes; every kill must leave the
    // state from before or the state the finished purchase leaves.
    void expectAllOrNone(const std::function<void()>& purchase)
    {
        engine::KeyValueStore* const store = engine::KeyValueStore::getInstance();
        const std::string dir = std::filesystem::path(store->path()).parent_path().string();
        const Snapshot before = snapshot();
        // Closed here because the store is opened again in the set-up step and after each kill;
        // the snapshot from before has to be read first.
        store->close();

        std::vector<Snapshot> afterKill;
        const int points = testsupport::killAtEveryWrite(dir, [&] { ASSERT_TRUE(store->open(dir)); }, purchase,
                                                         [&](int) {
                                                             ASSERT_TRUE(store->open(dir));
                                                             // Collected now and compared at the end, as the
                                                             // finished state is not read until the helper has
                                                             // returned.
                                                             afterKill.push_back(snapshot());
                                                             store->close();
                                                         });
        ASSERT_TRUE(store->open(dir));
        const Snapshot after = snapshot();
        // Without this, an action that writes nothing would pass, since the snapshots would all
        // equal the one from before.
        EXPECT_NE(after, before) << "the purchase wrote nothing";
        EXPECT_GE(points, 3);
        for (size_t n = 0; n < afterKill.size(); ++n) {
            EXPECT_TRUE(afterKill[n] == before || afterKill[n] == after)
                << "killed at write " << n + 1 << ": " << describe(afterKill[n]) << "\n before: " << describe(before)
                << "\n after: " << describe(after);
        }
    }
};

TEST_F(PurchaseCrashTest, PlacementUpgradeAndSaleEachLandWhole)
{
    layer_->coins = 500;
    game::writeInt(game::keys::CoinLeft, 500);
    game::writeInt(game::keys::TotalCoinSpent, 5);
    const engine::Vec2 tile{1.0f, 4.0f};

    {
        SCOPED_TRACE("placement");
        expectAllOrNone([&] { layer_->AddTrap(tile, game::Spike, 0, false); });
    }
    // The parent's own battle places the same trap, matching what the store now holds.
    place({1, 4}, game::Spike);
    hud_->ShowUpgradeLayer(engine::Vec2{}, tile, engine::Vec2{});
    {
        SCOPED_TRACE("upgrade");
        expectAllOrNone([&] { hud_->UpgradeTrapClick(); });
    }
    // The children's upgrade reached the store but not this process's battle, so it is repeated
    // here. The sale then starts from a trap worth 30 + 20 = 50, with 500 - 30 - 70 = 400 coins in
    // hand.
    hud_->UpgradeTrapClick();
    {
        SCOPED_TRACE("sale");
        expectAllOrNone([&] { hud_->SellTrapOk(); });
    }
}

} // namespace
