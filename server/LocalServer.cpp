/*
 * Carries the game protocol over HTTP on plain POSIX sockets. An accept thread gives each
 * connection a detached thread, which parses requests out of a byte buffer, passes them to
 * answer() and writes the reply back. Calls into the one shared GameService go through a first-in,
 * first-out gate, so connections take turns in the order they reached it. The set of open
 * descriptors, guarded by its mutex, enforces the connection limit and lets stop() reach threads
 * it cannot join. Malformed or oversized requests are refused here and never reach the service.
 */
#include "server/LocalServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace korvel::server {

// Takes the next ticket and sleeps until it is served. Drawing the ticket under the mutex fixes
// the order; a bare mutex would not promise first come, first served.
FifoGate::Turn::Turn(FifoGate& gate) : m_gate(gate) {
    std::unique_lock<std::mutex> lock(m_gate.m_mutex);
    const uint64_t ticket = m_gate.m_next++;
    m_gate.m_cv.wait(lock, [&] { return m_gate.m_serving == ticket; });
}

FifoGate::Turn::~Turn() {
    {
        std::lock_guard<std::mutex> lock(m_gate.m_mutex);
        // Changed under the mutex, so a waiter cannot test the old value and then fall asleep past
        // the notification.
        ++m_gate.m_serving;
    }
    // Wakes all waiters because each waits for its own ticket; waking just one could pick a thread
    // whose turn has not come, and the gate would stall.
    m_gate.m_cv.notify_all();
}

// Counts the waiting turns without the one being served: with m_next 5 and m_serving 2, ticket 2
// is running and 3 and 4 wait, so 5 - 2 - 1 = 2. An idle gate has both counters equal and gives 0.
uint64_t FifoGate::waiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_next - m_serving - (m_next > m_serving ? 1 : 0);
}

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr size_t kMaxHeaderBytes = 16 * 1024;

std::string lower(std::string text) {
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
    // be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Blank text has no first character to keep, and substr would throw on npos.
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The pairs of a Cookie header ("a=1; b=2"); a name given twice keeps its first value.
Cookies parseCookies(const std::string& header) {
    Cookies cookies;
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        const std::string pair = header.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        // The pair splits at its first '=', so "t=x==" keeps the value "x==". Pieces without '='
        // or with a blank name are skipped rather than failing the request.
        if (eq != std::string::npos && !trim(pair.substr(0, eq)).empty())
            cookies.emplace(trim(pair.substr(0, eq)), trim(pair.substr(eq + 1)));
        pos = end + 1;
    }
    return cookies;
}

