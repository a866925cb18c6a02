/*
 * Stores typed numbers under string keys in an SQLite file. Opening tries read-write first, then
 * falls back by cause: a busy file is left alone, an unwritable one is opened for reading, a
 * damaged one is renamed and replaced by an empty store. Value getters go through read and convert
 * the number found to the type asked for; setters pass writable, bind a cached statement and end
 * in finishWrite. Groups wrap writes in one transaction counted by groupDepth_, which also delays
 * flush. The connection and cached statements live from openFile to closeHandle.
 */
#include "engine/storage/KeyValueStore.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

namespace engine {

namespace {

constexpr const char* kFileName = "store.sqlite";
// value has no declared type, so SQLite keeps integers and reals as they were bound. checkSchema
// compares an existing table with these columns, so change both together.
constexpr const char* kCreateTable = "CREATE TABLE kv (key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";
constexpr const char* kSelect = "SELECT type, value FROM kv WHERE key = ?1";
// Replaces the whole row, so writing a Double over an Integer key also changes its type. bindKey
// relies on the key being parameter 1 here and in kSelect.
constexpr const char* kUpsert = "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)";

// Resets a cached statement however the caller leaves.
class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementReset()
    {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* statement_;
};

// Runs a single-row pragma and hands back its first column as text.
bool pragmaText(sqlite3* db, const char* sql, std::string& result, std::string& error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    } else if (rc != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// An empty or missing file is fine (SQLite starts it); anything else must carry the magic.
bool hasDatabaseHeader(const std::string& file)
{
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        return true;
    }
    char header[16] = {};
    const size_t got = std::fread(header, 1, sizeof header, in);
    std::fclose(in);
    // All 16 bytes are compared, the closing zero included, so a file of 1 to 15 bytes fails.
    return got == 0 || (got == sizeof header && std::memcmp(header, "SQLite format 3", sizeof header) == 0);
}

// A path as the file part of an SQLite URI.
std::string percentEncoded(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        // The unsigned cast keeps bytes above 127 from turning negative, which isalnum cannot
        // take. A space, 0x20, becomes %20: high half 2, low half 0.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

// Log lines stay single lines.
std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Casting a double outside int's range is undefined, so such values are clamped first. The bounds
// sit one past the range because the cast drops the fraction: 2147483647.9 still becomes
// 2147483647 and -2147483648.5 becomes -2147483648.
int truncateToInt(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483648.0) {
        return INT_MAX;
    }
    if (value <= -2147483649.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int clampToInt(long long value)
{
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

float narrowToFloat(double value)
{
    // Infinities and NaN convert as they are; finite values too large for a float stop at its
    // limit, so 1e300 gives FLT_MAX.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
        return value > 0 ? FLT_MAX : -FLT_MAX;
    }
    return static_cast<float>(value);
}

} // namespace

KeyValueStore* KeyValueStore::getInstance()
{
    static KeyValueStore instance;
    return &instance;
}

KeyValueStore::~KeyValueStore()
{
    close();
}

// Returns true when the store can at least be read; after false no handle stays open and getters
// give their defaults. A previous store is closed first, even if the new directory turns out to be
// wrong.
bool KeyValueStore::open(const std::string& directory)
{
    close();
    warnedClosed_ = false;
    warnedReadOnly_ = false;
    readOnly_ = false;
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        logError("store: %s is not a directory", directory.c_str());
        return false;
    }
    const std::string file = (std::filesystem::path(directory) / kFileName).string();
    // Tokens from beginGroup carry this number, so endGroup ignores a group begun before this
    // open.
    ++session_;
    std::string error;
    bool corrupt = false;
    if (openFile(file, false, error, corrupt)) {
        path_ = file;
        return true;
    }
    // Read the code before closeHandle drops the connection that holds it. db_ is null when the
    // header check failed before SQLite was called.
    const int code = db_ != nullptr ? sqlite3_errcode(db_) : SQLITE_OK;
    closeHandle();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        // Held by someone else: the file is fine, leave it alone.
        logError("store: %s is in use by another process", file.c_str());
        return false;
    }
    if (!std::filesystem::exists(file, ec)) {
        logError("store: cannot create %s: %s", file.c_str(), error.c_str());
        return false;
    }
    if (!corrupt) {
        // A sound file we may not write (read-only file or folder): keep progress
        // readable, move nothing, and say so.
        const auto journal = std::filesystem::file_size(file + "-wal", ec);
        // The read-only open ignores the -wal file, so changes pending in it would be missing
        // without notice. A missing or empty -wal holds none.
        if (!ec && journal > 0) {
            logError("store: %s cannot be written (%s) and holds changes not yet folded in; not opened, left as "
                     "it is",
                     file.c_str(), firstLine(error).c_str());
            return false;
        }
        std::string readError;
        bool readCorrupt = false;
        if (openFile(file, true, readError, readCorrupt)) {
            readOnly_ = true;
            path_ = file;
            logError("store: %s cannot be written (%s); opened read-only, changes are not kept", file.c_str(),
                     firstLine(error).c_str());
            return true;
        }
        closeHandle();
        logError("store: cannot open %s (%s; for reading: %s); left as it is", file.c_str(), firstLine(error).c_str(),
                 firstLine(readError).c_str());
        return false;
    }
    // Never write over what is there: keep it beside the fresh store.
    if (!moveAside(file)) {
        logError("store: %s is unusable (%s) and cannot be moved aside", file.c_str(), firstLine(error).c_str());
        return false;
    }
    logError("store: %s was unusable (%s), moved aside, starting fresh", file.c_str(), firstLine(error).c_str());
    std::string freshError;
    // One retry only: a failure now is reported and nothing more is moved.
    if (!openFile(file, false, freshError, corrupt)) {
        closeHandle();
        logError("store: cannot create %s: %s", file.c_str(), freshError.c_str());
        return false;
    }
    path_ = file;
    return true;
}

// Opens and checks the file. On failure db_ and a statement may stay set, so the caller must run
// closeHandle. corrupt comes back true only when the contents are unusable, which is what lets
// open rename the file.
bool KeyValueStore::openFile(const std::string& file, bool readOnly, std::string& error, bool& corrupt)
{
    corrupt = false;
    // SQLite would drop a -wal beside a file that is not a database: judge the header first.
    if (!hasDatabaseHeader(file)) {
        error = "not a database";
        corrupt = true;
        return false;
    }
    // Only what SQLite itself calls damaged is moved aside; failing to write is not damage.
    const auto failed = [&] {
        // The low byte is the primary result code. corrupt is raised here but not lowered, so a
        // verdict from checkSchema survives.
        const int code = db_ != nullptr ? sqlite3_errcode(db_) & 0xff : SQLITE_OK;
        corrupt = corrupt || code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
        return false;
    };
    // Read-only, a journaled file cannot be read without writing its index beside it;
    // the file alone is read as it stands (the caller checked no journal is pending).
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // A ? or # in a folder name would end the path of a URI, hence the encoding. immutable makes
    // SQLite skip locks and journals.
    const std::string name = readOnly ? "file:" + percentEncoded(file) + "?immutable=1" : file;
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        return failed();
    }
    if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) {
        // SQLite quietly opens a write-protected file for reading only.
        error = "the file is read-only";
        return false;
    }
    // Waits up to 200 ms for another process's lock before giving up with SQLITE_BUSY, which open
    // reports as in use.
    sqlite3_busy_timeout(db_, 200);
    // One process owns the store: its locks are held throughout (faster reads,
    // no shared-memory index), and a second copy of the game cannot write beside it.
    std::string lockMode;
    // Has to be set before the file is first read and before WAL is switched on, or SQLite would
    // already use the shared-memory index.
    if (!pragmaText(db_, "PRAGMA locking_mode=EXCLUSIVE", lockMode, error)) {
        return failed();
    }
    // Read-only checks first: a file we reject must be left byte for byte as it was.
    std::string check;
    if (!pragmaText(db_, "PRAGMA quick_check", check, error)) {
        return failed();
    }
    if (check != "ok") {
        error = "quick_check: " + check;
        corrupt = true;
        return false;
    }
    if (!checkSchema(readOnly, error, corrupt)) {
        return failed();
    }
    if (!readOnly) {
        std::string mode;
        if (!pragmaText(db_, "PRAGMA journal_mode=WAL", mode, error)) {
            return failed();
        }
        if (mode != "wal") {
            error = "journal mode " + mode;
            return false;
        }
        // In WAL mode NORMAL keeps every commit across a crash of the process;
        // checkpoints (flush) sync fully.
        std::string ignored;
        if (!pragmaText(db_, "PRAGMA synchronous=NORMAL", ignored, error)) {
            return failed();
        }
    }
    // Comes after checkSchema, since both statements fail to compile without the kv table.
    if (!prepareStatements(error)) {
        return failed();
    }
    return true;
}

