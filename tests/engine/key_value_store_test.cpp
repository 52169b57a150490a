/*
 * Exercises KeyValueStore against real SQLite files in a throwaway directory: typed reads and
 * writes, crashes, damaged files, a full disk and unwritable paths. Setters change values that
 * readers see at once, flush hands the pending changes to a store thread, and waitForWrites
 * returns when that thread has dealt with them. The fixture owns the directory and path, opens the
 * singleton there and destroys it around each test. Tests then judge the outcome by reopening the
 * store, through a second SQLite connection, or from raw file bytes and modes. Cases that kill the
 * process or change its limits or user run in a forked child.
 */
#include "engine/platform/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

using engine::KeyValueStore;

namespace {

// remove deletes files and empty directories alike. Handing its result back to nftw stops the walk
// at the first entry that can't be deleted.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// Owns a fresh directory and deletes it with its content at the end of its scope, so a store
// inside is closed before that. An empty path means the directory could not be made, which the
// fixture checks in SetUp.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/korvel-store-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made) m_path = made;
    }
    ~TempDir() {
        // FTW_DEPTH visits a directory's content before the directory itself, since remove refuses
        // a directory that still has entries. FTW_PHYS keeps the walk from following symbolic
        // links, such as the one a test below creates.
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

struct LogLine {
    engine::LogLevel level;
    std::string tag, message;
};

// Collects log lines for as long as it is in scope. The mutex is needed because the store thread
// logs too, so a line can arrive while the test is reading the list.
class LogCapture {
public:
    LogCapture() {
        engine::setLogSink([this](engine::LogLevel level, const std::string& tag, const std::string& message) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back({level, tag, message});
        });
    }
    // The destructor body runs before the members are destroyed, so the sink is gone before
    // m_mutex and m_lines are. Left in place, it would write through a dangling pointer.
    ~LogCapture() { engine::setLogSink({}); }
    // Returns a copy taken under the lock, so the caller can examine it without holding up the
    // logging thread. Lines below Error level are ignored, and the counts in the tests are
    // therefore counts of errors alone.
    std::vector<LogLine> errors() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<LogLine> out;
        for (const LogLine& line : m_lines)
            if (line.level == engine::LogLevel::Error) out.push_back(line);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

// Replaces whatever the file held. A failed ASSERT returns from this helper only: the test is
// marked as failed, but its caller carries on with the next statement.
void writeFile(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// A file that can't be opened reads as an empty string. The test of foreign paths uses this for
// its cases that have no target file.
std::string readFile(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

// An empty prefix matches every entry, "." and ".." included, which gives a full listing for a
// before and after comparison. A directory that can't be opened gives no names.
std::vector<std::string> entriesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

// The umask belongs to the whole process, so the old one is put back at the end of the scope;
// otherwise later tests would create their files with the changed mask.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Returns the permission bits without the file type, or 0 when stat fails, as for a missing file.
// stat follows symbolic links, so the mode is that of the link's target.
mode_t modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With an empty directory name the path below would become "/UserDefault.sqlite", in the
        // root of the file system.
        ASSERT_FALSE(tmp.path().empty());
        path = tmp.path() + "/UserDefault.sqlite";
        // The store is a singleton shared by the whole test program, so an instance left from
        // earlier must not carry its values into this test.
        KeyValueStore::destroyInstance();
    }
    // TearDown runs before the fixture's members are destroyed, so the store has let go of its
    // files by the time tmp deletes the directory.
    void TearDown() override { KeyValueStore::destroyInstance(); }

    // Calls openAt even when the instance is already open. That reloads from the file and drops
    // unflushed changes, which the test of an unflushed close relies on.
    KeyValueStore& open() {
        KeyValueStore* store = KeyValueStore::getInstance();
        store->openAt(path);
        return *store;
    }
    // What the next run of the game sees: the store destroyed (which flushes) and opened again.
    KeyValueStore& reopen() {
        // References obtained before this point to a destroyed instance, so callers must go on
        // with the one returned here.
        KeyValueStore::destroyInstance();
        return open();
    }

    TempDir tmp;
    std::string path;
};

// Runs the same checks twice: once on values still in memory and once on values read back from the
// file. A type that is only lost or rounded on its way through SQLite fails in the second pass
// alone.
TEST_F(KeyValueStoreTest, EachTypeRoundTripsNowAndAfterReopen) {
    const std::string big(100000, 'z');
    // The explicit length of 4 keeps all the bytes: 'a', NUL, 'b' and 0xff. Built from the literal
    // alone, the string would end after 'a'. The last byte is not valid UTF-8 either, so text must
    // be stored as plain bytes.
    const std::string withNul("a\0b\xff", 4);
    auto check = [&](KeyValueStore& s) {
        EXPECT_TRUE(s.getBoolForKey("bool.true"));
        // The default is the opposite of the stored value, so a lost key can't pass as a stored
        // false. The zero integer with default 5 and the empty text with default "default" work
        // the same way.
        EXPECT_FALSE(s.getBoolForKey("bool.false", true));
        EXPECT_EQ(s.getIntegerForKey("int.min"), INT_MIN);
        EXPECT_EQ(s.getIntegerForKey("int.max"), INT_MAX);
        EXPECT_EQ(s.getIntegerForKey("int.zero", 5), 0);
        EXPECT_EQ(s.getFloatForKey("float.small"), 1e-30f);
        EXPECT_EQ(s.getFloatForKey("float.odd"), -0.1f) << "exact, not via a rounded decimal";
        EXPECT_EQ(s.getFloatForKey("float.max"), FLT_MAX);
        EXPECT_EQ(s.getFloatForKey("float.inf"), -INFINITY);
        // NaN compares unequal even to itself, so EXPECT_EQ could not be used here.
        EXPECT_TRUE(std::isnan(s.getFloatForKey("float.nan", 1.0f)));
        EXPECT_EQ(s.getStringForKey("text.empty", "default"), "");
        EXPECT_EQ(s.getStringForKey("text.nul"), withNul);
        EXPECT_EQ(s.getStringForKey("text.big"), big);
        EXPECT_EQ(s.getStringForKey("text.utf8"), "h\xc3\xa9llo \xe2\x9c\x93");
    };
    KeyValueStore& s = open();
    s.setBoolForKey("bool.true", true);
    s.setBoolForKey("bool.false", false);
    s.setIntegerForKey("int.min", INT_MIN);
    s.setIntegerForKey("int.max", INT_MAX);
    s.setIntegerForKey("int.zero", 0);
    s.setFloatForKey("float.small", 1e-30f);
    s.setFloatForKey("float.odd", -0.1f);
    s.setFloatForKey("float.max", FLT_MAX);
    s.setFloatForKey("float.inf", -INFINITY);
    s.setFloatForKey("float.nan", NAN);
    s.setStringForKey("text.empty", "");
    s.setStringForKey("text.nul", withNul);
    s.setStringForKey("text.big", big);
    s.setStringForKey("text.utf8", "h\xc3\xa9llo \xe2\x9c\x93");
    {
        SCOPED_TRACE("before any flush");
        check(s);
    }
    {
        SCOPED_TRACE("after reopen");
        check(reopen());
    }

    // The reopen inside check's argument destroyed the instance behind s, so a new reference is
    // needed from here on.
    KeyValueStore& again = reopen();
    again.setIntegerForKey("int.zero", 9);
    EXPECT_EQ(again.getIntegerForKey("int.zero"), 9) << "overwrite";
    again.setStringForKey("int.zero", "now text");
    EXPECT_EQ(again.getStringForKey("int.zero"), "now text") << "a key changes type with its latest value";
}

TEST_F(KeyValueStoreTest, MissingKeysGiveTheDefault) {
    KeyValueStore& s = open();
    EXPECT_FALSE(s.hasKey("absent"));
    EXPECT_TRUE(s.getBoolForKey("absent", true));
    EXPECT_EQ(s.getIntegerForKey("absent", -7), -7);
    EXPECT_EQ(s.getFloatForKey("absent", 2.5f), 2.5f);
    EXPECT_EQ(s.getStringForKey("absent", "fallback"), "fallback");
    EXPECT_EQ(s.getIntegerForKey("absent"), 0);

    s.setIntegerForKey("gone", 3);
    EXPECT_TRUE(s.hasKey("gone"));
    // Set and delete both happen before any flush, so the pending change for this key must end as
    // a delete and not as the earlier write of 3.
    s.deleteValueForKey("gone");
    // Deleting a key that was never set has to be accepted quietly.
    s.deleteValueForKey("never there");
    EXPECT_FALSE(s.hasKey("gone"));
    EXPECT_EQ(s.getIntegerForKey("gone", 11), 11);
    EXPECT_FALSE(reopen().hasKey("gone")) << "the delete is saved too";
}

// Gives every key a value of its own and reads them all back, so two keys that were folded
// together would show up as one wrong number. For example "key", "key " and "KEY" hold 102, 103
// and 104; a store that ignored case would return 104 for "key".
TEST_F(KeyValueStoreTest, AnyKeyTextIsItsOwnKey) {
    // The list mixes text that could be mistaken for SQL, bind parameters, format strings or URLs
    // with keys that differ only in case, trailing space, bytes after a NUL or Unicode
    // composition.
    const std::vector<std::string> keys = {
        "",
        " ",
        "key",
        "key ",
        "KEY",
        "http://example.com/path?query=1&x=%20y#frag",
        "?",
        "?1",
        ":name",
        "@p",
        "$v",
        "=",
        "%",
        "%s%n%d",
        "'",
        "\"",
        "''",
        "it's \"quoted\"",
        "k'); DROP TABLE data; --",
        "back\\slash",
        "tab\there\nnewline",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        "\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87",  // Cyrillic
        "\xe6\x97\xa5\xe6\x9c\xac",          // CJK
        "\xf0\x9f\x8e\xae",                  // emoji outside the BMP
        "e\xcc\x81",                         // decomposed é, distinct from the composed one below
        "\xc3\xa9",
        std::string(5000, 'k'),
    };
    KeyValueStore& s = open();
    // Starting at 100 keeps the values apart from both the default -1 used below and a plain 0.
    for (size_t i = 0; i < keys.size(); ++i) s.setIntegerForKey(keys[i], static_cast<int>(i) + 100);
    auto check = [&](KeyValueStore& store) {
        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE("key #" + std::to_string(i));
            EXPECT_TRUE(store.hasKey(keys[i]));
            EXPECT_EQ(store.getIntegerForKey(keys[i], -1), static_cast<int>(i) + 100);
        }
        EXPECT_FALSE(store.hasKey("nul")) << "a key is not cut at a NUL";
        EXPECT_FALSE(store.hasKey("Key"));
    };
    check(s);
    check(reopen());
}

