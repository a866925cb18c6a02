#pragma once

namespace engine {

class KeyValueStore;

// Groups the writes of one game step so a crash keeps all of them or none:
//
//     engine::StoreTransaction tx(*engine::KeyValueStore::getInstance());
//     store.setIntegerForKey("CoinLeft", coins);
//     store.setIntegerForKey("TotalCoinSpent", spent);   // committed together
//
// One SQLite transaction, committed when the outermost guard goes out of scope;
// a guard made inside another joins it. Reads meanwhile see the pending writes.
// flush() inside a group waits for the commit and then syncs. A write that fails,
// or an exception leaving the scope, rolls the whole group back (logged), and the
// group's later writes are dropped rather than committed alone. On a closed store
// the guard does nothing; close() while a group is open commits it first.
class StoreTransaction {
public:
    explicit StoreTransaction(KeyValueStore& store);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

private:
    KeyValueStore& store_;
    unsigned long long session_;
    int exceptions_;
};

} // namespace engine