// Accepts a database with no objects by creating the table, or one whose kv table matches. Other
// tables but no kv give no rows below and count as corrupt.
bool KeyValueStore::checkSchema(bool readOnly, std::string& error, bool& corrupt)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM sqlite_master", -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    const int objects = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    if (objects < 0) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    if (objects == 0) {
        if (readOnly) {
            error = "empty and read-only";
            return false;
        }
        if (sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_);
            return false;
        }
        return true;
    }

    // Exactly our three columns: key TEXT primary key, type INTEGER, value.
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(kv)", -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    struct Column {
        const char* name;
        const char* type;
        int primaryKey;
    };
    constexpr Column expected[] = {{"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
    int row = 0;
    bool shapeOk = true;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        const int primaryKey = sqlite3_column_int(statement, 5);
        // row >= 3 is tested first so that expected is not indexed past its end; counting goes on,
        // and a fourth column leaves row at 4.
        if (row >= 3 || name == nullptr || type == nullptr || std::string(name) != expected[row].name ||
            std::string(type) != expected[row].type || primaryKey != expected[row].primaryKey) {
            shapeOk = false;
        }
        ++row;
    }
    sqlite3_finalize(statement);
    if (!shapeOk || row != 3) {
        error = "unexpected table shape";
        corrupt = true;
        return false;
    }
    return true;
}