// A value written with one type and read with another converts where that makes sense.
TEST_F(KeyValueStoreTest, ReadsInAnotherTypeDegradeSensibly) {
    using Set = std::function<void(KeyValueStore&, const std::string&)>;
    // Each of these wraps a value in a setter of one type, so that a table row can say both what
    // is written and through which method.
    auto text = [](std::string v) -> Set { return [v](KeyValueStore& s, const std::string& k) { s.setStringForKey(k, v); }; };
    auto integer = [](int v) -> Set { return [v](KeyValueStore& s, const std::string& k) { s.setIntegerForKey(k, v); }; };
    auto real = [](float v) -> Set { return [v](KeyValueStore& s, const std::string& k) { s.setFloatForKey(k, v); }; };
    auto boolean = [](bool v) -> Set { return [v](KeyValueStore& s, const std::string& k) { s.setBoolForKey(k, v); }; };

    KeyValueStore& s = open();
    int n = 0;
    // Stores each case under a new key, "k0", "k1" and so on, so that no case can see the value or
    // the type left by another.
    auto fresh = [&](const Set& set) {
        const std::string key = "k" + std::to_string(n++);
        set(s, key);
        return key;
    };

    // Integer reads accept text that is a number as a whole, with space around it allowed, and cut
    // fractions toward zero: "3.75" gives 3 and -2.9 gives -2. Values above the range stop at
    // INT_MAX, as 99999999999 does. Text with anything left over, such as "12abc", gives the
    // default, and so does NaN.
    const struct {
        const char* what;
        Set set;
        int defaultValue, want;
    } ints[] = {
        {"text digits", text("12"), -1, 12},
        {"text padded", text(" -42\n"), -1, -42},
        {"text plus sign", text("+8"), -1, 8},
        {"text decimal", text("3.75"), -1, 3},
        {"text exponent", text("1e3"), -1, 1000},
        {"text too large", text("99999999999"), -1, INT_MAX},
        {"text trailing junk", text("12abc"), -1, -1},
        {"text garbage", text("garbage"), -1, -1},
        {"text empty", text(""), -1, -1},
        {"text nan", text("nan"), -1, -1},
        {"float", real(-2.9f), -1, -2},
        {"float too large", real(1e20f), -1, INT_MAX},
        {"float nan", real(NAN), -1, -1},
        {"bool", boolean(true), -1, 1},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.getIntegerForKey(fresh(c.set), c.defaultValue), c.want);
    }

    // The same whole-text rule holds for floats: "1.5x" gives the default -1 and not 1.5.
    const struct {
        const char* what;
        Set set;
        float defaultValue, want;
    } floats[] = {
        {"text", text("2.5"), -1.0f, 2.5f},
        {"text integer", text("7"), -1.0f, 7.0f},
        {"text garbage", text("1.5x"), -1.0f, -1.0f},
        {"int", integer(-3), -1.0f, -3.0f},
        {"bool", boolean(true), -1.0f, 1.0f},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.getFloatForKey(fresh(c.set), c.defaultValue), c.want);
    }

    // Words are matched without regard to case or surrounding space, and any nonzero number is
    // true. 0.5 is true as well, so it is not first cut to the integer 0. "maybe" is listed with
    // both defaults to show that the default comes back and not a fixed answer.
    const struct {
        const char* what;
        Set set;
        bool defaultValue, want;
    } bools[] = {
        {"text true", text("true"), false, true},
        {"text TRUE", text(" TRUE "), false, true},
        {"text yes", text("yes"), false, true},
        {"text false", text("false"), true, false},
        {"text no", text("no"), true, false},
        {"text 0", text("0"), true, false},
        {"text 2", text("2"), false, true},
        {"text maybe", text("maybe"), true, true},
        {"text maybe, other default", text("maybe"), false, false},
        {"int 0", integer(0), true, false},
        {"int -5", integer(-5), false, true},
        {"float 0.5", real(0.5f), false, true},
    };
    for (const auto& c : bools) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.getBoolForKey(fresh(c.set), c.defaultValue), c.want);
    }

    // Numbers become the shortest text that still names the same float: 0.1f reads as "0.1" and
    // not as "0.100000001". A true bool reads as "1", not as a word.
    const struct {
        const char* what;
        Set set;
        std::string want;
    } strings[] = {
        {"int", integer(-17), "-17"},
        {"float", real(2.5f), "2.5"},
        {"float, shortest text", real(0.1f), "0.1"},
        {"float, large", real(-3.0e38f), "-3e+38"},
        {"bool", boolean(true), "1"},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.getStringForKey(fresh(c.set), "default"), c.want);
    }
}

