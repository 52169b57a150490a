// korvel-content [--names] <assets dir> <output Resources dir>
// Builds the placeholder Resources tree from the manifest files in
// <assets dir>/manifest (see tools/README.md). --names writes every picture's
// name on it, for finding which picture is which on screen.

#include "content_gen/ContentError.h"
#include "content_gen/Generator.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    content::GenerateOptions options;
    if (argc == 4 && std::strcmp(argv[1], "--names") == 0) {
        options.paint.drawNames = true;
        ++argv;
        --argc;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: korvel-content [--names] <assets dir> <output Resources dir>\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    try {
        content::GenerateReport r = content::generate(argv[1], argv[2], options);
        for (const auto& w : r.warnings) std::fprintf(stderr, "korvel-content: warning: %s\n", w.c_str());
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        std::printf("korvel-content: %zu files (%zu written, %zu unchanged, %zu removed) in %lld ms\n",
                    r.written + r.unchanged, r.written, r.unchanged, r.removed, static_cast<long long>(ms.count()));
        return 0;
    } catch (const content::ContentError& e) {
        std::fprintf(stderr, "korvel-content: error: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvel-content: internal error: %s\n", e.what());
        return 1;
    }
}
