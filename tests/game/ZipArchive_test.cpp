/*
 * Builds small zip archives with minizip in a temporary folder and checks what ZipArchive unpacks
 * from them: contents, permissions, refused names, overwriting and failures. Each test starts with
 * a newly created ZipArchive; open() writes the entries to disk, opens the result and checks the
 * entry count, and the test then unpacks into target and inspects the disk through listTree() and
 * readFile(). SetUp() only composes the target path and does not create the folder, so unpacking
 * has to make it unless a test did so first. Damaged and non-zip files bypass open(), which
 * demands success.
 */
#include "Base/ZipArchive.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ControlsTestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string name;
    std::string data;
    bool stored = false;  // uncompressed, so a test can find and damage the bytes
};

// Writes a zip archive of the entries (names as given, "../" and all).
bool writeZip(const std::string& path, const std::vector<Entry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    bool ok = true;
    for (const Entry& entry : entries) {
        zip_fileinfo info = {};
        // The first failure clears ok, and the && then skips the remaining minizip calls while the
        // loop runs out.
        ok = ok && zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : Z_DEFAULT_COMPRESSION) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    // zipClose stands before ok so that it runs even after a failed entry; swapped, the && would
    // skip it and the handle would stay open.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file also reads as "", so a test expecting an empty file needs listTree() to prove
    // that it exists.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the bytes are on disk before the
// next line reads them. Existing content is replaced.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every file under the folder, relative to it.
std::vector<std::string> listTree(const fs::path& root) {
    std::vector<std::string> names;
    std::error_code ignored;
    // With the error code passed in, a missing root gives the end iterator instead of an
    // exception, and the list comes back empty.
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator(); ++it)
        names.push_back(fs::relative(it->path(), root).generic_string());
    // Directory order is unspecified; sorting lets tests compare with a fixed list, where "sub"
    // comes before "sub/data.bin".
    std::sort(names.begin(), names.end());
    return names;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        base = dir.path();
        // The trailing slash matters: tests append entry names straight to this string.
        target = base + "/out/";
        zip = engine::RefPtr<ZipArchive>(ZipArchive::create());
    }

    // Writes the archive and opens it.
    void open(const std::vector<Entry>& entries) {
        // The counter gives every archive of one test its own file name.
        const std::string path = base + "/fixture" + std::to_string(++archives) + ".zip";
        ASSERT_TRUE(writeZip(path, entries));
        ASSERT_TRUE(zip->unzipOpenFile(path));
        ASSERT_EQ(zip->getEntryCount(), entries.size());
    }

    controls_test::TempDir dir;
    std::string base;
    std::string target;
    engine::RefPtr<ZipArchive> zip;
    int archives = 0;
};

