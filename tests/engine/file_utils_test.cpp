/*
 * Checks path lookup, reading, writing and directory creation in FileUtils against real files. The
 * fixture gives each test a private temporary directory with a read-only style "res" tree and a
 * writable "data" tree, and a newly created FileUtils pointed at both. Small guard objects restore
 * the umask and environment variables, since both are shared by the whole process. Helpers write
 * and inspect files with plain system calls, going around FileUtils, so that its answers are
 * compared with the disk and not with themselves.
 */
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/base/BackgroundJob.h"

using engine::BackgroundJob;
using engine::FileUtils;

namespace {

// Works for files and directories alike, but a directory must be empty by then, so the walk has to
// visit the contents first. A non-zero result ends the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal. On failure the path stays empty, which the fixture's setup checks.
        char pattern[] = "/tmp/korvel-fileutils-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made) m_path = made;
    }
    ~TempDir() {
        // FTW_DEPTH visits contents before their directory, as removeEntry needs. FTW_PHYS does
        // not follow symbolic links, so nothing outside the tree is deleted. The empty path of a
        // failed creation is skipped.
        if (!m_path.empty()) ::nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

class ScopedUmask {
public:
    // umask can only be read by setting it, so the call installs the new mask and hands back the
    // old one for the destructor.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Sets (or, with nullopt, unsets) environment variables and puts the old values back.
class ScopedEnv {
public:
    void set(const char* name, const std::optional<std::string>& value) {
        // Only the first change of a name saves its value; a second one would otherwise store the
        // test's own setting as the original.
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            // Copied into a string at once, because later changes to the environment may
            // invalidate the pointer that getenv returned. nullopt records that the variable was
            // not set at all.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        apply(name, value);
    }
    ~ScopedEnv() {
        for (const auto& [name, value] : m_saved) apply(name.c_str(), value);
    }

private:
    static void apply(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

void writeFile(const std::string& path, const std::string& content) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A failed ASSERT returns from this helper only, not from the calling test, and it requires
    // the helper to return void.
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

mode_t modeOf(const std::string& path) {
    struct stat st;
    // Keeps the permission bits and drops the file type. A missing path gives 0, which no expected
    // mode in these tests equals.
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

bool isDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Names come in whatever order the directory yields them, so callers sort before comparing. A
// directory that cannot be opened gives an empty list.
std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

std::string cwdWithSlash() {
    char buffer[4096];
    const char* cwd = ::getcwd(buffer, sizeof buffer);
    return std::string(cwd ? cwd : "") + "/";
}

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path().empty());
        res = tmp.path() + "/res/";
        data = tmp.path() + "/data/";
        ASSERT_EQ(::mkdir(res.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
        // Any instance left from before is dropped first, so that no roots or remembered lookups
        // carry over into this test.
        FileUtils::destroyInstance();
        fu = FileUtils::getInstance();
        fu->setResourceRoot(res);
        fu->setWritablePath(data);
    }
    void TearDown() override { FileUtils::destroyInstance(); }

    TempDir tmp;
    std::string res, data;
    FileUtils* fu = nullptr;
};

TEST_F(FileUtilsTest, RootsComeFromSettingsAndEndInSlash) {
    const std::string base = tmp.path();
    struct Case {
        const char* name;
        std::optional<std::string> resources, korvelData, xdg, home;
        std::string wantResources, wantWritable;
    };
    // The columns are the four environment variables in the order of the struct, then the two
    // expected roots. In the "empty settings" row HOME ends in a slash, and the expected path
    // shows that it must not be doubled.
    const Case cases[] = {
        {"defaults under HOME", std::nullopt, std::nullopt, std::nullopt, base + "/home",
         cwdWithSlash() + "Resources/", base + "/home/.local/share/korvel/"},
        {"XDG_DATA_HOME wins over HOME", std::nullopt, std::nullopt, base + "/xdg", base + "/home",
         cwdWithSlash() + "Resources/", base + "/xdg/korvel/"},
        {"relative XDG_DATA_HOME is ignored", std::nullopt, std::nullopt, std::string("rel"), base + "/home",
         cwdWithSlash() + "Resources/", base + "/home/.local/share/korvel/"},
        {"empty settings count as unset", std::string(""), std::string(""), std::string(""), base + "/home/",
         cwdWithSlash() + "Resources/", base + "/home/.local/share/korvel/"},
        {"explicit settings, no trailing slash", base + "/assets", base + "/saves", base + "/xdg", base + "/home",
         base + "/assets/", base + "/saves/"},
        {"relative resources made absolute", std::string("pack/res"), base + "/saves/", std::nullopt, std::nullopt,
         cwdWithSlash() + "pack/res/", base + "/saves/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each case gives back the original environment before the
        // next one starts.
        ScopedEnv env;
        env.set("KORVEL_RESOURCES", c.resources);
        env.set("KORVEL_DATA", c.korvelData);
        env.set("XDG_DATA_HOME", c.xdg);
        env.set("HOME", c.home);
        // The settings are expected to be picked up by a new instance, so the one from the
        // previous case has to go first.
        FileUtils::destroyInstance();
        FileUtils* fresh = FileUtils::getInstance();
        EXPECT_EQ(fresh->getResourceRoot(), c.wantResources);
        EXPECT_EQ(fresh->getWritablePath(), c.wantWritable);
        EXPECT_TRUE(isDir(c.wantWritable)) << "getWritablePath creates the directory";
    }
    FileUtils::destroyInstance();
}

TEST_F(FileUtilsTest, SettersNormaliseAndWritablePathIsCreatedOnUse) {
    fu->setResourceRoot(tmp.path() + "/other");
    EXPECT_EQ(fu->getResourceRoot(), tmp.path() + "/other/");

    const std::string nested = tmp.path() + "/deep/er/data";
    fu->setWritablePath(nested);
    EXPECT_FALSE(isDir(nested)) << "setting the path alone creates nothing";
    EXPECT_EQ(fu->getWritablePath(), nested + "/");
    EXPECT_TRUE(isDir(nested));
}

TEST_F(FileUtilsTest, LookupPrefersWritableThenResources) {
    writeFile(res + "both.txt", "shipped");
    writeFile(data + "both.txt", "saved");
    writeFile(res + "asset.txt", "asset");
    ASSERT_EQ(::mkdir((data + "sub").c_str(), 0755), 0);
    writeFile(data + "sub/save.txt", "nested");
    ASSERT_EQ(::mkdir((res + "levels").c_str(), 0755), 0);

    struct Case {
        std::string name, wantPath;
        bool isFile;
        std::string content;
    };
    // A name found in neither tree still resolves to its place under the resources. "levels"
    // resolves too, but being a directory it does not count as a file and reads as empty.
    const Case cases[] = {
        {"both.txt", data + "both.txt", true, "saved"},
        {"asset.txt", res + "asset.txt", true, "asset"},
        {"sub/save.txt", data + "sub/save.txt", true, "nested"},
        {"missing.txt", res + "missing.txt", false, ""},
        {res + "asset.txt", res + "asset.txt", true, "asset"},
        {"/no/such/absolute", "/no/such/absolute", false, ""},
        {"levels", res + "levels", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fu->fullPathForFilename(c.name), c.wantPath);
        EXPECT_EQ(fu->isFileExist(c.name), c.isFile);
        EXPECT_EQ(fu->getStringFromFile(c.name), c.content);
    }
    EXPECT_TRUE(fu->isDirectoryExist("levels"));
    EXPECT_TRUE(fu->isDirectoryExist("sub"));
    EXPECT_FALSE(fu->isDirectoryExist("asset.txt"));
    EXPECT_FALSE(fu->isDirectoryExist("nowhere"));
}

TEST_F(FileUtilsTest, ACopySavedOrRemovedAfterALookUpIsSeen) {
    writeFile(res + "level.txt", "shipped");
    // Looks the name up before a saved copy exists, so that an answer remembered from this call
    // would give the wrong path below.
    ASSERT_EQ(fu->fullPathForFilename("level.txt"), res + "level.txt");

    // Saved or removed through this class, by full path or by name, the copy is seen at once.
    ASSERT_TRUE(fu->writeStringToFile("saved", data + "level.txt"));
    EXPECT_EQ(fu->fullPathForFilename("level.txt"), data + "level.txt");
    EXPECT_EQ(fu->getStringFromFile("level.txt"), "saved");
    // The bare name resolves to the writable copy, so only that one goes and the shipped file
    // shows through again.
    ASSERT_TRUE(fu->removeFile("level.txt"));
    EXPECT_EQ(fu->getStringFromFile("level.txt"), "shipped");
    ASSERT_TRUE(fu->createDirectory("maps/level.txt"));
    EXPECT_EQ(fu->fullPathForFilename("maps/level.txt"), data + "maps/level.txt");

    // So is a copy already there when the writable directory is named again.
    writeFile(res + "other.txt", "shipped");
    ASSERT_EQ(fu->fullPathForFilename("other.txt"), res + "other.txt");
    writeFile(data + "other.txt", "saved");
    // The copy was written behind the back of FileUtils. Naming the same directory again must
    // discard earlier answers, even though the path itself has not changed.
    fu->setWritablePath(data);
    EXPECT_EQ(fu->getStringFromFile("other.txt"), "saved");
    ASSERT_EQ(fu->fullPathForFilename("level.txt"), res + "level.txt");
    fu->setResourceRoot(tmp.path() + "/elsewhere");
    EXPECT_EQ(fu->fullPathForFilename("level.txt"), tmp.path() + "/elsewhere/level.txt");
}

TEST_F(FileUtilsTest, AFileReadAheadIsTakenOnceByTheNextRead) {
    // Each file holds its own name, which makes it plain whose bytes a read returned.
    for (const char* name : {"a.txt", "b.bin", "c.txt", "d.txt"}) writeFile(res + name, name);
    // A missing file and an empty name are mixed in to show that they do not disturb the others.
    fu->readAhead({"a.txt", "b.bin", "c.txt", "missing.txt", ""});
    ASSERT_TRUE(BackgroundJob::waitIdle(std::chrono::seconds(10)));
    // With the files deleted, a successful read can only come from the bytes held in memory; the
    // second read of a.txt finds neither and is empty.
    for (const char* name : {"a.txt", "b.bin", "c.txt"}) ASSERT_EQ(::unlink((res + name).c_str()), 0);

    // The bytes read ahead stand in for the file, once.
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "a.txt");
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "");
    EXPECT_EQ(fu->getDataFromFile(res + "b.bin"), (std::vector<unsigned char>{'b', '.', 'b', 'i', 'n'}));
    EXPECT_FALSE(fu->isFileExist("a.txt")) << "only whole-file reads take them";

    // A later read-ahead drops what is still untaken, and so does a write through this class.
    fu->readAhead({"d.txt"});
    ASSERT_TRUE(BackgroundJob::waitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(fu->getStringFromFile("c.txt"), "");
    writeFile(res + "d.txt", "changed");
    ASSERT_TRUE(fu->writeStringToFile("saved", data + "other.txt"));
    // The read-ahead held "d.txt" while the disk now says "changed". Writing an unrelated file was
    // enough to discard the held bytes, so the read goes back to the disk.
    EXPECT_EQ(fu->getStringFromFile("d.txt"), "changed");
}

TEST_F(FileUtilsTest, WholeFileReadsFailQuietlyAndKeepBinaryData) {
    std::string out = "stale";
    EXPECT_FALSE(fu->getContents("missing.bin", &out));
    EXPECT_EQ(out, "") << "a failed read leaves no old contents behind";
    EXPECT_FALSE(fu->getContents(res, &out)) << "a directory is not a file";
    EXPECT_FALSE(fu->getContents("", &out));
    EXPECT_FALSE(fu->getContents("asset.bin", nullptr));
    EXPECT_EQ(fu->getStringFromFile("missing.bin"), "");
    EXPECT_TRUE(fu->getDataFromFile("missing.bin").empty());
    EXPECT_TRUE(fu->getDataFromFile(data).empty());

    writeFile(res + "empty.bin", "");
    out = "stale";
    EXPECT_TRUE(fu->getContents("empty.bin", &out)) << "an empty file is a successful read";
    EXPECT_EQ(out, "");

    // Larger than one read() chunk, with NULs and high bytes throughout.
    std::string blob(200000, '\0');
    // Since 131 is odd, the products modulo 256 run through all byte values before repeating: 0,
    // 131, 6, 137 and so on.
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 131) & 0xff);
    writeFile(res + "asset.bin", blob);
    EXPECT_TRUE(fu->getContents("asset.bin", &out));
    EXPECT_EQ(out, blob);
    const std::vector<unsigned char> bytes = fu->getDataFromFile("asset.bin");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), blob);
}

