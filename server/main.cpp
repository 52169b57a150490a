// korvel-server: the local game server. Prints one "listening" line once it accepts
// connections, one line per request on stderr, and stops cleanly on SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "server/LocalServer.h"
#include "server/Options.h"

int main(int argc, char** argv) {
    using namespace korvel::server;

    Options options;
    std::string error;
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "korvel-server: " << error << "\nTry 'korvel-server --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    if (!ensureDirectory(options.dataDir, error)) {
        std::cerr << "korvel-server: " << error << "\n";
        return 1;
    }

    // The signals are taken by sigwait below: block them before any server thread exists.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    ServerConfig config;
    config.host = options.host;
    config.port = options.port;
    config.service.dataDir = options.dataDir;
    config.service.tablesDir = options.tablesDir;
    config.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    try {
        LocalServer server(config);
        std::printf("korvel-server listening on %s\n", server.url().c_str());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "korvel-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