// Waits until the socket can be read or written, at most until the deadline.
bool waitFor(int fd, short events, SteadyClock::time_point deadline) {
    // Loops so that a signal only restarts the wait with the time still left, not the full time
    // again. A hang-up or socket error also makes poll return a positive count; the recv or send
    // that follows then reports it.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

// Appends what the peer sent; false on end of stream, an error or the deadline.
bool readSome(int fd, std::string& buffer, SteadyClock::time_point deadline) {
    // The deadline is a point in time, not a duration, so a caller that reads in many small pieces
    // does not gain time with each piece.
    if (!waitFor(fd, POLLIN, deadline)) return false;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

bool writeAll(int fd, const std::string& data, SteadyClock::time_point deadline) {
    size_t sent = 0;
    while (sent < data.size()) {
        if (!waitFor(fd, POLLOUT, deadline)) return false;
        // send may take only part of the data, hence the offset. MSG_NOSIGNAL turns a write to a
        // closed connection into an error; without it SIGPIPE would by default end the whole
        // process.
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        // A status not listed still yields a well-formed status line, just with a generic text.
        default: return "Error";
    }
}

}  // namespace

struct LocalServer::Request {
    std::string method;
    // The request target as sent, query included; answer() cuts the query off.
    std::string path;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

// The service is built before any socket is opened, so a database or table error throws without a
// port being taken. A time limit of zero or less becomes 5 seconds. Port 0 lets the system pick a
// free port.
LocalServer::LocalServer(const ServerConfig& config)
    : m_host(config.host),
      m_requestSeconds(config.requestSeconds > 0 ? config.requestSeconds : 5),
      m_log(config.log),
      m_service(std::make_unique<GameService>(config.service)) {
    if (config.port < 0 || config.port > 65535) throw std::runtime_error("port out of range");
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(config.port);
    if (::getaddrinfo(m_host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        throw std::runtime_error("cannot bind " + m_host + ": not an address of this machine");
    std::string why;
    // A host name can resolve to several addresses; the first that both binds and listens is used,
    // and the later ones are left alone.
    for (addrinfo* a = found; a && m_listenFd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        // SO_REUSEADDR only lets a restart bind past connections in TIME_WAIT; unlike
        // SO_REUSEPORT it never lets a second server share a port that one listens on.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, kListenBacklog) == 0) {
            m_listenFd = fd;
        } else {
            // Read before close, which may overwrite errno. After several failures the last one is
            // reported.
            why = std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (m_listenFd < 0)
        throw std::runtime_error("cannot bind " + m_host + ":" + port + " (" + why +
                                 "; in use, or not an address of this machine)");
    // Asks the socket for its real port, which differs from the configured one when that was 0.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    m_port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    // The pipe lets stop() interrupt the accept thread's endless poll.
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listenFd);
        // The destructor does not run when a constructor throws, so the listening socket had to be
        // closed by hand first.
        throw std::runtime_error("cannot start the server: " + std::string(std::strerror(errno)));
    }
    // Connections wait in the backlog from the listen on, until the loop takes them.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LocalServer::~LocalServer() { stop(); }

void LocalServer::stop() {
    // After a finished stop() the thread is no longer joinable, so a second call, such as the
    // destructor's, does nothing and closes no descriptor twice.
    if (!m_acceptThread.joinable()) return;
    const char byte = 1;
    while (::write(m_wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    // Joined before the connections are shut down: from here on nothing can add to the set, so the
    // pass below misses no late arrival. The loop also polls the descriptors closed at the end.
    m_acceptThread.join();
    {
        std::unique_lock<std::mutex> lock(m_connectionsMutex);
        m_stopping = true;
        // Ends every read and write in progress; each connection's thread then leaves.
        for (int fd : m_connections) ::shutdown(fd, SHUT_RDWR);
        // Detached threads cannot be joined, so the emptying set stands in for a join. The wait
        // releases the mutex, which the threads need to remove their entries.
        m_connectionsCv.wait(lock, [this] { return m_connections.empty(); });
    }
    ::close(m_listenFd);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void LocalServer::acceptLoop() {
    for (;;) {
        pollfd p[2] = {{m_listenFd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked before the listening socket, so a stop wins over connections still in the
        // backlog. The byte is left unread, since the loop ends here.
        if (p[1].revents) return;
        if (!(p[0].revents & POLLIN)) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // replies are small
        {
            std::lock_guard<std::mutex> lock(m_connectionsMutex);
            if (m_connections.size() >= kMaxConnections) {
                ::close(fd);
                log("- connection refused: " + std::to_string(kMaxConnections) + " open already");
                continue;
            }
            // Entered before the thread starts, so both the limit and stop() count a connection
            // whose thread has not run yet.
            m_connections.insert(fd);
        }
        std::thread([this, fd] {
            serve(fd);
            ::close(fd);
            std::lock_guard<std::mutex> lock(m_connectionsMutex);
            m_connections.erase(fd);
            m_connectionsCv.notify_all();
        }).detach();
    }
}

// One connection: requests one after another (keep-alive), each read whole within the request
// time limit of its first byte; an idle connection is closed after the same time.
void LocalServer::serve(int fd) {
    const auto limit = std::chrono::seconds(m_requestSeconds);
    std::string buffer;
    for (;;) {
        // Bytes left from the previous read mean the client already sent its next request, so the
        // idle wait is skipped. The request's deadline starts only after this line.
        if (buffer.empty() && !readSome(fd, buffer, SteadyClock::now() + limit)) return;
        const auto deadline = SteadyClock::now() + limit;
        // Answers a request that cannot be processed and ends the connection: callers return right
        // after, because the start of a next request in the buffer is no longer known.
        const auto refuse = [&](int status, const std::string& error) {
            Reply reply = GameService::refusal(status, error);
            const std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) +
                                     "\r\nContent-Type: " + kJsonType + "\r\nContent-Length: " +
                                     std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
            writeAll(fd, head + reply.body, SteadyClock::now() + limit);
            log("- code=0 status=" + std::to_string(status));
            // Closing with unread bytes would reset the connection and lose the reply on its
            // way: take (and drop) what the client still sends, for a while.
            ::shutdown(fd, SHUT_WR);
            const auto lingerUntil = SteadyClock::now() + limit;
            std::string drained;
            while (readSome(fd, drained, lingerUntil)) drained.clear();
        };

        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (buffer.size() > kMaxHeaderBytes) return refuse(431, "request headers over 16 KiB");
            if (!readSome(fd, buffer, deadline)) {
                if (SteadyClock::now() >= deadline) refuse(408, "the request did not arrive in time");
                return;
            }
        }
        // Needed besides the check in the loop: one read adds up to 16384 bytes, so the end of the
        // headers can arrive in the same read that passes the limit.
        if (headerEnd > kMaxHeaderBytes) return refuse(431, "request headers over 16 KiB");

        Request request;
        const std::string head = buffer.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t sp1 = requestLine.find(' ');
        // A missing first space carries npos over, so one test covers both. For "POST /x HTTP/1.1"
        // the spaces are at 4 and 7, giving a path of 7 - 4 - 1 = 2 characters.
        const size_t sp2 = sp1 == std::string::npos ? sp1 : requestLine.find(' ', sp1 + 1);
        if (sp2 == std::string::npos) return refuse(400, "bad HTTP request");
        request.method = requestLine.substr(0, sp1);
        request.path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        const std::string version = requestLine.substr(sp2 + 1);
        if (version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(400, "bad HTTP request");
        // The head was cut before its final line break, so the last header has none after it: the
        // search gives npos and the loop ends. A request without headers skips the loop.
        while (lineEnd != std::string::npos && lineEnd < head.size()) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0) return refuse(400, "bad HTTP request");
            const std::string name = lower(line.substr(0, colon));
            const std::string value = trim(line.substr(colon + 1));
            // Repeated headers are joined, as HTTP allows (Cookie with "; ").
            auto [it, added] = request.headers.emplace(name, value);
            if (!added) it->second += (name == "cookie" ? "; " : ", ") + value;
        }
        // Chunked bodies are not decoded, so their end could not be found; only a Content-Length
        // is accepted.
        if (request.headers.count("transfer-encoding"))
            return refuse(411, "request bodies need a Content-Length");
        size_t length = 0;
        const auto contentLength = request.headers.find("content-length");
        if (contentLength != request.headers.end()) {
            const std::string& text = contentLength->second;
            // Twelve digits cannot overflow stoull, and the digit test keeps it from throwing or
            // taking a sign. A repeated header, joined to "5, 5", fails here on the comma.
            if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
                return refuse(400, "bad HTTP request");
            length = static_cast<size_t>(std::stoull(text));
        }
        // Decided on the announced length, before waiting for the body; exactly 1048576 bytes
        // still pass.
        if (length > GameService::kMaxBodyBytes) return refuse(413, "request body over 1 MiB");
        const auto expect = request.headers.find("expect");
        // Such a client holds its body back until told to go on. The interim reply is left out
        // when the whole body has already arrived.
        if (expect != request.headers.end() && lower(expect->second) == "100-continue" &&
            buffer.size() < headerEnd + 4 + length)
            writeAll(fd, "HTTP/1.1 100 Continue\r\n\r\n", deadline);
        while (buffer.size() < headerEnd + 4 + length) {
            if (!readSome(fd, buffer, deadline)) {
                if (SteadyClock::now() >= deadline) refuse(408, "the request did not arrive in time");
                return;
            }
        }
        request.body = buffer.substr(headerEnd + 4, length);
        // Removes just this request; the bytes of a following one stay for the next round.
        buffer.erase(0, headerEnd + 4 + length);

        const Reply reply = answer(request);
        const auto connection = request.headers.find("connection");
        const bool close = version == "HTTP/1.0" ||
                           (connection != request.headers.end() && lower(connection->second) == "close");
        std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                               "\r\nContent-Type: " + kJsonType + "\r\nContent-Length: " +
                               std::to_string(reply.body.size()) + "\r\n";
        if (!reply.setCookie.empty()) response += "Set-Cookie: " + reply.setCookie + "\r\n";
        response += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        // Sending gets a fresh time limit, as reading the request and waiting for the gate may
        // have used up the old one.
        if (!writeAll(fd, response + reply.body, SteadyClock::now() + limit) || close) return;
        {
            std::lock_guard<std::mutex> lock(m_connectionsMutex);
            // Without this check a further request already in the buffer could still be handled
            // after stop() began.
            if (m_stopping) return;
        }
    }
}

Reply LocalServer::answer(const Request& request) {
    // Without a '?' find gives npos and the whole path is kept.
    const std::string path = request.path.substr(0, request.path.find('?'));
    if (path != kPath) {
        log("- code=0 status=404");
        return GameService::refusal(404, std::string("no such path; the game posts to ") + kPath);
    }
    if (request.method != "POST") {
        // The method comes from the client and may be long, so the log takes 16 characters at
        // most.
        log("- code=0 status=405 (" + request.method.substr(0, 16) + ")");
        return GameService::refusal(405, "the game server takes POST requests");
    }
    // Started before the gate, so the logged time includes the wait for other requests: 1530
    // microseconds print as 1.53ms.
    const auto start = SteadyClock::now();
    Reply reply;
    {
        // Held only for the service call; the block ends before logging, so the next request need
        // not wait for that.
        FifoGate::Turn turn(m_gate);
        const auto cookie = request.headers.find("cookie");
        reply = m_service->handle(request.body, parseCookies(cookie == request.headers.end() ? "" : cookie->second));
    }
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - start).count();
    char line[160];
    // The buffer bounds the line: snprintf cuts longer text instead of overrunning.
    std::snprintf(line, sizeof line, "%s code=%d status=%d %.2fms", reply.command.empty() ? "-" : reply.command.c_str(),
                  reply.code, reply.status, us / 1000.0);
    log(line);
    return reply;
}

std::string LocalServer::url() const {
    const bool ipv6 = m_host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + m_host + "]" : m_host) + ":" + std::to_string(m_port);
}

// Runs on the accept thread and on connection threads, possibly at once, so the callback must cope
// with concurrent calls. An empty callback turns logging off.
void LocalServer::log(const std::string& line) const {
    if (m_log) m_log(line);
}

}  // namespace korvel::server
