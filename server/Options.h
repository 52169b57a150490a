// Command line of korvel-server.
#pragma once

#include <string>
#include <vector>

namespace korvel::server {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8081;
    std::string dataDir;    // default: defaultDataDir()
    std::string tablesDir;  // default: defaultTablesDir()
    bool help = false;
};

// $XDG_DATA_HOME/korvel-server, else ~/.local/share/korvel-server.
std::string defaultDataDir();
// The source tree's assets/tables, fixed when the server was built.
std::string defaultTablesDir();

// Accepts "--name value" and "--name=value". False with a message for anything else.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage();

// Creates the directory and its parents; a directory it creates is private to the user (0700).
bool ensureDirectory(const std::string& dir, std::string& error);

}  // namespace korvel::server
