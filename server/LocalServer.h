// korvel-server's HTTP side: POST /parkour/controller on a loopback port, answered in order.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/GameService.h"

namespace httplib {
class Server;
}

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
    // One line per request (command, code, HTTP status, time); bodies and secrets never appear.
    std::function<void(const std::string&)> log;
};

class LocalServer {
public:
    static constexpr const char* kPath = "/parkour/controller";

    // Opens the service and binds the port, then serves on its own threads.
    // Throws std::runtime_error when the service cannot open or the port cannot be bound.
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
    void log(const std::string& line) const;

    std::string m_host;
    int m_port = 0;
    std::function<void(const std::string&)> m_log;
    std::unique_ptr<GameService> m_service;
    std::unique_ptr<httplib::Server> m_http;
    FifoGate m_gate;
    std::atomic<bool> m_listenEnded{false};
    std::thread m_thread;
};

}  // namespace korvel::server
