#pragma once

// Turns a merged manifest into the files of the Resources tree and writes them.

#include "content_gen/Canvas.h"
#include "content_gen/Manifest.h"
#include "content_gen/Painter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

struct OutputFile {
    std::string path;  // relative to the Resources root
    Bytes bytes;
};

struct GenerateOptions {
    std::vector<std::string> fontPaths;  // empty: defaultFontPaths()
    unsigned threads = 0;  // 0: one per core, at most 8
    PaintOptions paint;    // drawNames writes every picture's name on it (debugging)
};

struct GenerateReport {
    size_t written = 0;    // files new or changed
    size_t unchanged = 0;  // files already holding the same bytes
    size_t removed = 0;    // files of an earlier run no entry writes any more
    std::vector<std::string> warnings;
};

// Every output file of the manifest, sorted by path. `assetsDir` is where the
// "copy" entries' sources lie. Throws ContentError.
std::vector<OutputFile> buildOutputs(const Manifest& m, const std::filesystem::path& assetsDir,
                                     const GenerateOptions& options, std::vector<std::string>* warnings = nullptr);

// Writes the files under `outDir`, leaving files that already hold the same
// bytes untouched, and removes the files an earlier run wrote that are no
// longer produced. The list of files written lives in outDir/.korvel-content-files;
// other files in outDir are never touched. Throws ContentError.
GenerateReport writeOutputs(const std::vector<OutputFile>& files, const std::filesystem::path& outDir);

// loadManifestDir(assetsDir / "manifest"), buildOutputs and writeOutputs.
GenerateReport generate(const std::filesystem::path& assetsDir, const std::filesystem::path& outDir,
                        const GenerateOptions& options = {});

// The name of the list of written files inside the Resources root.
extern const char* const kFileListName;

}  // namespace content