// Separates the three states a change can be in: flushed, which survives; pending when openAt is
// called again, which is dropped; and pending when the instance is destroyed, which is saved.
TEST_F(KeyValueStoreTest, FlushCommitsAndOnlyFlushedChangesOutliveAnUnflushedClose) {
    KeyValueStore& s = open();
    s.setIntegerForKey("kept", 1);
    s.setStringForKey("kept.text", "yes");
    s.flush();
    s.flush();  // nothing pending: harmless
    // This overwrites a value that is already flushed, so after the unflushed close the older 1
    // must come back and not the newer 2.
    s.setIntegerForKey("kept", 2);
    s.setIntegerForKey("lost", 3);
    // openAt closes without flushing, like a crash right here.
    KeyValueStore& after = open();
    EXPECT_EQ(after.getIntegerForKey("kept"), 1);
    EXPECT_EQ(after.getStringForKey("kept.text"), "yes");
    EXPECT_FALSE(after.hasKey("lost"));

    after.setIntegerForKey("by.destroy", 4);
    EXPECT_EQ(reopen().getIntegerForKey("by.destroy"), 4) << "destroyInstance flushes";
}

// What another connection reads from the file: the committed value of key, or "" when absent.
std::string committedText(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string out;
    // A separate connection sees committed data only, never what the store still holds in memory.
    // Opening read-only also means that a missing file is not created by the check itself.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key = ?1", -1, &stmt, nullptr) == SQLITE_OK) {
            // The length of -1 makes SQLite read the key up to its first NUL, so this helper suits
            // plain text keys only.
            sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // The statement has to be finalized first, because sqlite3_close refuses to close a
        // connection that still has one. Both calls accept null, so the failed paths can share
        // them.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

// Flushes are committed in order by the store thread; waitForWrites returns once all of them are
// in the file, while the store stays open.
TEST_F(KeyValueStoreTest, FlushedBatchesAreInTheFileOnceWaitedFor) {
    KeyValueStore& s = open();
    for (int i = 0; i < 200; ++i) {
        s.setStringForKey("k" + std::to_string(i), "first " + std::to_string(i));
        s.setStringForKey("last", std::to_string(i));
        // Flushes at i = 0, 7, 14 and so on up to 196, so the batches differ in content and the
        // changes for 197 to 199 are still pending after the loop.
        if (i % 7 == 0) s.flush();
    }
    // k3 was written in an earlier batch, the one flushed at i = 7, and so was k4. This last batch
    // must therefore be applied after that one, or the old values would return.
    s.setStringForKey("k3", "changed");
    s.deleteValueForKey("k4");
    s.flush();
    s.setStringForKey("unflushed", "x");
    s.waitForWrites();
    // k199 was only covered by the final flush, so finding it shows that waitForWrites waits for
    // the last batch and not just for the first ones.
    EXPECT_EQ(committedText(path, "k199"), "first 199");
    EXPECT_EQ(committedText(path, "k3"), "changed");
    EXPECT_EQ(committedText(path, "k4"), "");
    EXPECT_EQ(committedText(path, "last"), "199") << "the newest of the batches wins";
    EXPECT_EQ(committedText(path, "unflushed"), "");
    EXPECT_EQ(s.getStringForKey("unflushed"), "x") << "readers see it at once";
}

// Reopening, elsewhere or on the same file, and destroying the store (a normal exit) while flushed
// batches wait for the store thread lose none of them.
TEST_F(KeyValueStoreTest, AReopenOrExitWhileFlushesArePendingLosesNothing) {
    KeyValueStore& s = open();
    // One flush per value queues up to 300 batches, which makes it likely that some are still
    // waiting when openAt is called right after the loop.
    for (int i = 0; i < 300; ++i) {
        s.setIntegerForKey("n" + std::to_string(i), i);
        s.flush();
    }
    const std::string other = tmp.path() + "/other.sqlite";
    // The waiting batches belong to the first file. They have to be written there before the
    // switch, and must not end up in the new one.
    s.openAt(other);
    EXPECT_FALSE(s.hasKey("n0")) << "the other file's values";
    s.setIntegerForKey("elsewhere", 1);
    s.flush();
    s.openAt(path);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(s.getIntegerForKey("n" + std::to_string(i), -1), i) << i;
    EXPECT_FALSE(s.hasKey("elsewhere"));
    EXPECT_EQ(committedText(other, "elsewhere"), "1");

    for (int i = 0; i < 300; ++i) {
        // The second round stores i + 1000, so a batch lost on exit would show as the old number:
        // n5 would read 5 instead of 1005.
        s.setIntegerForKey("n" + std::to_string(i), i + 1000);
        s.flush();
    }
    KeyValueStore::destroyInstance();
    KeyValueStore& again = open();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(again.getIntegerForKey("n" + std::to_string(i), -1), i + 1000) << i;
}

// Once waitForWrites returns, a kill loses none of the flushed values.
TEST_F(KeyValueStoreTest, EveryCommittedValueSurvivesSigkill) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // fork copies only the calling thread. SetUp has destroyed the store, so the child creates its
    // own instance, with a store thread that runs in the child.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        KeyValueStore* s = KeyValueStore::getInstance();
        s->openAt(path);
        for (int32_t i = 0; i < 10000000; ++i) {
            s->setIntegerForKey("n" + std::to_string(i), i * 3 + 1);
            s->setStringForKey("s" + std::to_string(i), "value " + std::to_string(i));
            // The order is the point of the test: flush, wait for the commit, and only then report
            // the index. Reported any earlier, an index could reach the parent without its values
            // being in the file.
            s->flush();
            s->waitForWrites();
            // An unflushed write rides along, so the kill can land with a transaction open.
            s->setIntegerForKey("pending", i);
            if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(2);
        }
        ::_exit(3);  // never reached: the parent kills us long before
    }
    ::close(fds[1]);

    // Enough rounds to have the kill land in the middle of steady writing and not during the
    // start.
    const size_t killAfter = 300;
    std::vector<int32_t> flushed;
    std::string partial;
    for (;;) {
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // A signal can interrupt the read without any data being lost, so it is simply repeated.
        // Zero means that the last write end is closed, which happens when the child dies.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        partial.append(buffer, static_cast<size_t>(n));
        // A read may end in the middle of a number, so whole 4-byte groups are taken from the
        // front and the rest waits for the next read.
        while (partial.size() >= sizeof(int32_t)) {
            int32_t index;
            std::memcpy(&index, partial.data(), sizeof index);
            partial.erase(0, sizeof index);
            flushed.push_back(index);
        }
        // The loop goes on after the kill until the pipe is empty, so indexes reported just before
        // the child died are checked too. The child is not reaped until waitpid below, so its pid
        // can't have passed to another process in between.
        if (flushed.size() >= killAfter && !::kill(pid, 0)) ::kill(pid, SIGKILL);
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // An exit with code 2 or 3 would mean that the child stopped by itself and the kill was never
    // put to the test.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child was killed mid-stream";
    ASSERT_GE(flushed.size(), killAfter);

    KeyValueStore& s = open();
    for (size_t i = 0; i < flushed.size(); ++i) {
        // The reports must run 0, 1, 2 without a gap, which lets the loop counter rebuild the
        // expected values: index 5 must hold 5 * 3 + 1 = 16 and "value 5".
        ASSERT_EQ(flushed[i], static_cast<int32_t>(i));
        const std::string suffix = std::to_string(i);
        ASSERT_EQ(s.getIntegerForKey("n" + suffix, -1), static_cast<int>(i) * 3 + 1) << "flushed value " << i;
        ASSERT_EQ(s.getStringForKey("s" + suffix), "value " + suffix) << "flushed value " << i;
    }
}