bool KeyValueStore::prepareStatements(std::string& error)
{
    if (sqlite3_prepare_v3(db_, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void KeyValueStore::closeHandle()
{
    // Statements go before the connection, because sqlite3_close refuses while any is alive.
    // Finalizing null does nothing, so this also serves an open that stopped halfway.
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    select_ = nullptr;
    upsert_ = nullptr;
    if (db_ != nullptr) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

bool KeyValueStore::moveAside(const std::string& file)
{
    const std::string stamp = file + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    std::string target = stamp;
    // Seconds can collide: if the stamped name is taken, -2 is tried, then -3, so an earlier copy
    // is not overwritten.
    for (int n = 2; std::filesystem::exists(target, ec); ++n) {
        target = stamp + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, target, ec);
    if (ec) {
        return false;
    }
    // The side files follow the database's name: changes still in -wal stay with the old copy and
    // do not lie beside the fresh store.
    for (const char* suffix : {"-wal", "-shm"}) {
        if (std::filesystem::exists(file + suffix, ec)) {
            std::filesystem::rename(file + suffix, target + suffix, ec);
        }
    }
    return true;
}

void KeyValueStore::close()
{
    if (db_ == nullptr) {
        return;
    }
    if (groupDepth_ > 0) {
        // Shutting down inside a step: keep what the step wrote.
        groupDepth_ = 0;
        // The depth is zero already, so a flush put off during the group runs inside commitGroup
        // instead of being put off again.
        commitGroup();
    }
    flush();
    closeHandle();
    path_.clear();
}

void KeyValueStore::flush()
{
    if (db_ == nullptr) {
        return;
    }
    if (readOnly_) {
        return;
    }
    if (groupDepth_ > 0) {
        // A checkpoint now would sync the group's half; sync after its commit.
        flushAfterGroup_ = true;
        return;
    }
    // Copies the WAL into the database file and cuts it to zero length, so a later read-only open
    // finds nothing pending.
    if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
        logError("store: flush failed: %s", sqlite3_errmsg(db_));
    }
}

bool KeyValueStore::bindKey(sqlite3_stmt* statement, const std::string& key) const
{
    // SQLite takes the length as an int. A longer key counts as not bound: reads find nothing and
    // writes log an error.
    if (key.size() > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    return sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Yields the number and its type tag, or nothing when the store is closed, the key is absent or
// the value is no number.
std::optional<KeyValueStore::Stored> KeyValueStore::read(const std::string& key) const
{
    if (db_ == nullptr) {
        return std::nullopt;
    }
    const StatementReset reset(select_);
    if (!bindKey(select_, key) || sqlite3_step(select_) != SQLITE_ROW) {
        return std::nullopt;
    }
    Stored stored;
    const int type = sqlite3_column_int(select_, 0);
    if (type >= 0 && type <= 3) {
        stored.type = static_cast<StoreType>(type);
    }
    // Goes by how SQLite holds the value, not by the tag, so getters can convert a key written as
    // another type.
    switch (sqlite3_column_type(select_, 1)) {
    case SQLITE_INTEGER:
        stored.integer = sqlite3_column_int64(select_, 1);
        break;
    case SQLITE_FLOAT:
        stored.isReal = true;
        stored.real = sqlite3_column_double(select_, 1);
        break;
    case SQLITE_NULL:
        // SQLite keeps a NaN as NULL.
        if (stored.type != StoreType::Float && stored.type != StoreType::Double) {
            return std::nullopt;
        }
        stored.isReal = true;
        stored.real = std::numeric_limits<double>::quiet_NaN();
        break;
    default:
        return std::nullopt;
    }
    return stored;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) const
{
    const std::optional<Stored> stored = read(key);
    if (!stored) {
        return defaultValue;
    }
    // 0.5 reads as true here, though getIntegerForKey gives 0 for it; NaN is true as well, being
    // unequal to 0.
    return stored->isReal ? stored->real != 0.0 : stored->integer != 0;
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) const
{
    const std::optional<Stored> stored = read(key);
    if (!stored) {
        return defaultValue;
    }
    return stored->isReal ? truncateToInt(stored->real) : clampToInt(stored->integer);
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) const
{
    const std::optional<Stored> stored = read(key);
    if (!stored) {
        return defaultValue;
    }
    return stored->isReal ? narrowToFloat(stored->real) : static_cast<float>(stored->integer);
}

double KeyValueStore::getDoubleForKey(const std::string& key, double defaultValue) const
{
    const std::optional<Stored> stored = read(key);
    if (!stored) {
        return defaultValue;
    }
    return stored->isReal ? stored->real : static_cast<double>(stored->integer);
}

// Looks only for the row, so a key whose value is text is present here while the getters return
// their defaults.
bool KeyValueStore::hasKey(const std::string& key) const
{
    if (db_ == nullptr) {
        return false;
    }
    const StatementReset reset(select_);
    return bindKey(select_, key) && sqlite3_step(select_) == SQLITE_ROW;
}

std::optional<StoreType> KeyValueStore::typeForKey(const std::string& key) const
{
    const std::optional<Stored> stored = read(key);
    if (!stored) {
        return std::nullopt;
    }
    return stored->type;
}

std::vector<std::string> KeyValueStore::keys() const
{
    std::vector<std::string> keys;
    sqlite3_stmt* statement = nullptr;
    if (db_ == nullptr ||
        sqlite3_prepare_v2(db_, "SELECT key FROM kv ORDER BY key", -1, &statement, nullptr) != SQLITE_OK) {
        return keys;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Taken as bytes with a length, so a zero byte inside a key does not cut it short.
        const char* text = static_cast<const char*>(sqlite3_column_blob(statement, 0));
        keys.emplace_back(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    }
    sqlite3_finalize(statement);
    return keys;
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value)
{
    writeInteger(key, StoreType::Bool, value ? 1 : 0);
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value)
{
    writeInteger(key, StoreType::Integer, value);
}

void KeyValueStore::setFloatForKey(const std::string& key, float value)
{
    // A float widens to double exactly, so it reads back bit for bit.
    writeReal(key, StoreType::Float, static_cast<double>(value));
}

void KeyValueStore::setDoubleForKey(const std::string& key, double value)
{
    writeReal(key, StoreType::Double, value);
}

// Gate for both write helpers. Closed and read-only refusals are logged once each until the next
// open; refusals in a failed group are silent, since commitGroup logs the rollback.
bool KeyValueStore::writable()
{
    if (db_ != nullptr && readOnly_) {
        if (!warnedReadOnly_) {
            warnedReadOnly_ = true;
            logError("store: read-only, values are not kept");
        }
        return false;
    }
    if (db_ != nullptr) {
        // After a failed write the group is lost; its later writes must not land alone.
        return !(groupDepth_ > 0 && groupFailed_);
    }
    if (!warnedClosed_) {
        warnedClosed_ = true;
        logError("store: not open, values are not kept");
    }
    return false;
}

void KeyValueStore::writeInteger(const std::string& key, StoreType type, long long value)
{
    if (!writable()) {
        return;
    }
    const StatementReset reset(upsert_);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(type));
    sqlite3_bind_int64(upsert_, 3, value);
    finishWrite(key);
}

void KeyValueStore::writeReal(const std::string& key, StoreType type, double value)
{
    if (!writable()) {
        return;
    }
    const StatementReset reset(upsert_);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(type));
    sqlite3_bind_double(upsert_, 3, value);
    finishWrite(key);
}

bool KeyValueStore::finishWrite(const std::string& key)
{
    // A failure outside a group loses just this value; inside one it condemns the whole group,
    // because commitGroup then rolls back.
    if (!bindKey(upsert_, key) || sqlite3_step(upsert_) != SQLITE_DONE) {
        logError("store: cannot write %s: %s", key.c_str(), sqlite3_errmsg(db_));
        if (groupDepth_ > 0) {
            groupFailed_ = true;
        }
        return false;
    }
    return true;
}

// Returns a token for endGroup, or 0 when no group began. Nested calls share the outer transaction
// and only raise the depth.
unsigned long long KeyValueStore::beginGroup()
{
    if (db_ == nullptr || readOnly_) {
        return 0;
    }
    if (groupDepth_ == 0) {
        // IMMEDIATE takes the write lock now, so a conflict shows here and not at the group's
        // first write.
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            logError("store: cannot start a transaction: %s", sqlite3_errmsg(db_));
            return 0;
        }
        groupFailed_ = false;
        flushAfterGroup_ = false;
    }
    ++groupDepth_;
    return session_;
}

// A failed inner group spoils the outer one: an inner end with failed true takes the depth from 2
// to 1, and the outer end then rolls back the writes of both.
void KeyValueStore::endGroup(unsigned long long session, bool failed)
{
    // A guard from before a close or reopen has nothing left to end.
    if (session == 0 || session != session_ || db_ == nullptr || groupDepth_ == 0) {
        return;
    }
    if (failed) {
        groupFailed_ = true;
    }
    if (--groupDepth_ == 0) {
        commitGroup();
    }
}

void KeyValueStore::commitGroup()
{
    if (groupFailed_) {
        // After some errors, such as a full disk, SQLite may have rolled back by itself;
        // autocommit is then on again and a second ROLLBACK would fail.
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        logError("store: a group of writes failed and was rolled back");
    } else if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logError("store: commit failed: %s", sqlite3_errmsg(db_));
        // A failed COMMIT can leave the transaction open, which would make the next BEGIN fail.
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    groupFailed_ = false;
    if (flushAfterGroup_) {
        flushAfterGroup_ = false;
        flush();
    }
}

} // namespace engine
