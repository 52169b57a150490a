#pragma once
// Files by name: read-only assets under the Resources root, and the writable directory.
#include <string>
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
    std::string fullPathForFilename(const std::string& filename);
    bool isFileExist(const std::string& filename);
    bool isDirectoryExist(const std::string& path);
    // Creates the directory and its missing parents (mode 0755 under the umask).
    bool createDirectory(const std::string& path);
    // Whole-file reads; false / empty when the file cannot be read.
    bool getContents(const std::string& filename, std::string* out);
    std::string getStringFromFile(const std::string& filename);
    std::vector<unsigned char> getDataFromFile(const std::string& filename);
    // Writes the whole file through a temporary file and a rename, so a reader never sees half of it.
    bool writeStringToFile(const std::string& data, const std::string& fullPath);
    bool removeFile(const std::string& fullPath);

private:
    FileUtils();
    std::string m_resourceRoot;
    std::string m_writablePath;
};

}  // namespace engine
