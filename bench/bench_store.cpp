// Cost of saving progress: one 1 KB value set and made durable, as the game does at checkpoints.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>

#include "engine/platform/KeyValueStore.h"

namespace {

std::string makeTempDir() {
    char pattern[] = "/tmp/korvel-bench-store-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) : std::string();
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

void removeTree(const std::string& dir) { nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

void BM_StoreSetFlush(benchmark::State& state) {
    const std::string dir = makeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->openAt(dir + "/UserDefault.sqlite");
    const std::string value(1024, 'x');
    for (auto _ : state) {
        store->setStringForKey("progress", value);
        store->flush();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(value.size()));
    engine::KeyValueStore::destroyInstance();
    removeTree(dir);
}
BENCHMARK(BM_StoreSetFlush);

}  // namespace

BENCHMARK_MAIN();