// A store file SQLite reports as corrupt or not a database is set aside and the game starts
// with an empty store.
TEST_F(KeyValueStoreTest, UnusableFileIsSetAsideAndStoreStartsEmpty) {
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"garbage bytes", [&] { writeFile(path, std::string(8192, '\x5a') + "not a database"); }},
        {"database header then garbage",
         [&] { writeFile(path, std::string("SQLite format 3\0", 16) + std::string(4080, '\xee')); }},
        {"real store with its pages trashed",
         [&] {
             KeyValueStore& s = open();
             for (int i = 0; i < 300; ++i) s.setStringForKey("key" + std::to_string(i), std::string(300, 'v'));
             KeyValueStore::destroyInstance();
             std::string bytes = readFile(path);
             ASSERT_GT(bytes.size(), 16384u);
             // The first 4096 bytes stay as they were, so the file still begins like a real
             // database and the damage lies further in. The size check above makes sure that there
             // are pages to overwrite.
             for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
             writeFile(path, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory per case keeps the count of set-aside files at one, whatever earlier cases
        // left behind.
        TempDir caseDir;
        path = caseDir.path() + "/UserDefault.sqlite";
        c.make();
        struct stat original;
        ASSERT_EQ(::lstat(path.c_str(), &original), 0);

        // Capturing starts after the file is made, so log lines from building the bad store are
        // not counted.
        LogCapture logs;
        KeyValueStore& s = open();
        EXPECT_FALSE(s.hasKey("key0"));
        EXPECT_EQ(s.getIntegerForKey("key0", 42), 42);
        const std::vector<LogLine> errors = logs.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].tag, "store");

        const std::vector<std::string> aside = entriesStartingWith(caseDir.path(), "UserDefault.sqlite.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        struct stat moved;
        ASSERT_EQ(::lstat((caseDir.path() + "/" + aside[0]).c_str(), &moved), 0);
        // A rename keeps the inode number while a copy gets a new one, so equal numbers show that
        // the very same file was moved.
        EXPECT_EQ(moved.st_ino, original.st_ino) << "the old file is kept, renamed, for inspection";

        s.setIntegerForKey("after", 5);
        s.flush();
        EXPECT_EQ(reopen().getIntegerForKey("after"), 5);
        EXPECT_EQ(logs.errors().size(), 1u) << "the new store is healthy";
        // Closes the store while logs and caseDir still exist, since both go away at the end of
        // this round.
        KeyValueStore::destroyInstance();
    }
}

