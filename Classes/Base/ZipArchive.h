#pragma once
// Unpacks a zip archive into a directory. Entries whose names would leave that directory
// (absolute names, a ".." part, backslashes, drive letters) are skipped. Each entry's directory
// is created one level deep, so an archive lists its folders before what they hold (as zip
// tools write them). A file is written beside its target and moved into place once complete,
// so a failed write never leaves a half file or destroys the one it was to replace.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

class ZipArchive : public engine::Ref {
public:
    static constexpr size_t kChunkSize = 4096;

    static ZipArchive* create() { return engine::createWithInit<ZipArchive>(); }
    ~ZipArchive() override;
    bool init() { return true; }

    // Opens the archive (closing one opened before); true when one is open.
    bool unzipOpenFile(const std::string& path);
    void unzipCloseFile();
    bool isOpen() const { return m_zipFile != nullptr; }
    // Entries of the open archive (0 when none is open).
    uint64_t getEntryCount() const { return m_entryCount; }

    // One directory level (its parent must exist), mode 0755 under the process's file-mode mask.
    // True when it was created or already is a directory.
    bool createDirectory(const std::string& path);

    // Writes every entry under `directory`; an existing file is replaced only with `overwrite`.
    // False when no archive is open, an entry cannot be read, or any entry could not be written
    // (the others are still written).
    bool unzipFileToAndOverWrite(const std::string& directory, bool overwrite);

    // Whether an entry name stays inside the directory it is unpacked into.
    static bool isSafeEntryName(const std::string& name);

    ZipArchive() = default;

private:
    // Unpacks the current entry's data into `target`; false when reading or writing fails.
    bool writeCurrentEntry(const std::string& target);

    void* m_zipFile = nullptr;  // the open archive handle
    std::string m_password;     // none is set; encrypted entries then cannot be opened
    uint64_t m_entryCount = 0;
};
