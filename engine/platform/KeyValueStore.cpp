#include "engine/platform/KeyValueStore.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>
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

// What a key holds: its SQLite type (SQLITE_NULL with `present` false when the key is absent or,
// in a batch, deleted) and its value; text and blobs keep their bytes.
struct Value {
    bool present = false;
    int type = SQLITE_NULL;
    long long integer = 0;
    double real = 0;
    std::string text;
};

// The changes of one flush, by key; an absent value deletes the key.
using Batch = std::map<std::string, Value>;
using Values = std::unordered_map<std::string, Value>;

// A pause in committing this long or longer makes the next commit move the WAL into the main file.
constexpr auto kQuietPeriod = std::chrono::seconds(2);

// The store file, as the store thread sees it: the only code that touches SQLite.
class StoreWriter {
public:
    ~StoreWriter() { close(); }

    // Opens (or reopens) the store at path, setting a damaged file aside, and reads every value.
    void openAndLoad(const std::string& storePath, Values* values) {
        open(storePath);
        if (!load(values) && needsRecovery) {
            open(path, true);
            load(values);
        }
    }

    // Commits one batch. True when the file was replaced by an empty one after damage found in
    // use: the next batch must then hold every value.
    bool commit(Batch batch) {
        if (!db) return false;
        const auto now = std::chrono::steady_clock::now();
        const bool afterQuiet = now - lastCommit >= kQuietPeriod;
        lastCommit = now;
        // A batch a passing lock refused rides along under the newer values.
        batch.merge(unwritten);
        unwritten.clear();
        if (!batch.empty()) {
            int rc = step(beginStmt);
            for (auto it = batch.begin(); rc == SQLITE_OK && it != batch.end(); ++it) rc = apply(it->first, it->second);
            if (rc == SQLITE_OK) rc = step(commitStmt);
            if (rc != SQLITE_OK) {
                if (!sqlite3_get_autocommit(db)) exec("ROLLBACK");
                return writeFailed(rc, std::move(batch));
            }
            if (!inMemory) lastLoggedError = 0;
        }
        if (inMemory) {
            if (!path.empty() && path != ":memory:") writeBack();
            return false;
        }
        if (afterQuiet) checkpoint();
        return false;
    }

