// Cost of saving progress: one 1 KB value set and flushed, as the game does at checkpoints. The
// frame pays for the set and the hand-over to the store thread; the commit's cost, paid on the
// store thread, is the second figure.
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

void setFlush(benchmark::State& state, bool waitForCommit) {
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
        if (waitForCommit) store->waitForWrites();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(value.size()));
    engine::KeyValueStore::destroyInstance();
    removeTree(dir);
}

void BM_StoreSetFlush(benchmark::State& state) { setFlush(state, false); }
BENCHMARK(BM_StoreSetFlush);

void BM_StoreSetFlushCommitted(benchmark::State& state) { setFlush(state, true); }
BENCHMARK(BM_StoreSetFlushCommitted);

}  // namespace

BENCHMARK_MAIN();