TEST_F(FileUtilsTest, CreateDirectoryMakesMissingParents) {
    // With a mask of 0 the system removes no bits, so the modes below are exactly those that
    // createDirectory asked for.
    ScopedUmask mask(0);  // private whatever the umask: the writable tree holds the player's data
    const std::string nested = tmp.path() + "/a/b/c";
    EXPECT_TRUE(fu->createDirectory(nested));
    EXPECT_TRUE(isDir(nested));
    EXPECT_EQ(modeOf(tmp.path() + "/a"), 0700u);
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_TRUE(fu->createDirectory(nested)) << "an existing directory is success";
    // The doubled slash and the trailing one must not count as empty directory names.
    EXPECT_TRUE(fu->createDirectory(tmp.path() + "/a//d/e/"));
    EXPECT_TRUE(isDir(tmp.path() + "/a/d/e"));

    EXPECT_TRUE(fu->createDirectory("saves/slot1")) << "relative names go in the writable directory";
    EXPECT_TRUE(isDir(data + "saves/slot1"));

    writeFile(tmp.path() + "/file", "x");
    EXPECT_FALSE(fu->createDirectory(tmp.path() + "/file")) << "a file is not a directory";
    EXPECT_FALSE(fu->createDirectory(tmp.path() + "/file/below"));
    EXPECT_FALSE(fu->createDirectory(""));

    ScopedUmask strict(077);
    EXPECT_TRUE(fu->createDirectory(tmp.path() + "/private/inner"));
    EXPECT_EQ(modeOf(tmp.path() + "/private"), 0700u) << "the umask applies";
    EXPECT_EQ(modeOf(tmp.path() + "/private/inner"), 0700u);
}

