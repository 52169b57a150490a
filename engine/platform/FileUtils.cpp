#include "engine/platform/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"

namespace engine {
namespace {

const char* const kTag = "engine";

std::mutex g_instanceMutex;
FileUtils* g_instance = nullptr;

std::string currentDirectory() {
    std::string buffer(4096, '\0');
    while (getcwd(&buffer[0], buffer.size()) == nullptr) {
        if (errno != ERANGE) return "/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

bool isAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// Roots are kept absolute so a later chdir does not move them, and end in '/' so names append.
std::string normalizeDirectory(const std::string& path) {
    std::string dir = path;
    if (!isAbsolute(dir)) {
        std::string cwd = currentDirectory();
        if (cwd.back() != '/') cwd += '/';
        if (dir == "." || dir == "./") dir.clear();
        else if (dir.compare(0, 2, "./") == 0) dir.erase(0, 2);
        dir = cwd + dir;
    }
    if (dir.back() != '/') dir += '/';
    return dir;
}

std::string defaultWritablePath() {
    const std::string configured = settings::get("KORVEL_DATA", "");
    if (!configured.empty()) return configured;
    const std::string xdg = settings::get("XDG_DATA_HOME", "");
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (isAbsolute(xdg)) return xdg + (xdg.back() == '/' ? "" : "/") + "korvel/";
    const std::string home = settings::get("HOME", "");
    if (!home.empty()) return home + (home.back() == '/' ? "" : "/") + ".local/share/korvel/";
    // No home at all (some service accounts): keep the data beside the game rather than fail.
    return "korvel-data/";
}

bool pathExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

template <typename Container>
bool readWholeFile(const std::string& path, Container* out) {
    out->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // The size is only a hint: pipes and growing files read to the end regardless.
    if (S_ISREG(st.st_mode) && st.st_size > 0) out->reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            out->clear();
            return false;
        }
        if (n == 0) break;
        out->insert(out->end(), buffer, buffer + n);
    }
    ::close(fd);
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

FileUtils::FileUtils() {
    setResourceRoot(settings::get("KORVEL_RESOURCES", "Resources/"));
    setWritablePath(defaultWritablePath());
}

void FileUtils::setResourceRoot(const std::string& root) {
    m_resourceRoot = normalizeDirectory(root);
    forgetLookUps();
}

void FileUtils::setWritablePath(const std::string& path) {
    m_writablePath = normalizeDirectory(path);
    forgetLookUps();
}

void FileUtils::forgetLookUps() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resolved.clear();
    m_readAhead.reset();
}

void FileUtils::readAhead(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names)
        if (!name.empty()) paths.push_back(fullPathForFilename(name));
    auto ahead = std::make_shared<ReadAhead>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_readAhead = ahead;
    }
    if (paths.empty()) return;
    // The worker holds only what it fills, so it may outlive this object.
    std::thread([ahead, paths = std::move(paths), job = BackgroundJob::start()]() mutable {
        for (const std::string& path : paths) {
            std::string bytes;
            if (!readWholeFile(path, &bytes)) continue;
            std::lock_guard<std::mutex> lock(ahead->mutex);
            ahead->files.emplace(path, std::move(bytes));
        }
        job.done();
    }).detach();
}

bool FileUtils::takeReadAhead(const std::string& fullPath, std::string* out) {
    std::shared_ptr<ReadAhead> ahead;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ahead = m_readAhead;
    }
    if (!ahead) return false;
    std::lock_guard<std::mutex> lock(ahead->mutex);
    auto found = ahead->files.find(fullPath);
    if (found == ahead->files.end()) return false;
    *out = std::move(found->second);
    ahead->files.erase(found);
    return true;
}

std::string FileUtils::getWritablePath() {
    if (!isDirectory(m_writablePath) && !createDirectory(m_writablePath)) {
        const int err = errno;
        logOnce("writable:" + m_writablePath, LogLevel::Error, kTag, "cannot create the writable directory %s: %s",
                m_writablePath.c_str(), std::strerror(err));
    }
    return m_writablePath;
}

