#pragma once
// The game's client talking over loopback HTTP: to korvel-server in-process (on a free port and a
// temporary data directory, restartable on the same directory), or to a canned server whose
// replies the test chooses and which records what it was sent.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../game/HttpsTestSupport.h"
#include "server/LocalServer.h"
#include "server/Options.h"

namespace server_client {

// 2024-03-10 10:00 in China time: inside an arena period, far from a refresh hour.
constexpr int64_t kServerTimeMs = 1710036000000LL;

class KorvelServerTest : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        m_serverDir = m_dir + "/server";
        std::filesystem::create_directories(m_serverDir);
        startServer();
        ZelqData::getInstance()->setIsLoginbyQQ(false);
        ZelqData::getInstance()->setCurrentStage(0);
        ZelqData::getInstance()->setRunType(0);
    }
    void TearDown() override {
        // The client first: nothing may still be on its way to the server.
        engine::HttpClient::destroyInstance();
        m_server.reset();
        ZelqData::getInstance()->setIsLoginbyQQ(true);
        ClientEnv::TearDown();
    }

    void startServer() {
        korvel::server::ServerConfig config;
        config.host = "127.0.0.1";
        config.port = 0;
        config.service.dataDir = m_serverDir;
        config.service.tablesDir = korvel::server::defaultTablesDir();
        config.service.clock = [this] { return m_nowMs.load(); };
        config.service.seed = 7;
        m_server = std::make_unique<korvel::server::LocalServer>(config);
        m_server->service().setObserver([this](const std::string& command, const Json::Value&, int code) {
            std::lock_guard<std::mutex> lock(m_handledMutex);
            m_handled.push_back({command, code});
        });
        https()->m_baseUrl = m_server->url();
    }
    // A new server process on the same data directory.
    void restartServer() {
        engine::HttpClient::destroyInstance();
        m_server.reset();
        startServer();
    }

    // (command, code) of every request the server has handled, in order.
    std::vector<std::pair<std::string, int>> handled() {
        std::lock_guard<std::mutex> lock(m_handledMutex);
        return m_handled;
    }
    // The commands refused since the start (code other than 1), by name.
    std::vector<std::string> refused() {
        std::vector<std::string> out;
        for (const auto& [command, code] : handled())
            if (code != 1) out.push_back(command);
        return out;
    }

    // Posts and waits until the answer has been posted `count` times in all.
    ::testing::AssertionResult postAndWait(const std::string& name, engine::Ref* object, const std::string& answer,
                                           size_t count = 0) {
        const size_t target = count ? count : m_recorder->count(answer) + 1;
        post(name, object);
        if (pump([&] { return m_recorder->count(answer) >= target; })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << name << " was not answered by " << answer;
    }

    // A new guest through the client, as the loading scene logs one in.
    ::testing::AssertionResult loginNewGuest() { return postAndWait("1004", param(2), "1005"); }

    // The reply body the server gives for a request of the profile's player, asked directly (not
    // through the client) in a session of its own.
    Json::Value ask(const std::string& command, const Json::Value& members) {
        Json::Value login(Json::objectValue);
        login["login"]["type"] = 0;
        login["login"]["uid"] = std::atoi(user()->m_uid.c_str());
        login["login"]["password"] = user()->m_password;
        const std::string cookie =
            m_server->service().handle(Tools::getInstance()->JsonToString(login)).setCookie;
        const size_t eq = cookie.find('=');
        korvel::server::Cookies session;
        if (eq != std::string::npos) session[cookie.substr(0, eq)] = cookie.substr(eq + 1, cookie.find(';') - eq - 1);
        Json::Value body(Json::objectValue);
        body[command] = members;
        return https_test::parse(m_server->service().handle(Tools::getInstance()->JsonToString(body), session).body);
    }

    std::string m_serverDir;
    std::unique_ptr<korvel::server::LocalServer> m_server;
    // The server's clock; a test may move it on (the server reads it on its own threads).
    std::atomic<int64_t> m_nowMs{kServerTimeMs};

private:
    std::mutex m_handledMutex;
    std::vector<std::pair<std::string, int>> m_handled;
};

// A loopback server answering every POST with the body the test gave for the command it names
// (an empty body when none was given), and serving files for GET paths.
class CannedServer {
public:
    struct Seen {
        std::string method;
        std::string path;
        std::string body;
        httplib::Headers headers;
    };

    CannedServer() {
        // A request is recorded in its handler, before its reply leaves: the server's logger runs
        // after the reply is written, so a client could handle the reply before it was recorded.
        m_server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Json::Value body = https_test::parse(req.body);
            std::string command = body.isObject() && body.size() == 1 ? body.getMemberNames()[0] : "";
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back({req.method, req.path, req.body, req.headers});
            auto it = m_replies.find(command);
            res.set_content(it == m_replies.end() ? std::string() : it->second, "application/json");
        });
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back({req.method, req.path, req.body, req.headers});
            auto it = m_files.find(req.path);
            if (it == m_files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        m_server.set_tcp_nodelay(true);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CannedServer() {
        m_server.stop();
        m_thread.join();
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void reply(const std::string& command, const std::string& body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[command] = body;
    }
    void file(const std::string& path, const std::string& bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_files[path] = bytes;
    }
    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    void forget() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.clear();
    }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_replies;
    std::map<std::string, std::string> m_files;
    std::vector<Seen> m_seen;
};

// A loopback port with nothing listening on it: connections are refused at once.
inline int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
}

}  // namespace server_client