TEST_F(FileUtilsTest, WriteStringToFileReplacesThroughRename) {
    // Under this mask an ordinary 0666 file ends up as 0644, the mode expected below.
    ScopedUmask mask(022);
    const std::string target = data + "profile.json";
    ASSERT_TRUE(fu->writeStringToFile("first version", target));
    EXPECT_EQ(modeOf(target), 0644u) << "an ordinary file under the umask, not a private temporary";

    struct stat before;
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    // Holding the old file open keeps its inode in use, so the new file cannot be given the same
    // number and the comparison below means something. It also lets the test read the old contents
    // after the replacement.
    const int oldFd = ::open(target.c_str(), O_RDONLY);
    ASSERT_GE(oldFd, 0);

    ASSERT_TRUE(fu->writeStringToFile("second", target));
    EXPECT_EQ(fu->getStringFromFile(target), "second");
    struct stat after;
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file renamed over the old, not rewritten in place";
    char buffer[64] = {};
    // "first version" is 13 bytes long. The buffer starts out zeroed, so the text is terminated
    // for the string comparison.
    EXPECT_EQ(::read(oldFd, buffer, sizeof buffer), 13);
    EXPECT_STREQ(buffer, "first version") << "a reader of the old file still sees all of it";
    ::close(oldFd);

    EXPECT_TRUE(fu->writeStringToFile("", data + "empty"));
    EXPECT_TRUE(fu->isFileExist(data + "empty"));
    EXPECT_TRUE(fu->writeStringToFile("rel", "relative.txt"));
    EXPECT_EQ(fu->getStringFromFile(data + "relative.txt"), "rel");

    // Missing parent directories are not created by a write; the call fails instead, and the
    // listing below shows that it leaves nothing behind.
    EXPECT_FALSE(fu->writeStringToFile("x", data + "no/such/dir/file"));
    EXPECT_FALSE(fu->writeStringToFile("x", data)) << "a directory name is not a file name";
    std::vector<std::string> names = listDir(data);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"empty", "profile.json", "relative.txt"})) << "no temporaries left";

    EXPECT_TRUE(fu->removeFile(target));
    EXPECT_FALSE(fu->isFileExist(target));
    EXPECT_FALSE(fu->removeFile(target));
}

