/*
 * Exercises the store's grouped writes against a real directory: a group must land whole or not at
 * all when it is killed or left by an exception, while closing the store keeps what was written so
 * far. A StoreTransaction opens a group when constructed and ends it in its destructor, so the
 * braces in each test decide when writes commit. The fixture gives each test its own temporary
 * directory and a store that starts closed.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/KillingVfs.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::StoreTransaction;

namespace {

class StoreTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's inside this buffer, so the string must be writable, and
        // dir_ is copied from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "bh-tx-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // The store closes before its directory goes. remove_all takes an error code so that a
        // failed clean-up does not throw out of TearDown.
        store_.close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    std::string dir_;
    KeyValueStore store_;
};

TEST_F(StoreTransactionTest, AKillAtAnyWriteKeepsTheWholeGroupOrNone)
{
    ASSERT_TRUE(store_.open(dir_));
    store_.setIntegerForKey("Coins", 100);
    store_.setIntegerForKey("Spent", 0);
    store_.close();

    // The open and step lambdas share this one store, so it has to be declared outside both;
    // store_ stays closed until the check lambda opens it.
    KeyValueStore child;
    const int points = testsupport::killAtEveryWrite(
        dir_, [&] { ASSERT_TRUE(child.open(dir_)); },
        [&] {
            StoreTransaction step(child);
            child.setIntegerForKey("Coins", 70);
            {
                // A nested group joins: its end commits nothing yet.
                StoreTransaction inner(child);
                child.setIntegerForKey("Spent", 30);
            }
            // Waits for the commit.
            child.flush();
            child.setIntegerForKey("Tile", 3);
        },
        [&](int n) {
            ASSERT_TRUE(store_.open(dir_));
            const int coins = store_.getIntegerForKey("Coins");
            const int spent = store_.getIntegerForKey("Spent");
            // Tile is never written before the group, so the default of -1 marks it as absent. A
            // torn group, such as coins 70 with spent 0, matches neither none nor all.
            const int tile = store_.getIntegerForKey("Tile", -1);
            const bool none = coins == 100 && spent == 0 && tile == -1;
            const bool all = coins == 70 && spent == 30 && tile == 3;
            EXPECT_TRUE(none || all) << "killed at write " << n << ": coins " << coins << " spent " << spent
                                     << " tile " << tile;
            store_.close();
        });
    EXPECT_GE(points, 3) << "the group reached the file in too few writes to test";

    ASSERT_TRUE(store_.open(dir_));
    EXPECT_EQ(store_.getIntegerForKey("Tile", -1), 3) << "the unkilled run commits";
}

TEST_F(StoreTransactionTest, ReadsSeePendingWritesAndAnExceptionRollsTheOuterGroupBack)
{
    ASSERT_TRUE(store_.open(dir_));
    store_.setIntegerForKey("Coins", 100);
    engine::ScopedLogCapture capture;
    try {
        StoreTransaction outer(store_);
        store_.setIntegerForKey("Coins", 70);
        EXPECT_EQ(store_.getIntegerForKey("Coins"), 70);
        {
            StoreTransaction inner(store_);
            store_.setBoolForKey("TrapUsed", true);
        }
        EXPECT_TRUE(store_.hasKey("TrapUsed"));
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {
    }
    // The throw destroys outer while the stack unwinds, before the handler runs, so the rollback
    // is already done here.
    EXPECT_EQ(store_.getIntegerForKey("Coins"), 100);
    EXPECT_FALSE(store_.hasKey("TrapUsed")) << "the inner group joined the outer and went with it";
    EXPECT_TRUE(capture.contains("rolled back"));

    // The store takes single writes and new groups afterwards.
    {
        StoreTransaction again(store_);
        store_.setIntegerForKey("Coins", 50);
    }
    store_.setIntegerForKey("Spent", 50);
    store_.close();
    // Reopening checks what the files kept, not just what the open store held in memory.
    ASSERT_TRUE(store_.open(dir_));
    EXPECT_EQ(store_.getIntegerForKey("Coins"), 50);
    EXPECT_EQ(store_.getIntegerForKey("Spent"), 50);
}

TEST_F(StoreTransactionTest, ClosedStoresAndStaleGuardsDoNothing)
{
    {
        // Nothing open: the guard is inert and the writes only warn.
        engine::ScopedLogCapture capture;
        StoreTransaction idle(store_);
        store_.setIntegerForKey("Coins", 1);
        EXPECT_TRUE(capture.contains("not open"));
    }

    ASSERT_TRUE(store_.open(dir_));
    // The optional lets the guard outlive the session it was made in and be destroyed at a chosen
    // moment, by reset().
    std::optional<StoreTransaction> stale;
    stale.emplace(store_);
    store_.setIntegerForKey("Coins", 7);
    // Closing inside a group keeps what the group wrote.
    store_.close();
    ASSERT_TRUE(store_.open(dir_));
    EXPECT_EQ(store_.getIntegerForKey("Coins"), 7);

    {
        StoreTransaction current(store_);
        store_.setIntegerForKey("Spent", 3);
        // The guard from the closed session neither commits nor ends this group.
        stale.reset();
        store_.setIntegerForKey("Tile", 2);
    }
    store_.close();
    ASSERT_TRUE(store_.open(dir_));
    EXPECT_EQ(store_.getIntegerForKey("Spent"), 3);
    EXPECT_EQ(store_.getIntegerForKey("Tile"), 2);
}

} // namespace
