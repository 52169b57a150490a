#pragma once
// korvel-server as its own process on a loopback port of its own choosing (port 0, read back from
// the line it prints when it listens), with a private data directory. A port picked here and
// handed over could be taken by another test's server in between.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class ServerProcess {
public:
    ServerProcess(const std::string& binary, const std::string& dataDir) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(binary.c_str(), binary.c_str(), "--host", "127.0.0.1", "--port", "0", "--data", dataDir.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~ServerProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::kill(m_pid, SIGCONT);  // a held server must run to end
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }
    // Waits (up to 5 s) until the server says where it listens.
    bool ready() {
        const std::string prefix = "listening on ";
        std::string line;
        for (int waited = 0; m_url.empty() && m_pid > 0 && m_out >= 0 && waited < 5000;) {
            pollfd wait{m_out, POLLIN, 0};
            if (::poll(&wait, 1, 100) <= 0) {
                waited += 100;
                continue;
            }
            char c = 0;
            if (::read(m_out, &c, 1) != 1) break;  // the server ended
            if (c != '\n') {
                line += c;
                continue;
            }
            const size_t at = line.find(prefix);
            if (at != std::string::npos) m_url = line.substr(at + prefix.size());
            line.clear();
        }
        return !m_url.empty();
    }
    std::string url() const { return m_url; }
    // Holds the server still (its connections stay open) until go(): a test can look at the game
    // while the reply it asked for is still on its way.
    void hold() { if (m_pid > 0) ::kill(m_pid, SIGSTOP); }
    void go() { if (m_pid > 0) ::kill(m_pid, SIGCONT); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_url;
};
