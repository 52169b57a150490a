#include "engine/platform/KeyValueStore.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <map>
#include <optional>
#include <unordered_map>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

const char* const kTag = "store";
const char* const kFileName = "UserDefault.sqlite";

std::mutex g_instanceMutex;
KeyValueStore* g_instance = nullptr;

// Values keep their SQLite type (INTEGER, REAL, TEXT) so a read in another type can convert.
const char* const kSchema = "CREATE TABLE IF NOT EXISTS data(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string trimmed(const char* text, size_t size) {
    size_t begin = 0;
    while (begin < size && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (size > begin && std::isspace(static_cast<unsigned char>(text[size - 1]))) --size;
    return std::string(text + begin, size - begin);
}

// Whole-text number parses: "12" and " 12 " convert, "12abc" and "" do not. from_chars, unlike
// strtod, ignores the C locale, so a game running under a comma-decimal locale reads the same values.
const char* skipPlus(const std::string& text) {
    return text.size() > 1 && text[0] == '+' && text[1] != '-' ? text.data() + 1 : text.data();
}

bool parseInteger(const std::string& text, long long* out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(skipPlus(text), end, *out);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

bool parseDouble(const std::string& text, double* out) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(skipPlus(text), end, *out);
    return result.ec == std::errc() && result.ptr == end && !text.empty();
}

