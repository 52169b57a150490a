// Cost of one profile sync on loopback, the request the client sends most: an in-process
// korvel-server on a fresh data directory, one keep-alive client sending "sync" after "sync".
// Reported per request (wall time: the work happens on the server's threads), with the median
// and the 99th percentile of the individual requests as counters.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/reader.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "server/LocalServer.h"
#include "server/Options.h"

namespace {

// mkdtemp fills in the XXXXXX in place, so the pattern has to be a writable array. Returns an
// empty string when the directory can't be made.
std::string makeTempDir() {
    char pattern[] = "/tmp/korvel-bench-server-XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir ? std::string(dir) : std::string();
}

void BM_ServerSync(benchmark::State& state) {
    const std::string dir = makeTempDir();
    if (dir.empty()) {
        state.SkipWithError("mkdtemp failed");
        return;
    }
    {
        // The server and client live in this inner block so that both are gone before the data
        // directory is deleted below.
        korvel::server::ServerConfig config;
        // Port 0 lets the system pick a free port; the client asks the server which one it got.
        config.port = 0;
        config.service.dataDir = dir;
        config.service.tablesDir = korvel::server::defaultTablesDir();
        korvel::server::LocalServer server(config);

        httplib::Client client("127.0.0.1", server.port());
        client.set_keep_alive(true);
        // Without this, small writes could be held back waiting for an acknowledgement, and that
        // wait would show up in the timings.
        client.set_tcp_nodelay(true);
        auto created = client.Post(korvel::server::LocalServer::kPath,
                                   "{\"login\":{\"type\":0,\"uid\":null,\"password\":null}}\n", "application/json");
        Json::Value reply;
        std::istringstream in(created ? created->body : "");
        Json::CharReaderBuilder builder;
        std::string errors;
        if (!created || !Json::parseFromStream(builder, in, &reply, &errors)) {
            state.SkipWithError("guest login failed");
            return;
        }
        const std::string uid = std::to_string(reply["loginResponse"]["user"]["id"].asInt());
        // The session the login opened (name=value before the attributes).
        const std::string cookie = created->get_header_value("Set-Cookie");
        // With "a=b; Path=/" this keeps "a=b"; with no semicolon, find gives npos and the whole
        // value is kept.
        const httplib::Headers session{{"Cookie", cookie.substr(0, cookie.find(';'))}};

        std::vector<double> samples;
        // Room for every sample up front, so push_back doesn't reallocate during the measured
        // loop.
        samples.reserve(static_cast<size_t>(state.max_iterations));
        int gold = 0;
        for (auto _ : state) {
            // Gold goes up by one each time, so no two requests carry the same body. The body is
            // built before the sample's clock starts.
            const std::string body = "{\"sync\":{\"vary\":{\"gold\":" + std::to_string(++gold) + ",\"uid\":" + uid +
                                     "},\"uid\":" + uid + "}}\n";
            const auto start = std::chrono::steady_clock::now();
            auto res = client.Post(korvel::server::LocalServer::kPath, session, body, "application/json");
            samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            // A 200 status alone is not enough: the reply body must also contain "code":1.
            if (!res || res->status != 200 || res->body.find("\"code\":1") == std::string::npos) {
                state.SkipWithError("sync failed");
                break;
            }
        }
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
        if (!samples.empty()) {
            std::sort(samples.begin(), samples.end());
            state.counters["p50_ms"] = samples[samples.size() / 2];
            // With 1000 samples the median is index 500 and the 99th percentile index 990.
            state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
        }
    }
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_ServerSync)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
