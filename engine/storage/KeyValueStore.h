#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/StoreTransaction.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The type a value was last stored under.
enum class StoreType { Bool = 0, Integer = 1, Float = 2, Double = 3 };

// Persistent typed key-value store in one SQLite file (store.sqlite) under a
// directory. Every set is committed at once unless a StoreTransaction groups it
// with others; flush() makes it survive power loss. Main thread only.
class KeyValueStore {
public:
    static KeyValueStore* getInstance();

    KeyValueStore() = default;
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Opens (or creates) DIRECTORY/store.sqlite; a file SQLite finds damaged (or
    // not a database, or not our table) is moved aside and a fresh store started.
    // A sound file that cannot be written is opened read-only (logged), moving
    // nothing. False (logged) when nothing could be opened.
    bool open(const std::string& directory);
    // Flushes, then closes; getters answer defaults afterwards.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // Open, but writes are refused (logged once).
    bool isReadOnly() const { return db_ != nullptr && readOnly_; }
    // Full path of the open file; empty when closed.
    const std::string& path() const { return path_; }

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0) const;

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);

    bool hasKey(const std::string& key) const;
    // Type of the stored value, if any.
    std::optional<StoreType> typeForKey(const std::string& key) const;
    // Every stored key in byte order (dumps and tools, not hot paths).
    std::vector<std::string> keys() const;

    // Durability barrier: checkpoints the journal into the file with a full sync.
    void flush();

private:
    friend class StoreTransaction;

    struct Stored {
        StoreType type = StoreType::Integer;
        bool isReal = false;
        long long integer = 0;
        double real = 0.0;
    };

    std::optional<Stored> read(const std::string& key) const;
    void writeInteger(const std::string& key, StoreType type, long long value);
    void writeReal(const std::string& key, StoreType type, double value);
    bool bindKey(sqlite3_stmt* statement, const std::string& key) const;
    bool finishWrite(const std::string& key);
    bool writable();
    // Grouping for StoreTransaction; the session tells a guard whether the
    // store it began on is still the one open.
    unsigned long long beginGroup();
    void endGroup(unsigned long long session, bool failed);
    void commitGroup();

    // `corrupt` tells a damaged file (moved aside) from one we may not write (kept).
    bool openFile(const std::string& file, bool readOnly, std::string& error, bool& corrupt);
    bool checkSchema(bool readOnly, std::string& error, bool& corrupt);
    bool prepareStatements(std::string& error);
    void closeHandle();
    bool moveAside(const std::string& file);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::string path_;
    bool warnedClosed_ = false;
    bool readOnly_ = false;
    bool warnedReadOnly_ = false;
    unsigned long long session_ = 0;
    int groupDepth_ = 0;
    bool groupFailed_ = false;
    bool flushAfterGroup_ = false;
};

} // namespace engine
