#include "engine/platform/KeyValueStore.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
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
    std::mutex mutex;

    ~Impl() { close(); }

    void close() {
        for (sqlite3_stmt** stmt : {&getStmt, &setStmt, &deleteStmt, &beginStmt, &commitStmt}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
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
            struct stat st;
            if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
                *why = "not a regular file";
                return OpenResult::Bad;
            }
            // Created here with 0600 (not by SQLite under the umask): the store may hold account data.
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) {
                const int err = errno;
                *why = std::strerror(err);
                // A missing directory or a full descriptor table says nothing about the file itself.
                return err == ENOENT || err == ENOTDIR || err == EMFILE || err == ENFILE ? OpenResult::Unavailable
                                                                                         : OpenResult::Bad;
            }
            // Also tightens a store left by an older build; SQLite gives -wal and -shm the same mode.
            ::fchmod(fd, 0600);
            ::close(fd);
        }

        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 2000);  // a second game instance holding the write lock briefly
            if (sqlite3_db_readonly(db, "main") == 1) {
                *why = "opened read-only";
                close();
                return OpenResult::Bad;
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
        // A prepare failure here also catches a database of someone else's making (wrong columns).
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
        if (rc == SQLITE_OK) return OpenResult::Ok;
        *why = std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + " (" + std::to_string(rc) + ")";
        close();
        const int primary = rc & 0xff;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM ? OpenResult::Unavailable
                                                                                             : OpenResult::Bad;
    }

    // discard: the open file was found corrupt while in use, so it goes aside without a second look.
    void open(const std::string& path, bool discard = false) {
        close();
        opened = true;
        needsRecovery = false;
        lastLoggedError = 0;
        std::string why = "corruption found while in use";
        const OpenResult result = discard ? OpenResult::Bad : tryOpen(path, &why);
        if (result == OpenResult::Ok) return;
        if (result == OpenResult::Unavailable) {
            ELOG_ERROR(kTag, "store %s cannot be opened now (%s); keeping values in memory only", path.c_str(),
                       why.c_str());
            openInMemory();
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
        reportError(rc, what);
        return false;
    }

    // Looks the key up; on SQLITE_ROW getStmt sits on the value column until reset.
    int lookUp(const std::string& key) {
        const int rc = sqlite3_bind_text64(getStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        return rc == SQLITE_OK ? sqlite3_step(getStmt) : rc;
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

KeyValueStore::~KeyValueStore() { flush(); }

void KeyValueStore::openAt(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_path = path;
    m_impl->open(m_path);
}

namespace {

// Resets the lookup statement however the reading function returns.
struct ReadScope {
    sqlite3_stmt* stmt;
    ~ReadScope() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

std::string columnText(sqlite3_stmt* stmt) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 0))) : std::string();
}

}  // namespace

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return defaultValue;
    ReadScope scope{d.getStmt};
    const int rc = d.lookUp(key);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) d.reportError(rc, "read");
        return defaultValue;
    }
    switch (sqlite3_column_type(d.getStmt, 0)) {
        case SQLITE_INTEGER: return sqlite3_column_int64(d.getStmt, 0) != 0;
        case SQLITE_FLOAT: return sqlite3_column_double(d.getStmt, 0) != 0.0;
        case SQLITE_TEXT: {
            std::string text = columnText(d.getStmt);
            text = trimmed(text.data(), text.size());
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
    ReadScope scope{d.getStmt};
    const int rc = d.lookUp(key);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) d.reportError(rc, "read");
        return defaultValue;
    }
    switch (sqlite3_column_type(d.getStmt, 0)) {
        case SQLITE_INTEGER: return clampToInt(sqlite3_column_int64(d.getStmt, 0));
        case SQLITE_FLOAT: return clampToInt(sqlite3_column_double(d.getStmt, 0), defaultValue);
        case SQLITE_TEXT: {
            const std::string raw = columnText(d.getStmt);
            const std::string text = trimmed(raw.data(), raw.size());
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
    ReadScope scope{d.getStmt};
    const int rc = d.lookUp(key);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) d.reportError(rc, "read");
        return defaultValue;
    }
    switch (sqlite3_column_type(d.getStmt, 0)) {
        case SQLITE_INTEGER: return static_cast<float>(sqlite3_column_int64(d.getStmt, 0));
        case SQLITE_FLOAT: return static_cast<float>(sqlite3_column_double(d.getStmt, 0));
        case SQLITE_TEXT: {
            const std::string raw = columnText(d.getStmt);
            double number = 0;
            if (parseDouble(trimmed(raw.data(), raw.size()), &number)) return static_cast<float>(number);
            return defaultValue;
        }
        default: return defaultValue;
    }
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return defaultValue;
    ReadScope scope{d.getStmt};
    const int rc = d.lookUp(key);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) d.reportError(rc, "read");
        return defaultValue;
    }
    switch (sqlite3_column_type(d.getStmt, 0)) {
        case SQLITE_NULL: return defaultValue;
        case SQLITE_FLOAT: {
            // The shortest text that reads back as the same float ("0.1", not SQLite's "0.100000001490116").
            char buffer[32];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer,
                                              static_cast<float>(sqlite3_column_double(d.getStmt, 0)));
            return std::string(buffer, result.ptr);
        }
        default: return columnText(d.getStmt);  // text (embedded NULs kept), integers in decimal, blob bytes
    }
}

void KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(d.setStmt, 2, value ? 1 : 0);
    d.runWrite(d.setStmt, "write");
}

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(d.setStmt, 2, value);
    d.runWrite(d.setStmt, "write");
}

void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    // SQLite stores a NaN REAL as NULL; as text it still reads back as NaN.
    if (std::isnan(value)) sqlite3_bind_text(d.setStmt, 2, "nan", 3, SQLITE_STATIC);
    else sqlite3_bind_double(d.setStmt, 2, static_cast<double>(value));
    d.runWrite(d.setStmt, "write");
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.setStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_text64(d.setStmt, 2, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    d.runWrite(d.setStmt, "write");
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return false;
    ReadScope scope{d.getStmt};
    const int rc = d.lookUp(key);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) d.reportError(rc, "read");
    return rc == SQLITE_ROW;
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.ready(m_path)) return;
    sqlite3_bind_text64(d.deleteStmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    d.runWrite(d.deleteStmt, "delete");
}

void KeyValueStore::flush() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.db || sqlite3_get_autocommit(d.db)) return;  // nothing pending
    const int rc = sqlite3_step(d.commitStmt);
    sqlite3_reset(d.commitStmt);
    if (rc == SQLITE_DONE) {
        d.lastLoggedError = 0;
        return;
    }
    d.reportError(rc, "flush");
    // A commit that failed for good (disk full, I/O error) can leave the transaction open; roll it back
    // so later writes start clean instead of piling onto a transaction that can never commit. A busy
    // database is the exception: the same commit can succeed on the next flush.
    if ((rc & 0xff) != SQLITE_BUSY && !sqlite3_get_autocommit(d.db)) d.exec("ROLLBACK");
}

}  // namespace engine
