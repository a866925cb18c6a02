/*
 * Measures the key-value store on disk: single writes, reads of present and absent keys, and a
 * flush after a batch of writes. Each benchmark owns a TempStore, so it starts with an empty store
 * and shares no keys with the others.
 */
#include <benchmark/benchmark.h>

#include "engine/storage/KeyValueStore.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A store in a fresh temporary directory, removed afterwards.
class TempStore {
public:
    TempStore()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bh-storebench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // then holds the real name. If it fails, dir_ stays empty and the store is not opened.
        if (mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
            store_.open(dir_);
        }
    }
    ~TempStore()
    {
        // Closed before its files are deleted. The error_code overload keeps a failed removal from
        // throwing out of the destructor.
        store_.close();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A copy would delete the same directory a second time.
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    engine::KeyValueStore& store() { return store_; }

private:
    std::string dir_;
    engine::KeyValueStore store_;
};

std::vector<std::string> makeKeys(int count)
{
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back("Trap_" + std::to_string(i) + "_level");
    }
    return keys;
}

// Each set is its own committed write.
void StoreSetInteger(benchmark::State& state)
{
    TempStore temp;
    const std::vector<std::string> keys = makeKeys(256);
    size_t i = 0;
    for (auto _ : state) {
        // After the first 256 writes the keys come round again, so later ones replace a value,
        // each time with a different number.
        temp.store().setIntegerForKey(keys[i % keys.size()], static_cast<int>(i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StoreSetInteger);

void StoreGetInteger(benchmark::State& state)
{
    TempStore temp;
    const std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    for (size_t i = 0; i < keys.size(); ++i) {
        temp.store().setIntegerForKey(keys[i], static_cast<int>(i));
    }
    size_t i = 0;
    for (auto _ : state) {
        // 7919 is odd and both key counts are powers of two, so every key is read once before any
        // repeats, but out of order: with 64 keys, 0, 47, 30.
        benchmark::DoNotOptimize(temp.store().getIntegerForKey(keys[(i * 7919) % keys.size()]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StoreGetInteger)->Arg(64)->Arg(4096);

// The key is never written, so each call takes the path that falls back to the default.
void StoreGetMissing(benchmark::State& state)
{
    TempStore temp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(temp.store().getDoubleForKey("NeverSet", 1.0));
    }
}
BENCHMARK(StoreGetMissing);

// flush after N fresh sets: the checkpoint with its full sync.
void StoreFlush(benchmark::State& state)
{
    TempStore temp;
    const std::vector<std::string> keys = makeKeys(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::string& key : keys) {
            // round changes on every iteration, so each set stores a new value and the flush has
            // something to write.
            temp.store().setIntegerForKey(key, round);
        }
        ++round;
        state.ResumeTiming();
        temp.store().flush();
    }
}
BENCHMARK(StoreFlush)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
