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
    // Everything is made before the fork: the child only calls what is safe in a forked copy of
    // a program with threads (tests play several at once).
    std::vector<std::string> settings{"KORVEL_AUDIO=null"};
    settings.insert(settings.end(), environment.begin(), environment.end());
    // A later setting of a name wins over an earlier one (the test's own environment first).
    std::vector<std::string> all;
    for (char** entry = environ; *entry; ++entry) all.push_back(*entry);
    all.insert(all.end(), settings.begin(), settings.end());
    std::vector<std::string> merged;
    for (size_t i = 0; i < all.size(); ++i) {
        const std::string name = all[i].substr(0, all[i].find('=') + 1);
        bool overridden = false;
        for (size_t later = i + 1; later < all.size() && !overridden; ++later)
            overridden = all[later].compare(0, name.size(), name) == 0;
        if (!overridden) merged.push_back(all[i]);
    }
    std::vector<char*> envp;
    for (std::string& entry : merged) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(KORVEL_EXECUTABLE)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execve(KORVEL_EXECUTABLE, argv.data(), envp.data());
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
