// The HTTP side under load: a taken port, many clients at once, slow and idle connections.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "ServerFixture.h"

namespace korvel::server::testing {
namespace {

// Opens a bare TCP connection to the loopback address, so that a test can send part of a request
// or nothing, which an HTTP client would not do. The caller has to close the descriptor; on
// failure it is closed here and -1 returned.
int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

TEST_F(ServerTest, APortAnotherServerListensOnIsRefused) {
    ServerConfig config;
    config.host = "127.0.0.1";
    config.port = m_server->port();
    // The second server gets its own data directory, so the taken port is the one thing the two
    // have in conflict.
    config.service.dataDir = makeTempDir();
    config.service.tablesDir = defaultTablesDir();
    // The refusal has to come from the constructor, as an exception, so that no half-started
    // server is left behind.
    EXPECT_THROW(LocalServer second(config), std::runtime_error);
    std::filesystem::remove_all(config.service.dataDir);
    // The first one still answers every request.
    EXPECT_GE(ok("checkDataVersion", obj({{"version", 1}}))["version"].asInt(), 1);
}

TEST_F(ServerTest, SixtyFourClientsLogInAndSyncAtOnce) {
    constexpr int kClients = 64;
    constexpr int kSyncs = 5;
    // Each thread writes only to its own element and the main thread reads after the joins, so
    // neither vector needs a lock.
    std::vector<int> uids(kClients, 0);
    std::vector<int> failures(kClients, 0);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // The number is captured by value, since the loop goes on changing c while the thread
        // runs.
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", m_server->port());
            auto login = client.Post(LocalServer::kPath, "{\"login\":{\"type\":0,\"uid\":null,\"password\":null}}\n",
                                     "application/json");
            // A failed login ends this client early and leaves its uid at 0, which the checks
            // after the joins report as well.
            if (!login || login->status != 200) {
                ++failures[c];
                return;
            }
            const Json::Value reply = parseJson(login->body);
            uids[c] = reply["loginResponse"]["user"]["id"].asInt();
            const std::string cookie = login->get_header_value("Set-Cookie");
            const httplib::Headers session{{"Cookie", cookie.substr(0, cookie.find(';'))}};
            for (int i = 0; i < kSyncs; ++i) {
                const std::string body = compact(obj({{"sync", obj({{"uid", uids[c]}, {"vary", obj({{"gold", i}})}})}}));
                auto res = client.Post(LocalServer::kPath, session, body, "application/json");
                if (!res || res->status != 200 || parseJson(res->body)["syncResponse"]["code"].asInt() != 1) ++failures[c];
            }
        });
    }
    for (auto& t : threads) t.join();
    for (int c = 0; c < kClients; ++c) EXPECT_EQ(failures[c], 0) << "client " << c;
    for (int uid : uids) EXPECT_NE(uid, 0);
    // Logins at the same moment must not be given the same account: 64 clients need 64 different
    // uids.
    std::set<int> distinct(uids.begin(), uids.end());
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kClients));
}

TEST_F(ServerTest, SlowAndIdleConnectionsNeitherStarveOthersNorStayOpen) {
    // start() reads the limit, so it takes effect with the restart.
    m_requestSeconds = 1;
    restart();
    // Eight connections trickling one header byte at a time, and twenty that send nothing.
    const std::string head = "POST /parkour/controller HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}";
    std::vector<int> slow, idle;
    for (int i = 0; i < 8; ++i) slow.push_back(connectTo(m_server->port()));
    for (int i = 0; i < 20; ++i) idle.push_back(connectTo(m_server->port()));
    // Lets the main thread end the sender before the whole request has gone out.
    std::atomic<bool> trickling{true};
    // The request is 67 bytes long, so at one byte each 100 ms it takes about 6.7 seconds, far
    // beyond the limit of one second. The pauses stay short, so a limit on silence alone would not
    // end these connections.
    std::thread trickle([&] {
        for (size_t i = 0; i < head.size() && trickling; ++i) {
            // Once the server has closed a connection, sending to it would raise SIGPIPE and end
            // the test process; the flag turns that into an error return.
            for (int fd : slow) ::send(fd, &head[i], 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // While the other connections hang, an ordinary request must still be answered within a
    // second, three times in a row.
    for (int round = 0; round < 3; ++round) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_GE(ok("checkDataVersion", obj({{"version", 1}}))["version"].asInt(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "round " << round;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Past the time limit the server has given up on all of them: each reads to its end.
    for (int fd : slow) EXPECT_GE(fd, 0);
    std::vector<int> all = slow;
    all.insert(all.end(), idle.begin(), idle.end());
    for (int fd : all) {
        // Limits each wait to ten seconds. If the server left a connection open, recv would return
        // -1 and the check below would fail instead of hanging.
        timeval wait{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        ssize_t n;
        std::string got;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) got.append(buffer, static_cast<size_t>(n));
        EXPECT_EQ(n, 0) << "the server closed the connection";
        // A close without a reply is accepted, but whatever was sent has to be a 408.
        if (!got.empty()) {
            EXPECT_NE(got.find(" 408 "), std::string::npos) << got;
        }
    }
    // The sender is stopped and joined before the descriptors are closed; otherwise it could write
    // to a number the system had already given to something else.
    trickling = false;
    trickle.join();
    for (int fd : all) ::close(fd);
}

}  // namespace
}  // namespace korvel::server::testing
