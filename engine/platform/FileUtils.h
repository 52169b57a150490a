#pragma once
// Files by name: read-only assets under the Resources root, and the writable directory.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Resources root (setting KORVEL_RESOURCES, default "Resources/"), always ending in '/'.
    const std::string& getResourceRoot() const { return m_resourceRoot; }
    void setResourceRoot(const std::string& root);
    // Writable directory (setting KORVEL_DATA, default $XDG_DATA_HOME/korvel or ~/.local/share/korvel),
    // always ending in '/', created on first use.
    std::string getWritablePath();
    void setWritablePath(const std::string& path);

    // An absolute name stays as it is; a relative one is looked up in the writable directory
    // first, then under the Resources root. A name found nowhere gives its Resources path.
    // A name is looked up once: the answer is kept until a root changes or this class creates,
    // writes or removes something (so a copy saved through it is found), not for a copy put in the
    // writable directory by anyone else. Any thread.
    std::string fullPathForFilename(const std::string& filename);
    bool isFileExist(const std::string& filename);
    bool isDirectoryExist(const std::string& path);
    // Creates the directory and its missing parents (mode 0755 under the umask).
    bool createDirectory(const std::string& path);
    // Whole-file reads; false / empty when the file cannot be read.
    bool getContents(const std::string& filename, std::string* out);
    std::string getStringFromFile(const std::string& filename);
    std::vector<unsigned char> getDataFromFile(const std::string& filename);
    // Reads the named files on a worker thread: the next whole-file read of each takes the bytes
    // read instead of reading the disk. A loading step names the files that its last frames
    // read, so those frames wait on no disk. What the next call finds untaken is dropped, and
    // so is everything when this class creates, writes or removes a file.
    void readAhead(const std::vector<std::string>& names);
    // Writes the whole file through a temporary file and a rename, so a reader never sees half of it.
    bool writeStringToFile(const std::string& data, const std::string& fullPath);
    bool removeFile(const std::string& fullPath);

private:
    FileUtils();
    void forgetLookUps();
    // The bytes read ahead for the file, taken out; false when there are none.
    bool takeReadAhead(const std::string& fullPath, std::string* out);

    struct ReadAhead {
        std::mutex mutex;
        std::map<std::string, std::string> files;  // by full path
    };

    std::string m_resourceRoot;
    std::string m_writablePath;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::string> m_resolved;  // relative name -> full path
    std::shared_ptr<ReadAhead> m_readAhead;  // shared with the worker filling it
};

}  // namespace engine
