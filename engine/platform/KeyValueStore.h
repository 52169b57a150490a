#pragma once
// Durable key-value store (SQLite, file "UserDefault.sqlite" in the writable directory, mode 0600).
// Keys are any text. set* changes take effect at once for readers; flush() commits them durably.
// Values read or written are also kept in memory (but for long ones), so reads are cheap; a change
// another program makes to the file while the store is open is not seen.
#include <memory>
#include <string>

struct sqlite3;

namespace engine {

class KeyValueStore {
public:
    static KeyValueStore* getInstance();
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Commits every change since the last flush; after it returns, a crash loses none of them.
    void flush();

    // The store file; opened lazily in the writable directory unless set before first use.
    const std::string& getFilePath() const { return m_path; }
    // Test seam: reopen the store on another file (closes the current one without flushing).
    void openAt(const std::string& path);

    ~KeyValueStore();

private:
    KeyValueStore();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
};

}  // namespace engine
