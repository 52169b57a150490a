/*
 * Walks an open zip archive with minizip and writes its entries below a target directory.
 * unzipOpenFile() gets the handle the other methods share; unzipFileToAndOverWrite() then steps
 * from entry to entry, checks the name, makes folders and hands file entries to
 * writeCurrentEntry(). The current position and the opened entry are state inside that handle, so
 * the loop opens an entry and writeCurrentEntry() closes it on each of its paths.
 */
#include "Base/ZipArchive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"

namespace {

const char* const kTag = "ZipArchive";

bool isDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// lstat() does not follow links, so a link whose target is gone still counts as existing and is
// kept unless overwriting is asked for.
bool exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // A signal came before a byte was written: the same range is tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // write() may take less than asked: if 1000 of 4096 bytes go out, the next round starts
        // 1000 further on with 3096 left.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ZipArchive::~ZipArchive() { unzipCloseFile(); }

bool ZipArchive::unzipOpenFile(const std::string& path) {
    // Closed first, so a failed open leaves no archive open and a count of 0.
    unzipCloseFile();
    unzFile file = unzOpen64(path.c_str());
    if (!file) return false;
    unz_global_info64 info;
    if (unzGetGlobalInfo64(file, &info) != UNZ_OK) {
        unzClose(file);
        return false;
    }
    m_zipFile = file;
    m_entryCount = info.number_entry;
    return true;
}

void ZipArchive::unzipCloseFile() {
    if (m_zipFile) unzClose(static_cast<unzFile>(m_zipFile));
    m_zipFile = nullptr;
    m_entryCount = 0;
}

bool ZipArchive::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    if (::mkdir(path.c_str(), 0755) == 0) return true;
    // mkdir() also reports EEXIST for a plain file of that name, hence the second look.
    return errno == EEXIST && isDirectory(path);
}

bool ZipArchive::isSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    if (name.find('\\') != std::string::npos) return false;
    if (name.find('\0') != std::string::npos) return false;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    size_t start = 0;
    // Compares whole parts between slashes, so "a..b" passes while "a/../b" is refused. The <=
    // also admits the empty part after a trailing slash; then start becomes size + 1 and the loop
    // ends.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool ZipArchive::unzipFileToAndOverWrite(const std::string& directory, bool overwrite) {
    if (!m_zipFile || directory.empty()) return false;
    unzFile file = static_cast<unzFile>(m_zipFile);
    const std::string root = directory.back() == '/' ? directory : directory + "/";

    int status = unzGoToFirstFile(file);
    // An archive without entries counts as fully unpacked.
    if (status == UNZ_END_OF_LIST_OF_FILE) return true;
    if (status != UNZ_OK) return false;

    bool allWritten = true;
    for (;;) {
        unz_file_info64 info;
        // The first call only learns the length of the name; the second fills a buffer of that
        // size plus a terminator.
        if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        std::vector<char> buffer(info.size_filename + 1, '\0');
        if (unzGetCurrentFileInfo64(file, &info, buffer.data(), buffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        // Built with its length, so a zero byte inside the name is kept and isSafeEntryName() can
        // refuse it.
        const std::string name(buffer.data(), info.size_filename);

        if (!isSafeEntryName(name)) {
            ELOG_WARN(kTag, "skipped an entry that would leave the target directory");
        } else if (name.back() == '/') {
            if (!createDirectory(root + name.substr(0, name.size() - 1))) {
                ELOG_WARN(kTag, "cannot create the directory of entry %s", name.c_str());
                allWritten = false;
            }
        } else {
            const std::string target = root + name;
            const std::string folder = target.substr(0, target.rfind('/') + 1);
            // The result is not needed: if the folder is missing, opening the temporary file in it
            // fails and is counted there.
            createDirectory(folder);
            // A file that is kept because overwriting is off does not count as a failure.
            if (!exists(target) || overwrite) {
                const int opened = m_password.empty() ? unzOpenCurrentFile(file)
                                                      : unzOpenCurrentFilePassword(file, m_password.c_str());
                if (opened != UNZ_OK) {
                    ELOG_WARN(kTag, "cannot open entry %s", name.c_str());
                    // An entry that cannot be opened ends the whole run, while a failed write only
                    // clears allWritten and goes on.
                    return false;
                }
                if (!writeCurrentEntry(target)) {
                    ELOG_WARN(kTag, "cannot write %s", target.c_str());
                    allWritten = false;
                }
            }
        }

        status = unzGoToNextFile(file);
        if (status == UNZ_END_OF_LIST_OF_FILE) break;
        if (status != UNZ_OK) return false;
    }
    return allWritten;
}

bool ZipArchive::writeCurrentEntry(const std::string& target) {
    unzFile file = static_cast<unzFile>(m_zipFile);
    // A fresh name beside the target; the file-mode mask applies to it as to any new file.
    std::string temp;
    int fd = -1;
    // O_EXCL refuses a name already in use, so the next number is tried, up to 100. Another error
    // would only repeat, so it ends the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".part" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // The caller opened the entry, so it is closed here even though nothing is read from it.
        unzCloseCurrentFile(file);
        return false;
    }
    bool ok = true;
    std::vector<char> chunk(kChunkSize);
    for (;;) {
        const int n = unzReadCurrentFile(file, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (n == 0) break;
        if (n < 0 || !writeAll(fd, chunk.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // The checksum is verified when an entry read to its end is closed.
    if (unzCloseCurrentFile(file) != UNZ_OK) ok = false;
    // close() can still report a failed write, so it is checked before the rename.
    if (::close(fd) != 0) ok = false;
    // Both names lie in one folder, so the rename replaces the target in one step.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}