// Damage that appears while the store is open shows up as SQLITE_CORRUPT on the store thread's
// commit: it is logged, the file goes aside, and the new file gets every value the game holds.
TEST_F(KeyValueStoreTest, CorruptionFoundInUseSetsTheFileAsideAndKeepsEveryValue) {
    // One value of several megabytes: more than SQLite's page cache holds, so replacing it after
    // the damage reads its first pages back from the file.
    const std::string big(4 * 1024 * 1024, 'v');
    {
        KeyValueStore& s = open();
        s.setStringForKey("big", big);
        s.setIntegerForKey("gold", 7);
    }
    // Closing the store moves the values into the main file. The damage below is done to that
    // file, so the big value has to be there and not in the WAL; the size check confirms it.
    KeyValueStore::destroyInstance();
    KeyValueStore& s = open();
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    ASSERT_GT(st.st_size, static_cast<off_t>(big.size()));
    // The write starts at 8192 and is 8192 shorter than the file, so it ends exactly at the old
    // end. The start of the file stays intact and the size does not change.
    const std::string zeros(static_cast<size_t>(st.st_size) - 8192, '\0');  // breaks the overflow chain
    ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 8192), static_cast<ssize_t>(zeros.size()));
    ::close(fd);

    LogCapture logs;
    // The read succeeds although the pages are already zeroed, so reads alone do not reveal the
    // damage. It takes the commit below.
    EXPECT_EQ(s.getStringForKey("big"), big) << "read from memory";
    s.setStringForKey("big", "small");
    s.flush();
    s.waitForWrites();
    const std::vector<LogLine> errors = logs.errors();
    ASSERT_EQ(errors.size(), 2u) << "the failing commit, then the set-aside";
    EXPECT_NE(errors[1].message.find("moved to"), std::string::npos) << errors[1].message;
    EXPECT_EQ(entriesStartingWith(tmp.path(), "UserDefault.sqlite.corrupt-").size(), 1u);
    EXPECT_EQ(s.getStringForKey("big"), "small");

    s.setIntegerForKey("fresh", 1);
    s.flush();
    KeyValueStore& after = reopen();
    EXPECT_EQ(after.getIntegerForKey("fresh"), 1);
    // gold was not part of the failing batch. It can only be in the new file if the store wrote
    // out everything it held in memory and not just the pending change.
    EXPECT_EQ(after.getIntegerForKey("gold"), 7) << "a value not changed since the damage";
    EXPECT_EQ(after.getStringForKey("big"), "small");
    EXPECT_EQ(logs.errors().size(), 2u);
}

