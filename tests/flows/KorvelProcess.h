#pragma once
// The built korvel program run as its own process, with silent audio and a throw-away output
// file. A run that outlives its time limit is killed and reported as such, so a hung program fails
// its test instead of running into the test timeout.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef KORVEL_EXECUTABLE
#error "the build names the korvel program in KORVEL_EXECUTABLE"
#endif

namespace korvelprocess {

struct Outcome {
    int status = -1;        // the exit code; -1 when it did not exit normally
    bool timedOut = false;  // killed at the time limit
    std::string output;     // stdout and stderr together
};

// `environment` holds NAME=VALUE settings added to the test's own.
inline Outcome run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   int limitSeconds = 300) {
    Outcome outcome;
    char pattern[] = "/tmp/korvel-output-XXXXXX";
    const int out = ::mkstemp(pattern);
    if (out < 0) return outcome;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::setenv("KORVEL_AUDIO", "null", 1);
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv{const_cast<char*>(KORVEL_EXECUTABLE)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(KORVEL_EXECUTABLE, argv.data());
        ::_exit(127);
    }
    ::close(out);
    if (pid > 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
        int raw = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            outcome.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
        } else if (done == pid && WIFEXITED(raw)) {
            outcome.status = WEXITSTATUS(raw);
        }
    }
    std::ifstream text(pattern);
    std::stringstream buffer;
    buffer << text.rdbuf();
    outcome.output = buffer.str();
    std::remove(pattern);
    return outcome;
}

}  // namespace korvelprocess
