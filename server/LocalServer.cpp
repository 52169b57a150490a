#include "server/LocalServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace korvel::server {

FifoGate::Turn::Turn(FifoGate& gate) : m_gate(gate) {
    std::unique_lock<std::mutex> lock(m_gate.m_mutex);
    const uint64_t ticket = m_gate.m_next++;
    m_gate.m_cv.wait(lock, [&] { return m_gate.m_serving == ticket; });
}

FifoGate::Turn::~Turn() {
    {
        std::lock_guard<std::mutex> lock(m_gate.m_mutex);
        ++m_gate.m_serving;
    }
    m_gate.m_cv.notify_all();
}

uint64_t FifoGate::waiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_next - m_serving - (m_next > m_serving ? 1 : 0);
}

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
// Connection threads: an idle keep-alive connection holds one, so there are several; the
// FifoGate still lets one request at a time reach the service.
constexpr size_t kConnectionThreads = 8;

// The pairs of a Cookie header ("a=1; b=2"); a name given twice keeps its first value.
Cookies parseCookies(const std::string& header) {
    Cookies cookies;
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        const std::string pair = header.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        if (eq != std::string::npos) {
            const size_t first = pair.find_first_not_of(' ');
            const size_t last = pair.find_last_not_of(' ');
            if (first < eq) cookies.emplace(pair.substr(first, eq - first), pair.substr(eq + 1, last - eq));
        }
        pos = end + 1;
    }
    return cookies;
}

}  // namespace

LocalServer::LocalServer(const ServerConfig& config)
    : m_host(config.host),
      m_log(config.log),
      m_service(std::make_unique<GameService>(config.service)),
      m_http(std::make_unique<httplib::Server>()) {
    m_http->new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
    m_http->set_payload_max_length(GameService::kMaxBodyBytes);
    m_http->set_tcp_nodelay(true);  // replies are small; do not let them wait for an ACK
    m_http->set_keep_alive_timeout(5);
    m_http->set_read_timeout(10, 0);

    m_http->Post(kPath, [this](const httplib::Request& req, httplib::Response& res) {
        const auto start = std::chrono::steady_clock::now();
        Reply reply;
        {
            FifoGate::Turn turn(m_gate);
            reply = m_service->handle(req.body, parseCookies(req.get_header_value("Cookie")));
        }
        res.status = reply.status;
        if (!reply.setCookie.empty()) res.set_header("Set-Cookie", reply.setCookie);
        res.set_content(reply.body, kJsonType);
        const auto us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
        char line[160];
        std::snprintf(line, sizeof line, "%s code=%d status=%d %.2fms",
                      reply.command.empty() ? "-" : reply.command.c_str(), reply.code, reply.status, us / 1000.0);
        log(line);
    });
    m_http->Get(kPath, [this](const httplib::Request&, httplib::Response& res) {
        const Reply reply = GameService::refusal(405, "the game server takes POST requests");
        res.status = reply.status;
        res.set_content(reply.body, kJsonType);
        log("- code=0 status=405 (GET)");
    });
    // Refusals the HTTP layer makes itself (an oversized body, an unknown path) get the same
    // JSON error form as the service's own.
    m_http->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        const std::string error = res.status == 413   ? "request body over 1 MiB"
                                  : res.status == 404 ? std::string("no such path; the game posts to ") + kPath
                                                      : "bad HTTP request";
        const Reply reply = GameService::refusal(res.status, error);
        res.set_content(reply.body, kJsonType);
        log("- code=0 status=" + std::to_string(res.status));
        return httplib::Server::HandlerResponse::Handled;
    }));

    if (config.port == 0) {
        m_port = m_http->bind_to_any_port(m_host);
        if (m_port <= 0) throw std::runtime_error("cannot bind " + m_host + " on any port");
    } else {
        if (config.port < 0 || config.port > 65535) throw std::runtime_error("port out of range");
        if (!m_http->bind_to_port(m_host, config.port))
            throw std::runtime_error("cannot bind " + m_host + ":" + std::to_string(config.port) +
                                     " (in use, or not an address of this machine)");
        m_port = config.port;
    }
    // The socket listens from the bind on; connections wait in its backlog until this runs.
    m_thread = std::thread([this] {
        m_http->listen_after_bind();
        m_listenEnded = true;
    });
    // stop() only reaches a server that has started running.
    while (!m_http->is_running() && !m_listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalServer::~LocalServer() { stop(); }

void LocalServer::stop() {
    if (m_thread.joinable()) {
        m_http->stop();
        m_thread.join();
    }
}

std::string LocalServer::url() const {
    const bool ipv6 = m_host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + m_host + "]" : m_host) + ":" + std::to_string(m_port);
}

void LocalServer::log(const std::string& line) const {
    if (m_log) m_log(line);
}

}  // namespace korvel::server