std::string FileUtils::fullPathForFilename(const std::string& filename) {
    if (filename.empty() || isAbsolute(filename)) return filename;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_resolved.find(filename);
    if (found != m_resolved.end()) return found->second;
    // Saved copies in the writable directory override the shipped assets of the same name.
    std::string writable = m_writablePath + filename;
    return m_resolved.emplace(filename, pathExists(writable) ? std::move(writable) : m_resourceRoot + filename)
        .first->second;
}

bool FileUtils::isFileExist(const std::string& filename) {
    if (filename.empty()) return false;
    struct stat st;
    return ::stat(fullPathForFilename(filename).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& path) {
    if (path.empty()) return false;
    return isDirectory(fullPathForFilename(path));
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    // Whatever it made, once it is there.
    struct Forget {
        FileUtils* files;
        ~Forget() { files->forgetLookUps(); }
    } forget{this};
    // Relative names are created in the writable directory: the Resources tree is read-only.
    const std::string full = isAbsolute(path) ? path : m_writablePath + path;
    if (isDirectory(full)) return true;
    size_t pos = 1;
    for (;;) {
        const size_t slash = full.find('/', pos);
        const std::string prefix = full.substr(0, slash);
        // Private: the writable tree holds the player's store, credentials and pictures.
        if (!prefix.empty() && prefix.back() != '/' && ::mkdir(prefix.c_str(), 0700) != 0) {
            // EEXIST covers a parent made meanwhile by someone else; a file in the way fails below.
            if (errno != EEXIST) return false;
        }
        if (slash == std::string::npos || slash + 1 >= full.size()) break;
        pos = slash + 1;
    }
    return isDirectory(full);
}

bool FileUtils::getContents(const std::string& filename, std::string* out) {
    if (!out) return false;
    if (filename.empty()) {
        out->clear();
        return false;
    }
    const std::string path = fullPathForFilename(filename);
    return takeReadAhead(path, out) || readWholeFile(path, out);
}

std::string FileUtils::getStringFromFile(const std::string& filename) {
    std::string text;
    getContents(filename, &text);
    return text;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) {
    std::vector<unsigned char> data;
    if (filename.empty()) return data;
    const std::string path = fullPathForFilename(filename);
    std::string ahead;
    if (takeReadAhead(path, &ahead)) data.assign(ahead.begin(), ahead.end());
    else readWholeFile(path, &data);
    return data;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) {
    if (fullPath.empty() || fullPath.back() == '/') return false;
    const std::string target = isAbsolute(fullPath) ? fullPath : m_writablePath + fullPath;
    const size_t slash = target.rfind('/');
    const std::string dir = target.substr(0, slash + 1);
    const std::string base = target.substr(slash + 1);

    // The temporary sits in the target's directory so the rename stays on one filesystem and is atomic.
    // O_EXCL with a per-process counter keeps concurrent writers off each other's temporaries; mode
    // 0666 lets the umask decide, as for any ordinary file.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + "." + base + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        ELOG_WARN(kTag, "cannot write %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    // fsync before the rename: otherwise a power cut can leave the new name on an empty file.
    bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    const bool renamed = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    const int err = ok ? errno : savedErrno;
    forgetLookUps();
    if (renamed) return true;
    ::unlink(temp.c_str());
    ELOG_WARN(kTag, "cannot write %s: %s", target.c_str(), std::strerror(err));
    return false;
}

bool FileUtils::removeFile(const std::string& fullPath) {
    if (fullPath.empty()) return false;
    const std::string target = isAbsolute(fullPath) ? fullPath : m_writablePath + fullPath;
    const bool removed = ::unlink(target.c_str()) == 0;
    forgetLookUps();
    return removed;
}

}  // namespace engine
