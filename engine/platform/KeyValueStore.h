#pragma once
// Durable key-value store (SQLite, file "UserDefault.sqlite" in the writable directory, mode 0600).
// Keys are any text. Every value is kept in memory (read when the store opens), so reads and set*
// never wait for the disk and a change another program makes to the file while the store is open
// is not seen. set* changes take effect at once for readers; flush() hands them to the store's own
// thread, which commits them in the order flushed: once committed, killing the process loses none
// of them. waitForWrites() waits for that; destroying the store (a normal exit) does it too.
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
    // Hands every change since the last flush to the store thread to commit; returns at once.
    void flush();
    // Waits until every flushed change is committed (or, when the file refuses it, logged and kept
    // in memory): for moments the process may end without a normal exit, such as the background.
    void waitForWrites();

    // The store file; opened lazily in the writable directory unless set before first use.
    const std::string& getFilePath() const { return m_path; }
    // Test seam: reopen the store on another file. Flushed changes reach the current file first;
    // unflushed ones are dropped, as a crash would.
    void openAt(const std::string& path);

    ~KeyValueStore();

private:
    KeyValueStore();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
};

}  // namespace engine