TEST_F(KeyValueStoreTest, SetAsideNamesDoNotCollide) {
    LogCapture logs;
    for (int i = 0; i < 3; ++i) {
        // Closes the store from the previous round first, which also flushes its "ok" value, so
        // that the new garbage replaces a file nobody has open.
        KeyValueStore::destroyInstance();
        writeFile(path, "garbage " + std::to_string(i) + std::string(600, '#'));
        open().setIntegerForKey("ok", i);
    }
    EXPECT_EQ(entriesStartingWith(tmp.path(), "UserDefault.sqlite.corrupt-").size(), 3u)
        << "three bad files within one second each keep their own copy";
}

TEST_F(KeyValueStoreTest, StoreFilesArePrivate) {
    ScopedUmask permissive(0);  // the store must not rely on the umask to stay private
    // With a mask of 0 a new file gets exactly the mode its creator asked for, so a wider request
    // would be visible in the checks below.
    KeyValueStore& s = open();
    s.setStringForKey("token", "secret");
    s.flush();
    s.waitForWrites();
    EXPECT_EQ(modeOf(path), 0600u);
    // Checked while the store is open, because the WAL is normally removed when the last
    // connection closes.
    EXPECT_EQ(modeOf(path + "-wal"), 0600u) << "the WAL holds the same values";
    KeyValueStore::destroyInstance();

    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(open().getStringForKey("token"), "secret");
    EXPECT_EQ(modeOf(path), 0600u) << "an existing store is tightened";
}

TEST_F(KeyValueStoreTest, OpensLazilyInTheWritableDirectory) {
    // Starts FileUtils afresh so that no writable path from elsewhere is used. It is destroyed
    // again below for the same reason, as this test's directory is about to vanish.
    engine::FileUtils::destroyInstance();
    engine::FileUtils::getInstance()->setWritablePath(tmp.path() + "/profile/data");
    KeyValueStore* s = KeyValueStore::getInstance();
    // Getting the instance must not open anything. The path is empty until the first access, here
    // the setter, which also has to create the missing "profile/data" directories.
    EXPECT_EQ(s->getFilePath(), "");
    s->setIntegerForKey("lazy", 1);
    EXPECT_EQ(s->getFilePath(), tmp.path() + "/profile/data/UserDefault.sqlite");
    // Destroying the store flushes the value, so the open below finds it through the explicit
    // path.
    KeyValueStore::destroyInstance();
    engine::FileUtils::destroyInstance();
    path = tmp.path() + "/profile/data/UserDefault.sqlite";
    EXPECT_EQ(open().getIntegerForKey("lazy"), 1);
}