TEST_F(FileUtilsTest, ReaderNeverSeesHalfAWrite) {
    const std::string target = data + "big.dat";
    // The two versions differ in both letter and length, so a truncated, mixed or empty read
    // equals neither of them.
    const std::string a(300000, 'a');
    const std::string b(100000, 'b');
    ASSERT_TRUE(fu->writeStringToFile(a, target));

    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, reads{0};
    std::thread reader([&] {
        std::string seen;
        while (!done.load()) {
            // Reads go straight to the path: FileUtils is not shared across threads in the game.
            const int fd = ::open(target.c_str(), O_RDONLY);
            if (fd < 0) {
                ++torn;  // the name must never be missing
                continue;
            }
            seen.clear();
            char chunk[65536];
            ssize_t n;
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0) seen.append(chunk, static_cast<size_t>(n));
            ::close(fd);
            // The contents are compared only after reading to the end of one descriptor, so a
            // replacement halfway through must still yield one complete version.
            if (seen != a && seen != b) ++torn;
            ++reads;
        }
    });
    // Starts with b, since a is already in place, and then alternates, so every write changes the
    // contents. The reader must then complete at least five reads before it is stopped, or a count
    // of zero torn reads could come from a thread that hardly ran.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(fu->writeStringToFile(i % 2 ? a : b, target));
    while (reads.load() < 5) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
