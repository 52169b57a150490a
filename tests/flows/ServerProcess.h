#pragma once
// korvel-server as its own process on a free loopback port, with a private data directory.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::string& dataDir) {
        m_port = freePort();
        m_pid = ::fork();
        if (m_pid == 0) {
            const std::string port = std::to_string(m_port);
            ::execl(binary.c_str(), binary.c_str(), "--host", "127.0.0.1", "--port", port.c_str(), "--data",
                    dataDir.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ServerProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Waits until the server takes connections.
    bool ready() const {
        for (int i = 0; i < 500 && m_pid > 0; ++i) {
            if (connects()) return true;
            ::usleep(10000);
        }
        return false;
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }
    bool connects() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(m_port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        return ok;
    }

    int m_port = 0;
    pid_t m_pid = -1;
};