    void close() {
        finalizeStatements();
        // Closing the last connection also checkpoints: the main file alone then holds every value.
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

private:
    sqlite3* db = nullptr;
    sqlite3_stmt* setStmt = nullptr;
    sqlite3_stmt* deleteStmt = nullptr;
    sqlite3_stmt* beginStmt = nullptr;
    sqlite3_stmt* commitStmt = nullptr;
    bool needsRecovery = false;  // a statement reported corruption: the file goes aside
    int lastLoggedError = 0;     // repeats of one failure (a full disk) log once until a commit succeeds
    // The file cannot be written (full disk, read-only, I/O errors, not a regular file): db is an
    // in-memory copy that every commit tries to write back to the untouched file.
    bool inMemory = false;
    std::string path;  // the store file
    Batch unwritten;   // refused by a passing lock, tried again with the next batch
    std::chrono::steady_clock::time_point lastCommit = std::chrono::steady_clock::now();

    void reportError(int rc, const char* what) {
        if (isCorruption(rc)) needsRecovery = true;
        if (rc == lastLoggedError) return;
        lastLoggedError = rc;
        ELOG_ERROR(kTag, "%s failed: %s (%d)", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
    }

    static int step(sqlite3_stmt* stmt) {
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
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
    OpenResult tryOpen(const std::string& file, std::string* why) {
        const bool memory = file == ":memory:";
        if (!memory) {
            // Never through a symbolic link (its target is someone else's file), never onto a
            // directory or device: such a path is left as it is.
            struct stat st;
            if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
                *why = S_ISLNK(st.st_mode) ? "a symbolic link" : "not a regular file";
                return OpenResult::Unavailable;
            }
            // Created here with 0600 (not by SQLite under the umask): the store may hold account data.
            const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
                const std::string side = file + suffix;
                if (::lstat(side.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(side.c_str(), 0600);
            }
        }

        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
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
        // WAL with synchronous=NORMAL: a commit is in the kernel once it returns, so it survives the
        // process being killed; only a power cut or OS crash can lose the newest commits (the file
        // itself stays consistent). synchronous=FULL would close that gap with an fsync per commit.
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
        for (sqlite3_stmt** stmt : {&setStmt, &deleteStmt, &beginStmt, &commitStmt}) {
            sqlite3_finalize(*stmt);
            *stmt = nullptr;
        }
    }

    // discard: the open file was found corrupt while in use, so it goes aside without a second look.
    void open(const std::string& storePath, bool discard = false) {
        close();
        path = storePath;
        needsRecovery = false;
        inMemory = false;
        unwritten.clear();
        lastLoggedError = 0;
        std::string why = "corruption found while in use";
        const OpenResult result = discard ? OpenResult::Bad : tryOpen(path, &why);
        if (result == OpenResult::Ok) return;
        if (result == OpenResult::Unavailable) {
            ELOG_ERROR(kTag, "store %s cannot be written now (%s); keeping its values in memory and writing them "
                       "back once it can", path.c_str(), why.c_str());
            copyFileToMemory({});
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
    // all) plus the changes the file refused. The file itself is not touched.
    void copyFileToMemory(const Batch& refused) {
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
        if (!db) return;
        for (const auto& [key, value] : refused) apply(key, value);
    }

    int apply(const std::string& key, const Value& value) {
        sqlite3_stmt* stmt = value.present ? setStmt : deleteStmt;
        if (!stmt) return SQLITE_MISUSE;
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (value.present) {
            switch (value.type) {
                case SQLITE_INTEGER: sqlite3_bind_int64(stmt, 2, value.integer); break;
                case SQLITE_FLOAT: sqlite3_bind_double(stmt, 2, value.real); break;
                case SQLITE_TEXT:
                    sqlite3_bind_text64(stmt, 2, value.text.data(), value.text.size(), SQLITE_STATIC, SQLITE_UTF8);
                    break;
                case SQLITE_BLOB: sqlite3_bind_blob64(stmt, 2, value.text.data(), value.text.size(), SQLITE_STATIC); break;
                default: sqlite3_bind_null(stmt, 2);
            }
        }
        return step(stmt);
    }

    // A commit failed. Corruption sets the file aside at once; a passing lock keeps the batch for
    // the next commit; anything else (a full disk, I/O errors, a file made read-only) goes on in
    // memory with the batch the file refused. True when the file was replaced by an empty one.
    bool writeFailed(int rc, Batch batch) {
        const int primary = rc & 0xff;
        if (inMemory || primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
            reportError(rc, "flush");
            if (!inMemory) unwritten = std::move(batch);
            return false;
        }
        if (isCorruption(rc)) {
            reportError(rc, "flush");
            open(path, true);
            return true;
        }
        ELOG_ERROR(kTag, "store %s cannot be written now (flush failed: %s); keeping its values in memory and writing "
                   "them back once it can", path.c_str(), sqlite3_errstr(rc));
        copyFileToMemory(batch);
        return false;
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

    // Reads every key and value. False when the file could not be read (values then holds none).
    bool load(Values* values) {
        values->clear();
        if (!db) return true;
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM data", -1, &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Value value;
            value.present = true;
            value.type = sqlite3_column_type(stmt, 1);
            switch (value.type) {
                case SQLITE_INTEGER: value.integer = sqlite3_column_int64(stmt, 1); break;
                case SQLITE_FLOAT: value.real = sqlite3_column_double(stmt, 1); break;
                case SQLITE_NULL: break;
                default: {  // text (embedded NULs kept) and blob bytes
                    const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, 1));
                    if (bytes) value.text.assign(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
                }
            }
            const char* key = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
            (*values)[std::string(key ? key : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)))] = std::move(value);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE) return true;
        reportError(rc, "read");
        values->clear();
        return false;
    }
};

// Every value lives in memory, read at open, so reads and set* never wait for the disk; flush()
// hands the changes to the store thread, which alone owns the SQLite connection and commits them.
struct KeyValueStore::Impl {
    // Work for the store thread: open a file and read its values, or commit a batch.
    struct Job {
        bool open = false;
        std::string path;
        Batch batch;
    };

    std::mutex mutex;  // guards everything below but the writer
    std::condition_variable wake;      // the store thread: a job is queued, or it is to stop
    std::condition_variable finished;  // callers: a job is done
    // A flush while the last batch still waits for the store thread joins that batch, so the
    // queue stays short however often the game flushes.
    std::deque<Job> jobs;
    unsigned long long queuedJobs = 0, doneJobs = 0;
    bool stopping = false;
    std::thread thread;  // started with the first job

    bool opened = false;   // an open was asked for
    bool opening = false;  // ... and the values are not read yet
    bool rewriteAll = false;  // the file was replaced after damage: the next flush writes every value
    Values values;
    Batch changes;  // since the last flush

    StoreWriter writer;  // the store thread's only

    ~Impl() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) break;  // stopping, and every job is done
            Job job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            if (job.open) {
                Values loaded;
                writer.openAndLoad(job.path, &loaded);
                lock.lock();
                values = std::move(loaded);
                opening = false;
                rewriteAll = false;  // a damaged file before this one is nothing to this one
            } else {
                const bool replaced = writer.commit(std::move(job.batch));
                job.batch.clear();
                lock.lock();
                rewriteAll = rewriteAll || replaced;
            }
            ++doneJobs;
            finished.notify_all();
        }
        lock.unlock();
        writer.close();
    }

    // Queues a job for the store thread; the number to wait for.
    unsigned long long post(Job job) {
        if (!thread.joinable()) thread = std::thread([this] { run(); });
        jobs.push_back(std::move(job));
        wake.notify_one();
        return ++queuedJobs;
    }

    void waitFor(std::unique_lock<std::mutex>& lock, unsigned long long job) {
        finished.wait(lock, [&] { return doneJobs >= job; });
    }

    // Reopens at path once every flush before has reached the old file; the unflushed changes go.
    void open(std::unique_lock<std::mutex>& lock, const std::string& path) {
        opened = opening = true;
        changes.clear();
        Job job;
        job.open = true;
        job.path = path;
        waitFor(lock, post(std::move(job)));
    }

    // Lazy first open; waits for an open another thread asked for.
    void ready(std::unique_lock<std::mutex>& lock, std::string& path) {
        if (!opened) {
            if (path.empty()) path = FileUtils::getInstance()->getWritablePath() + kFileName;
            open(lock, path);
        }
        finished.wait(lock, [this] { return !opening; });
    }

    const Value* read(const std::string& key) const {
        const auto found = values.find(key);
        return found == values.end() ? nullptr : &found->second;
    }

    void write(const std::string& key, Value value) {
        changes[key] = value;
        if (value.present) values[key] = std::move(value);
        else values.erase(key);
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

// The last flush is committed before the store thread stops, and the close checkpoints.
KeyValueStore::~KeyValueStore() {
    flush();
    waitForWrites();
    bool replaced = false;
    {
        std::lock_guard<std::mutex> lock(m_impl->mutex);
        replaced = m_impl->rewriteAll;
    }
    if (replaced) flush();  // the file was replaced after damage: it gets every value
}

void KeyValueStore::openAt(const std::string& path) {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->finished.wait(lock, [this] { return !m_impl->opening; });
    m_path = path;
    m_impl->open(lock, m_path);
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
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    d.ready(lock, m_path);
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
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    d.ready(lock, m_path);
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
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    d.ready(lock, m_path);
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
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    d.ready(lock, m_path);
    const Value* v = d.read(key);
    if (!v) return defaultValue;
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

void KeyValueStore::setBoolForKey(const std::string& key, bool value) { setIntegerForKey(key, value ? 1 : 0); }

void KeyValueStore::setIntegerForKey(const std::string& key, int value) {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->ready(lock, m_path);
    m_impl->write(key, integerValue(value));
}

void KeyValueStore::setFloatForKey(const std::string& key, float value) {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->ready(lock, m_path);
    // SQLite stores a NaN REAL as NULL; as text it still reads back as NaN.
    if (std::isnan(value)) {
        m_impl->write(key, textValue("nan"));
        return;
    }
    Value stored;
    stored.present = true;
    stored.type = SQLITE_FLOAT;
    stored.real = static_cast<double>(value);
    m_impl->write(key, std::move(stored));
}

void KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->ready(lock, m_path);
    m_impl->write(key, textValue(value));
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->ready(lock, m_path);
    return m_impl->read(key) != nullptr;
}

void KeyValueStore::deleteValueForKey(const std::string& key) {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->ready(lock, m_path);
    m_impl->write(key, Value());
}

void KeyValueStore::flush() {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    Impl& d = *m_impl;
    if (!d.opened) return;
    if (d.rewriteAll) {
        d.rewriteAll = false;
        d.changes.clear();
        for (const auto& [key, value] : d.values) d.changes.emplace(key, value);
    }
    if (!d.jobs.empty() && !d.jobs.back().open) {
        for (auto& [key, value] : d.changes) d.jobs.back().batch[key] = std::move(value);
    } else {
        Impl::Job job;
        job.batch = std::move(d.changes);
        d.post(std::move(job));
    }
    d.changes.clear();
}

void KeyValueStore::waitForWrites() {
    std::unique_lock<std::mutex> lock(m_impl->mutex);
    m_impl->waitFor(lock, m_impl->queuedJobs);
}

}  // namespace engine