int clampToInt(double value, int fallback) {
    if (std::isnan(value)) return fallback;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

int clampToInt(long long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string asideName(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    struct stat st;
    for (int n = 1; ::lstat(name.c_str(), &st) == 0; ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

// A change made since the last commit, kept so it survives a commit the file refuses.
struct Pending {
    enum class Kind { Int, Float, Text } kind = Kind::Int;
    long long integer = 0;
    double real = 0;
    std::string text;
};

// What a key holds in the file: its SQLite type (SQLITE_NULL with `present` false when the key is
// absent) and its value; text and blobs keep their bytes.
struct Value {
    bool present = false;
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    std::string text;
};

// Values longer than this are read from the file each time rather than kept in memory.
constexpr size_t kLargestKept = 4096;

// A pause in flushing this long or longer makes the next flush move the WAL into the main file.
constexpr auto kQuietPeriod = std::chrono::seconds(2);

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* getStmt = nullptr;
    sqlite3_stmt* setStmt = nullptr;
    sqlite3_stmt* deleteStmt = nullptr;
    sqlite3_stmt* beginStmt = nullptr;
    sqlite3_stmt* commitStmt = nullptr;
    bool opened = false;         // an open was attempted; db may still be null after total failure
    bool needsRecovery = false;  // a statement reported corruption: set the file aside on next use
    int lastLoggedError = 0;     // repeats of one failure (a full disk) log once until a flush succeeds
    // The file cannot be written (full disk, read-only, I/O errors, not a regular file): db is an
    // in-memory copy that every flush tries to write back to the untouched file.
    bool inMemory = false;
    std::string path;  // the store file
    std::map<std::string, std::optional<Pending>> pending;  // null: deleted
    std::chrono::steady_clock::time_point lastFlush = std::chrono::steady_clock::now();
    // What the connection holds for each key read or written since the store was opened: the game
    // reads settings (the sound switches) many times a frame, and a read of the file takes its locks.
    std::unordered_map<std::string, Value> kept;
    Value uncached;  // the last value too large to keep
    std::mutex mutex;

    ~Impl() { close(); }

    void close() {
        finalizeStatements();
        // An open transaction is rolled back by the close: callers flush first when they mean to keep it.
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    void reportError(int rc, const char* what) {
        if (isCorruption(rc)) needsRecovery = true;
        if (rc == lastLoggedError) return;
        lastLoggedError = rc;
        ELOG_ERROR(kTag, "%s failed: %s (%d)", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
    }

    // Runs every row of sql, keeping the first column of the first row; the result code at the end.
    int exec(const char* sql, std::string* firstValue = nullptr) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            bool first = true;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                if (firstValue && first) {
                    const unsigned char* text = sqlite3_column_text(stmt, 0);
                    if (text) *firstValue = reinterpret_cast<const char*>(text);
                }
                first = false;
            }
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    enum class OpenResult { Ok, Bad, Unavailable };

    // Opens and checks the file. Bad means the file itself is unusable; Unavailable is a passing state
    // (another process holds a lock, no memory) in which the file must be left alone.
    OpenResult tryOpen(const std::string& path, std::string* why) {
        const bool inMemory = path == ":memory:";
        if (!inMemory) {
            // Never through a symbolic link (its target is someone else's file), never onto a
            // directory or device: such a path is left as it is.
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
                *why = S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file";
                return OpenResult::Unavailable;
            }
            // Created here with 0600 (not by SQLite under the umask): the store may hold account data.
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                // A read-only file or directory, a full disk or a missing directory: nothing is
                // wrong with the values in the file.
                *why = std::strerror(errno);
                return OpenResult::Unavailable;
            }
            // Also tightens a store left by an older build; SQLite gives -wal and -shm the same mode,
            // so those left by a read of the file while it was read-only are made writable too.
            ::fchmod(fd, 0600);
            ::close(fd);
            for (const char* suffix : {"-wal", "-shm"}) {
                const std::string side = path + suffix;
                if (::lstat(side.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(side.c_str(), 0600);
            }
        }

        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 2000);  // a second game instance holding the write lock briefly
            if (sqlite3_db_readonly(db, "main") == 1) {
                *why = "opened read-only";
                close();
                return OpenResult::Unavailable;
            }
        }
        // WAL with synchronous=NORMAL: a commit is in the kernel before flush() returns, so it survives
        // the process being killed; only a power cut or OS crash can lose the newest commits (the file
        // itself stays consistent). synchronous=FULL would close that gap with an fsync per flush: about
        // 3x the cost of a set+flush on a fast disk, milliseconds on slow storage, too much for saving
        // progress during play.
        std::string mode;
        if (rc == SQLITE_OK) rc = exec("PRAGMA journal_mode=WAL", &mode);
        // Without WAL (a filesystem lacking shared memory) a rollback journal needs FULL to be safe.
        if (rc == SQLITE_OK) rc = exec(mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
        std::string check;
        if (rc == SQLITE_OK) rc = exec("PRAGMA quick_check", &check);
        if (rc == SQLITE_OK && check != "ok") {
            *why = "integrity check: " + check;
            close();
            return OpenResult::Bad;
        }
        if (rc == SQLITE_OK) rc = exec(kSchema);
        if (rc == SQLITE_OK) rc = prepareStatements();
        if (rc == SQLITE_OK) return OpenResult::Ok;
        *why = std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
        close();
        // Only what SQLite itself calls damaged is set aside; anything else (I/O errors, a full
        // disk, a lock, a database of someone else's making) leaves the file as it is.
        return isCorruption(rc) ? OpenResult::Bad : OpenResult::Unavailable;
    }

    int prepareStatements() {
        int rc = SQLITE_OK;
        const struct {
            sqlite3_stmt** stmt;
            const char* sql;
        } statements[] = {
            {&getStmt, "SELECT value FROM data WHERE key = ?1"},
            {&setStmt, "INSERT OR REPLACE INTO data(key, value) VALUES(?1, ?2)"},
            {&deleteStmt, "DELETE FROM data WHERE key = ?1"},
            {&beginStmt, "BEGIN IMMEDIATE"},
            {&commitStmt, "COMMIT"},
        };
        for (const auto& s : statements) {
            if (rc == SQLITE_OK) rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
        }
        return rc;
    }

    void finalizeStatements() {
        for (sqlite3_stmt** stmt : {&getStmt, &setStmt, &deleteStmt, &beginStmt, &commitStmt}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
    }

    // discard: the open file was found corrupt while in use, so it goes aside without a second look.
    void open(const std::string& path, bool discard = false) {
        close();
        this->path = path;
        opened = true;
        needsRecovery = false;
        inMemory = false;
        pending.clear();
        kept.clear();
        lastLoggedError = 0;
        std::string why = "corruption found while in use";
        const OpenResult result = discard ? OpenResult::Bad : tryOpen(path, &why);
        if (result == OpenResult::Ok) return;
        if (result == OpenResult::Unavailable) {
            ELOG_ERROR(kTag, "store %s cannot be written now (%s); keeping its values in memory and writing them "
                       "back once it can", path.c_str(), why.c_str());
            copyFileToMemory();
            return;
        }

        // The file is unusable: keep it for inspection under another name and start empty, so one bad
        // file costs the saved values but never the game.
        const std::string aside = asideName(path);
        struct stat st;
        const bool present = ::lstat(path.c_str(), &st) == 0;
        if (present && ::rename(path.c_str(), aside.c_str()) != 0) {
            ELOG_ERROR(kTag, "store %s is unusable (%s) and cannot be moved aside: %s; keeping values in memory only",
                       path.c_str(), why.c_str(), std::strerror(errno));
            openInMemory();
            return;
        }
        // The old file's WAL would otherwise be replayed into the new, empty database.
        ::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
        ::unlink((path + "-shm").c_str());
        std::string whyAgain;
        if (tryOpen(path, &whyAgain) == OpenResult::Ok) {
            ELOG_ERROR(kTag, "store %s is unusable (%s); moved to %s, starting empty", path.c_str(), why.c_str(),
                       aside.c_str());
            return;
        }
        ELOG_ERROR(kTag, "store %s is unusable (%s), moved to %s, and a new one cannot be made (%s); keeping values in "
                   "memory only", path.c_str(), why.c_str(), aside.c_str(), whyAgain.c_str());
        openInMemory();
    }

    void openInMemory() {
        std::string ignored;
        if (tryOpen(":memory:", &ignored) != OpenResult::Ok) close();
    }

    // Carries on in memory from what the file holds (read without writing, when it can be read at
    // all) plus the changes not yet committed to it. The file itself is not touched.
    void copyFileToMemory() {
        kept.clear();  // the copy may hold less than the file did (one that could not be read)
        close();
        openInMemory();
        if (!db) return;
        inMemory = true;
        sqlite3* source = nullptr;
        if (sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
            finalizeStatements();
            if (sqlite3_backup* copy = sqlite3_backup_init(db, "main", source, "main")) {
                sqlite3_backup_step(copy, -1);
                sqlite3_backup_finish(copy);
            }
            // A file that could not be read leaves an empty copy: the schema again, to be sure. A
            // database of another program's making is not copied at all.
            exec(kSchema);
            if (prepareStatements() != SQLITE_OK) {
                close();
                openInMemory();
            }
        }
        sqlite3_close_v2(source);
        for (const auto& [key, value] : pending) applyPending(key, value);
        pending.clear();
    }

    void applyPending(const std::string& key, const std::optional<Pending>& value) {
        sqlite3_stmt* stmt = value ? setStmt : deleteStmt;
        if (!stmt) return;
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (value) {
            switch (value->kind) {
                case Pending::Kind::Int: sqlite3_bind_int64(stmt, 2, value->integer); break;
                case Pending::Kind::Float: sqlite3_bind_double(stmt, 2, value->real); break;
                case Pending::Kind::Text:
                    sqlite3_bind_text64(stmt, 2, value->text.data(), value->text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
                    break;
            }
        }
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }

    // A write or commit failed. Corruption sets the file aside on next use; a passing lock keeps
    // the transaction for the next flush; anything else (a full disk, I/O errors, a file made
    // read-only) drops the transaction the file refused and goes on in memory.
    void writeFailed(int rc, const char* what) {
        const int primary = rc & 0xff;
        if (inMemory || isCorruption(rc) || primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            reportError(rc, what);
            return;
        }
        if (db && !sqlite3_get_autocommit(db)) exec("ROLLBACK");
        ELOG_ERROR(kTag, "store %s cannot be written now (%s failed: %s); keeping its values in memory and writing "
                   "them back once it can", path.c_str(), what, sqlite3_errstr(rc));
        copyFileToMemory();
    }

    // In memory: tries to put everything back into the file. True once the file holds it again.
    bool writeBack() {
        sqlite3* memory = db;
        finalizeStatements();
        db = nullptr;
        std::string why;
        bool written = false;
        if (tryOpen(path, &why) == OpenResult::Ok) {
            if (sqlite3_backup* copy = sqlite3_backup_init(db, "main", memory, "main")) {
                written = sqlite3_backup_step(copy, -1) == SQLITE_DONE;
                written = sqlite3_backup_finish(copy) == SQLITE_OK && written;
            }
        }
        if (written) {
            sqlite3_close_v2(memory);
            inMemory = false;
            ELOG_INFO(kTag, "store %s can be written again; its values are back in the file", path.c_str());
            return true;
        }
        close();
        db = memory;
        prepareStatements();
        return false;
    }

    // Moves the WAL's pages into the main file, so the file alone holds every value.
    void checkpoint() {
        if (db && !inMemory) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

    // Lazy first open, and a fresh file after corruption found at run time. False: nothing to work on.
    bool ready(std::string& path) {
        if (!opened) {
            if (path.empty()) path = FileUtils::getInstance()->getWritablePath() + kFileName;
            open(path);
        } else if (needsRecovery) {
            open(path, true);
        }
        return db != nullptr;
    }

    // Runs a write statement whose parameters are bound, inside the transaction that flush() commits.
    // The statement always ends reset and unbound (the bindings point into the caller's strings).
    bool runWrite(sqlite3_stmt* stmt, const char* what) {
        int rc = SQLITE_OK;
        if (sqlite3_get_autocommit(db)) {
            rc = sqlite3_step(beginStmt);
            sqlite3_reset(beginStmt);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // Success here proves nothing about the disk (the change may sit in the cache), so only a
        // committed flush re-arms the error log.
        if (rc == SQLITE_OK) return true;
        writeFailed(rc, what);
        return false;
    }

    void remember(const std::string& key, std::optional<Pending> value) {
        if (!inMemory) pending[key] = std::move(value);
    }

    // The key's value, from memory or the file; null when the file could not be read.
    const Value* read(const std::string& key) {
        const auto found = kept.find(key);
        if (found != kept.end()) return &found->second;
        int rc = sqlite3_bind_text64(getStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = sqlite3_step(getStmt);
        Value value;
        if (rc == SQLITE_ROW) {
            value.present = true;
            value.type = sqlite3_column_type(getStmt, 0);
            switch (value.type) {
                case SQLITE_INTEGER: value.integer = sqlite3_column_int64(getStmt, 0); break;
                case SQLITE_FLOAT: value.real = sqlite3_column_double(getStmt, 0); break;
                case SQLITE_NULL: break;
                default: {  // text (embedded NULs kept) and blob bytes
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(getStmt, 0));
                    if (text) value.text.assign(text, static_cast<size_t>(sqlite3_column_bytes(getStmt, 0)));
                }
            }
        }
        sqlite3_reset(getStmt);
        sqlite3_clear_bindings(getStmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            reportError(rc, "read");
            return nullptr;
        }
        if (value.text.size() > kLargestKept) {
            uncached = std::move(value);
            return &uncached;
        }
        return &(kept[key] = std::move(value));
    }

    // After a write: what the file now holds for the key, or, when the write failed, nothing kept.
    void wrote(const std::string& key, bool ok, Value value) {
        if (ok && value.text.size() <= kLargestKept) kept[key] = std::move(value);
        else kept.erase(key);
    }
};

KeyValueStore* KeyValueStore::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new KeyValueStore();
    return g_instance;
}

void KeyValueStore::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

KeyValueStore::KeyValueStore() : m_impl(new Impl()) {}

// Closing the last connection also checkpoints: the main file alone then holds every value.
KeyValueStore::~KeyValueStore() { flush(); }

void KeyValueStore::openAt(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_path = path;
    m_impl->open(m_path);
}

namespace {

Value integerValue(long long integer) {
    Value v;
    v.present = true;
    v.type = SQLITE_INTEGER;
    v.integer = integer;
    return v;
}

Value textValue(const std::string& text) {
    Value v;
    v.present = true;
    v.type = SQLITE_TEXT;
    v.text = text;
    return v;
}

}  // namespace

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return defaultValue;
    const Value* v = d.read(key);
    if (!v) return defaultValue;
    switch (v->type) {
        case SQLITE_INTEGER: return v->integer != 0;
        case SQLITE_FLOAT: return v->real != 0.0;
        case SQLITE_TEXT: {
            std::string text = trimmed(v->text.data(), v->text.size());
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (text == "true" || text == "yes") return true;
            if (text == "false" || text == "no") return false;
            double number = 0;
            if (parseDouble(text, &number) && !std::isnan(number)) return number != 0.0;
            return defaultValue;
        }
        default: return defaultValue;
    }
}

int KeyValueStore::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return defaultValue;
    const Value* v = d.read(key);
    if (!v) return defaultValue;
    switch (v->type) {
        case SQLITE_INTEGER: return clampToInt(v->integer);
        case SQLITE_FLOAT: return clampToInt(v->real, defaultValue);
        case SQLITE_TEXT: {
            const std::string text = trimmed(v->text.data(), v->text.size());
            long long integer = 0;
            if (parseInteger(text, &integer)) return clampToInt(integer);
            double number = 0;
            if (parseDouble(text, &number)) return clampToInt(number, defaultValue);
            return defaultValue;
        }
        default: return defaultValue;
    }
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return defaultValue;
    const Value* v = d.read(key);
    if (!v) return defaultValue;
    switch (v->type) {
        case SQLITE_INTEGER: return static_cast<float>(v->integer);
        case SQLITE_FLOAT: return static_cast<float>(v->real);
        case SQLITE_TEXT: {
            double number = 0;
            if (parseDouble(trimmed(v->text.data(), v->text.size()), &number)) return static_cast<float>(number);
            return defaultValue;
        }
        default: return defaultValue;
    }
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return defaultValue;
    const Value* v = d.read(key);
    if (!v || !v->present) return defaultValue;
    switch (v->type) {
        case SQLITE_NULL: return defaultValue;
        case SQLITE_INTEGER: return std::to_string(v->integer);
        case SQLITE_FLOAT: {
            // The shortest text that reads back as the same float ("0.1", not SQLite's "0.100000001490116").
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v->real));
            return std::string(buffer, result.ptr);
        }
        default: return v->text;  // text (embedded NULs kept), blob bytes
    }
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(d.setStmt, 2, value ? 1 : 0);
    d.remember(key, Pending{Pending::Kind::Int, value ? 1 : 0, 0, {}});
    d.wrote(key, d.runWrite(d.setStmt, "write"), integerValue(value ? 1 : 0));
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(d.setStmt, 2, value);
    d.remember(key, Pending{Pending::Kind::Int, value, 0, {}});
    d.wrote(key, d.runWrite(d.setStmt, "write"), integerValue(value));
}

void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    Value stored;
    // SQLite stores a NaN REAL as NULL; as text it still reads back as NaN.
    if (std::isnan(value)) {
        sqlite3_bind_text(d.setStmt, 2, "nan", 3, SQLITE_STATIC);
        d.remember(key, Pending{Pending::Kind::Text, 0, 0, "nan"});
        stored = textValue("nan");
    } else {
        sqlite3_bind_double(d.setStmt, 2, static_cast<double>(value));
        d.remember(key, Pending{Pending::Kind::Float, 0, static_cast<double>(value), {}});
        stored.present = true;
        stored.type = SQLITE_FLOAT;
        stored.real = static_cast<double>(value);
    }
    d.wrote(key, d.runWrite(d.setStmt, "write"), std::move(stored));
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(d.setStmt, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    d.remember(key, Pending{Pending::Kind::Text, 0, 0, value});
    d.wrote(key, d.runWrite(d.setStmt, "write"), textValue(value));
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return false;
    const Value* v = d.read(key);
    return v && v->present;
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.deleteStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    d.remember(key, std::nullopt);
    d.wrote(key, d.runWrite(d.deleteStmt, "delete"), Value());
}

void KeyValueStore::flush() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.db) return;
    const auto now = std::chrono::steady_clock::now();
    const bool afterQuiet = now - d.lastFlush >= kQuietPeriod;
    d.lastFlush = now;
    if (!sqlite3_get_autocommit(d.db)) {
        const int rc = sqlite3_step(d.commitStmt);
        sqlite3_reset(d.commitStmt);
        if (rc != SQLITE_DONE) {
            d.writeFailed(rc, "flush");
            return;
        }
        d.pending.clear();
        if (!d.inMemory) d.lastLoggedError = 0;
    }
    if (d.inMemory) {
        if (!d.path.empty() && d.path != ":memory:") d.writeBack();
        return;
    }
    if (afterQuiet) d.checkpoint();
}

}  // namespace engine