TEST_F(ZipArchiveTest, ExtractsFilesAndFoldersInChunks) {
    // 10000 is 4096 + 4096 + 1808, so the last chunk is a partial one.
    const std::string big(10000, 'x');  // spans three 4096-byte chunks
    open({{"hello.txt", "hello"}, {"sub/", ""}, {"sub/data.bin", big}, {"sub/empty.txt", ""}});
    // The mask turns 0777 into 0755 and 0666 into 0644, the modes checked below. It applies to the
    // whole process, so it is restored before an assertion can leave the test.
    const mode_t mask = ::umask(022);
    const bool ok = zip->unzipFileToAndOverWrite(target, false);
    ::umask(mask);
    ASSERT_TRUE(ok);
    EXPECT_EQ(listTree(target), (std::vector<std::string>{"hello.txt", "sub", "sub/data.bin", "sub/empty.txt"}));
    EXPECT_EQ(readFile(target + "hello.txt"), "hello");
    EXPECT_EQ(readFile(target + "sub/data.bin"), big);
    EXPECT_EQ(readFile(target + "sub/empty.txt"), "");
    // Folders and files as any program makes them under the usual mask: nobody else may write.
    struct stat info;
    ASSERT_EQ(::stat((target + "sub").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((target + "hello.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(ZipArchiveTest, EntriesThatWouldLeaveTheTargetAreSkipped) {
    const std::string absolute = base + "/abs.txt";
    // "sub/../../evil2.txt" enters sub, returns to the target and then climbs to base. Skipped
    // entries do not count as failures: the result is still true.
    open({{"../evil.txt", "x"},
          {absolute, "x"},
          {"sub/../../evil2.txt", "x"},
          {"..\\evil3.txt", "x"},
          {"C:evil4.txt", "x"},
          {"ok.txt", "fine"}});
    EXPECT_TRUE(zip->unzipFileToAndOverWrite(target, false));
    // The backslash and "C:" names would be ordinary file names on a POSIX system, so this exact
    // listing is what shows they were not created inside the target.
    EXPECT_EQ(listTree(target), std::vector<std::string>{"ok.txt"});
    EXPECT_FALSE(fs::exists(base + "/evil.txt"));
    EXPECT_FALSE(fs::exists(base + "/evil2.txt"));
    EXPECT_FALSE(fs::exists(absolute));
}

TEST_F(ZipArchiveTest, EntryNamesAreJudgedByTheirParts) {
    // Dots inside a longer part, as in "..a", are fine, but a part that is exactly ".." is refused
    // even where the path stays inside, as in "a/..". The last name is built with its length,
    // since a plain literal would end at the NUL.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"a.txt", true},       {"a/b/c.txt", true},   {"a/./b", true},      {"..a/b..", true},
        {"dir/", true},        {"", false},           {"/etc/passwd", false}, {"..", false},
        {"a/../../b", false},  {"a/..", false},       {"a\\b", false},       {"C:/x", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) EXPECT_EQ(ZipArchive::isSafeEntryName(c.first), c.second) << c.first;
}

TEST_F(ZipArchiveTest, ExistingFilesAreReplacedOnlyWhenAsked) {
    open({{"a.txt", "archive"}});
    ASSERT_TRUE(zip->unzipFileToAndOverWrite(target, false));
    writeFile(target + "a.txt", "edited");
    // Keeping the existing file still counts as success.
    ASSERT_TRUE(zip->unzipFileToAndOverWrite(target, false));
    EXPECT_EQ(readFile(target + "a.txt"), "edited");
    ASSERT_TRUE(zip->unzipFileToAndOverWrite(target, true));
    EXPECT_EQ(readFile(target + "a.txt"), "archive");
}

TEST_F(ZipArchiveTest, AnUnwritableTargetFailsAndWritesNothing) {
    writeFile(base + "/plain", "a file");
    open({{"a.txt", "x"}, {"sub/", ""}, {"sub/b.txt", "y"}});
    // A plain file stands where a parent folder is needed, so no folder can be created below it.
    EXPECT_FALSE(zip->unzipFileToAndOverWrite(base + "/plain/out/", false));
    EXPECT_EQ(readFile(base + "/plain"), "a file");
}

TEST_F(ZipArchiveTest, AFileWhereAFolderMustGoFailsThatEntryOnly) {
    fs::create_directories(target);
    writeFile(target + "sub", "in the way");
    open({{"a.txt", "x"}, {"sub/", ""}, {"sub/b.txt", "y"}, {"z.txt", "z"}});
    // Both entries under sub fail and make the result false, yet z.txt, which follows them, is
    // still written.
    EXPECT_FALSE(zip->unzipFileToAndOverWrite(target, false));
    EXPECT_EQ(listTree(target), (std::vector<std::string>{"a.txt", "sub", "z.txt"}));
    EXPECT_EQ(readFile(target + "sub"), "in the way");
}

TEST_F(ZipArchiveTest, EntriesTwoLevelsBelowAMissingFolderAreNotWritten) {
    open({{"top.txt", "t"}, {"deep/er/x.txt", "x"}});
    EXPECT_FALSE(zip->unzipFileToAndOverWrite(target, false));
    // The target itself gets created, but not even "deep" is left behind for the entry that needs
    // two new levels.
    EXPECT_EQ(listTree(target), std::vector<std::string>{"top.txt"});
}

TEST_F(ZipArchiveTest, ADamagedEntryFailsAndLeavesNoFileBehind) {
    const std::string payload = "0123456789abcdefghijklmnopqrstuvwxyz";
    const std::string path = base + "/damaged.zip";
    ASSERT_TRUE(writeZip(path, {{"bad.txt", payload, true}}));
    std::string bytes = readFile(path);
    const size_t at = bytes.find(payload);
    ASSERT_NE(at, std::string::npos);
    // This turns '5' (0x35) into 0x15. The length stays the same, so only the checksum stored in
    // the archive reveals the change.
    bytes[at + 5] ^= 0x20;
    writeFile(path, bytes);
    ASSERT_TRUE(zip->unzipOpenFile(path));
    EXPECT_FALSE(zip->unzipFileToAndOverWrite(target, false));
    EXPECT_TRUE(listTree(target).empty());
}

TEST_F(ZipArchiveTest, NothingToUnpackWithoutAnArchive) {
    EXPECT_FALSE(zip->unzipFileToAndOverWrite(target, false));
    EXPECT_FALSE(zip->unzipOpenFile(base + "/missing.zip"));
    writeFile(base + "/junk.zip", "this is not a zip archive");
    EXPECT_FALSE(zip->unzipOpenFile(base + "/junk.zip"));
    EXPECT_FALSE(zip->isOpen());
    // A failed unpack without an archive must not create the target folder either.
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(ZipArchiveTest, CreateDirectoryMakesOneLevel) {
    EXPECT_TRUE(zip->createDirectory(base + "/one"));
    EXPECT_TRUE(zip->createDirectory(base + "/one"));  // already there
    EXPECT_FALSE(zip->createDirectory(base + "/two/three"));
    writeFile(base + "/file", "");
    // An existing path counts as success only if it is a folder.
    EXPECT_FALSE(zip->createDirectory(base + "/file"));
}

}  // namespace
