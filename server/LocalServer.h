// korvel-server's HTTP side: POST /parkour/controller on a loopback port, answered in order.
// A small HTTP/1.1 server of its own: one thread per connection (up to kMaxConnections), keep-
// alive, Content-Length bodies only, and time limits per request rather than per read, so slow
// or idle connections cost a thread for a few seconds at most and never starve the others.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "server/GameService.h"

namespace korvel::server {

// Admits callers one at a time in the order they arrived (a ticket lock): requests are
// processed in the order the server finished reading them, whatever connection they came on.
class FifoGate {
public:
    class Turn {
    public:
        explicit Turn(FifoGate& gate);
        ~Turn();

    private:
        FifoGate& m_gate;
    };

    // Callers waiting for their turn.
    uint64_t waiting();

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    uint64_t m_next = 0;
    uint64_t m_serving = 0;
};

struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 8081;  // 0: any free port
    ServiceConfig service;
    // A request must arrive whole (headers and body) this long after its first byte, and an idle
    // keep-alive connection is closed after as long.
    int requestSeconds = 5;
    // One line per request (command, code, HTTP status, time); bodies and secrets never appear.
    std::function<void(const std::string&)> log;
};

class LocalServer {
public:
    static constexpr const char* kPath = "/parkour/controller";
    static constexpr size_t kMaxConnections = 256;
    static constexpr int kListenBacklog = 128;

    // Opens the service and binds the port, then serves on its own threads. Throws
    // std::runtime_error when the service cannot open or the port cannot be bound (a port another
    // server listens on is refused, never shared).
    explicit LocalServer(const ServerConfig& config);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return m_port; }
    std::string url() const;  // http://host:port
    GameService& service() { return *m_service; }
    // Requests read and waiting for the one being processed.
    uint64_t waitingRequests() { return m_gate.waiting(); }
    void stop();

private:
    struct Request;
    void log(const std::string& line) const;
    void acceptLoop();
    void serve(int fd);
    Reply answer(const Request& request);

    std::string m_host;
    int m_port = 0;
    int m_requestSeconds = 5;
    std::function<void(const std::string&)> m_log;
    std::unique_ptr<GameService> m_service;
    FifoGate m_gate;
    int m_listenFd = -1;
    int m_wake[2] = {-1, -1};  // a byte here ends the accept loop
    std::thread m_acceptThread;
    // Open connections, each served by a thread of its own that ends by leaving this set.
    std::mutex m_connectionsMutex;
    std::condition_variable m_connectionsCv;
    std::set<int> m_connections;
    bool m_stopping = false;
};

}  // namespace korvel::server