// A full disk (here: a file size limit) is one log line, never a crash and never a lost value: the
// store carries on in memory and writes everything back once there is room again.
TEST_F(KeyValueStoreTest, FullDiskIsLoggedAndSurvived) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Each failed check sets its own bit, so one exit code can report several: 9 would mean
        // that no error was logged (1) and that the store did not recover (8).
        int errorsSeen = 0;
        engine::setLogSink([&](engine::LogLevel level, const std::string&, const std::string&) {
            if (level == engine::LogLevel::Error) ++errorsSeen;
        });
        KeyValueStore* s = KeyValueStore::getInstance();
        s->openAt(path);
        s->setStringForKey("before", "safe");
        s->flush();

        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing us
        struct rlimit limit;
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard limit stays as it was, because an unprivileged
        // process could not raise it again to make room later.
        const rlimit tight = {256 * 1024, limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &tight);
        const std::string chunk(64 * 1024, 'f');
        // Twenty chunks of 64 KiB make 1280 KiB against a limit of 256 KiB, so some commits are
        // bound to fail.
        for (int i = 0; i < 20; ++i) {
            s->setStringForKey("fill" + std::to_string(i), chunk);
            s->flush();
        }
        s->waitForWrites();  // the commits, and their failure, happen on the store thread
        int failures = 0;
        if (errorsSeen == 0) failures |= 1;
        if (errorsSeen > 1) failures |= 2;  // repeats of one failure must not flood the log
        if (s->getStringForKey("before") != "safe") failures |= 4;
        for (int i = 0; i < 20; ++i)
            if (s->getStringForKey("fill" + std::to_string(i)) != chunk) failures |= 16;  // kept in memory

        ::setrlimit(RLIMIT_FSIZE, &limit);
        // This one flush has to bring back the refused chunks as well as its own value; the parent
        // checks fill19 for that after reopening.
        s->setStringForKey("after", "room again");
        s->flush();
        s->waitForWrites();
        if (s->getStringForKey("after") != "room again") failures |= 8;
        ::_exit(failures);  // no normal exit: what was committed must be in the file
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "bit 1: no error logged, 2: log flooded, 4: old value lost, 8: no recovery, 16: a refused value lost";

    KeyValueStore& s = open();
    EXPECT_EQ(s.getStringForKey("before"), "safe");
    EXPECT_EQ(s.getStringForKey("after"), "room again");
    EXPECT_EQ(s.getStringForKey("fill19"), std::string(64 * 1024, 'f')) << "written back once there was room";
}

// A path the store must not write through (another program's database, a directory, a symbolic
// link) is left exactly as it is: one log line, and the values live in memory.
TEST_F(KeyValueStoreTest, PathsThatAreNotDamagedStoresAreLeftAloneAndTheStoreRunsInMemory) {
    const struct {
        const char* what;
        std::function<void(const std::string& dir)> make;
    } cases[] = {
        {"another program's database",
         [&](const std::string&) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             // A valid database with a table of the same name but other columns. It is neither
             // corrupt nor a store, so it must not be renamed like a damaged file.
             ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE data(id INTEGER PRIMARY KEY, blob BLOB);", nullptr, nullptr,
                                    nullptr), SQLITE_OK);
             sqlite3_close(db);
         }},
        {"directory in its place",
         [&](const std::string&) {
             ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
             // The file inside gives the directory content that would be missed if the store
             // replaced or emptied it.
             writeFile(path + "/inside", "x");
         }},
        {"symbolic link to another file",
         [&](const std::string& dir) {
             writeFile(dir + "/target", "someone else's file");
             ::chmod((dir + "/target").c_str(), 0644);
             ASSERT_EQ(::symlink((dir + "/target").c_str(), path.c_str()), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir caseDir;
        path = caseDir.path() + "/UserDefault.sqlite";
        c.make(caseDir.path());
        // Taken after the case is set up and before the store opens, so any helper file such as a
        // WAL or a renamed original would show as a difference.
        const std::vector<std::string> before = entriesStartingWith(caseDir.path(), "");
        const std::string target = readFile(caseDir.path() + "/target");

        LogCapture logs;
        KeyValueStore& s = open();
        s.setIntegerForKey("gold", 70);
        // Two flushes in a row, because the second one must not log the same refusal again.
        s.flush();
        s.flush();
        s.waitForWrites();
        EXPECT_EQ(s.getIntegerForKey("gold"), 70);
        EXPECT_EQ(logs.errors().size(), 1u);
        KeyValueStore::destroyInstance();
        EXPECT_EQ(entriesStartingWith(caseDir.path(), ""), before) << "nothing set aside or created";
        EXPECT_EQ(readFile(caseDir.path() + "/target"), target);
        // Cases without a target file read it as empty text, and modeOf then gives 0. With the
        // link, the target must keep its 0644, although the store sets its own files to 0600.
        EXPECT_EQ(modeOf(caseDir.path() + "/target") & 0777, target.empty() ? 0u : 0644u) << "no chmod through the link";
    }
}

// Runs `body` in a child process, as an unprivileged user when the tests run as root (root
// writes read-only files); returns its exit code, or -1 when it died.
int inChild(const std::string& dir, const std::function<int()>& body) {
    // The body reports through its return value, because a failed EXPECT in the child would be
    // recorded only in the child's copy of the test state.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            // The order matters: the directory is handed over while the process is still root, and
            // the group changes before the user, since after setuid it would no longer have the
            // right to do so. Exit code 100 marks a failure of this setup.
            if (::chown(dir.c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
        }
        ::_exit(body());
    }
    int status = 0;
    // A failed fork is checked first, because waitpid with -1 would wait for any other child.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A store file made read-only keeps its values: the game plays on from memory, and once the file
// can be written again the values reach it.
TEST_F(KeyValueStoreTest, AReadOnlyStoreKeepsTheProfileAndIsWrittenBackLater) {
    const int code = inChild(tmp.path(), [&] {
        int failures = 0;
        int errors = 0;
        engine::setLogSink([&](engine::LogLevel level, const std::string&, const std::string&) {
            if (level == engine::LogLevel::Error) ++errors;
        });
        KeyValueStore* s = KeyValueStore::getInstance();
        s->openAt(path);
        s->setStringForKey("user", "{\"uid\":\"13\",\"gold\":500}");
        s->flush();
        KeyValueStore::destroyInstance();
        // Read after the store is closed, so the main file is complete and can be compared byte
        // for byte later.
        const std::string sealed = readFile(path);
        if (::chmod(path.c_str(), 0400) != 0) return 1;

        s = KeyValueStore::getInstance();
        s->openAt(path);
        // Being unable to write must not stop the store from loading what the file already holds.
        if (s->getStringForKey("user").find("\"gold\":500") == std::string::npos) failures |= 2;
        s->setStringForKey("user", "{\"uid\":\"13\",\"gold\":650}");
        s->flush();
        s->waitForWrites();
        if (s->getStringForKey("user").find("\"gold\":650") == std::string::npos) failures |= 4;
        if (readFile(path) != sealed || entriesStartingWith(tmp.path(), "UserDefault.sqlite.corrupt-").size())
            failures |= 8;
        if (errors != 1) failures |= 16;

        ::chmod(path.c_str(), 0600);
        // Only "later" is new here, yet the parent also expects 650 for gold: the change refused
        // earlier has to go out together with this one.
        s->setIntegerForKey("later", 1);
        s->flush();
        // Closes the store before failures and errors go out of scope, as the log sink still
        // refers to errors.
        KeyValueStore::destroyInstance();
        return failures;
    });
    ASSERT_EQ(code, 0) << "1: chmod, 2: value lost, 4: change lost, 8: file touched, 16: not one log line";
    KeyValueStore& s = open();
    EXPECT_NE(s.getStringForKey("user").find("\"gold\":650"), std::string::npos) << s.getStringForKey("user");
    EXPECT_EQ(s.getIntegerForKey("later"), 1);
}

// A flush after a quiet spell moves the WAL into the main file, while the store stays open.
TEST_F(KeyValueStoreTest, AFlushAfterAQuietSpellPutsTheValuesInTheMainFile) {
    KeyValueStore& s = open();
    s.setIntegerForKey("gold", 1);
    s.flush();
    s.waitForWrites();
    // The pause alone proves nothing; it is the flush after it that should move the WAL. That is
    // why a second value is written below.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    s.setIntegerForKey("gold", 2);
    s.flush();
    s.waitForWrites();
    const std::string copy = tmp.path() + "/copy.sqlite";
    // Copies the main file without its WAL, so the query sees 2 only if that value has left the
    // WAL. Otherwise it would find the old 1 or no row at all.
    writeFile(copy, readFile(path));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM data WHERE key='gold'", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// After a normal exit the main file holds every value: copied alone (no -wal), it has them all.
TEST_F(KeyValueStoreTest, AfterANormalExitTheMainFileHoldsEveryKey) {
    KeyValueStore& s = open();
    for (int i = 0; i < 50; ++i) s.setIntegerForKey("key" + std::to_string(i), i);
    s.flush();
    KeyValueStore::destroyInstance();
    const std::string copy = tmp.path() + "/copy.sqlite";
    // The copy has a new name and no WAL beside it, so whatever the store reads from it comes from
    // the main file alone.
    writeFile(copy, readFile(path));
    path = copy;
    KeyValueStore& again = open();
    // The stored values run from 0 to 49, so the default -1 can only mean a missing key.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(again.getIntegerForKey("key" + std::to_string(i), -1), i);
}

}  // namespace
