/*
 * Turns the argument list into a filled Options record and prepares directories on disk. The
 * parser normalises both spellings of an option to a name and a value, stores the value as it
 * goes, and fills in default directories only after the whole list has been accepted. Failures
 * come back as false plus a message, so after a refusal the record may already hold the earlier
 * options.
 */
#include "server/Options.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace korvel::server {

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored and the lookup moves on to HOME; with neither usable,
    // the directory is relative to the working directory.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/korvel-server";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/korvel-server";
    return "korvel-server-data";
}

std::string defaultTablesDir() {
#ifdef KORVEL_SERVER_TABLES_DIR
    return KORVEL_SERVER_TABLES_DIR;
#else
    return "assets/tables";
#endif
}

std::string usage() {
    return "Usage: korvel-server [options]\n"
           "Serves the Korvel game protocol (POST /parkour/controller) over plain HTTP.\n"
           "\n"
           "  --host H      address to listen on (default 127.0.0.1)\n"
           "  --port N      port to listen on, 0 for any free port (default 8081)\n"
           "  --data DIR    directory of the server's database (default " +
           defaultDataDir() +
           ")\n"
           "  --tables DIR  configuration tables to serve (default " +
           defaultTablesDir() +
           ")\n"
           "  --help        print this text\n";
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Cuts at the first '=' only, so "--data=/srv/a=b" keeps "/srv/a=b" as its value.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            if (hasValue) {
                error = "--help takes no value";
                return false;
            }
            // Parsing goes on after help, so a bad option later in the list is still refused.
            out.help = true;
            continue;
        }
        if (name != "--host" && name != "--port" && name != "--data" && name != "--tables") {
            error = "unknown option '" + args[i] + "'";
            return false;
        }
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        if (name == "--port") {
            char* end = nullptr;
            errno = 0;
            const long port = std::strtol(value.c_str(), &end, 10);
            // A nonzero errno catches overflow and *end catches trailing text, as in "80x". The
            // sign test is needed for "-0" and "+80", which would pass the range check.
            if (errno || *end || value[0] == '-' || value[0] == '+' || port < 0 || port > 65535) {
                error = "--port needs a number from 0 to 65535, not '" + value + "'";
                return false;
            }
            out.port = static_cast<int>(port);
        } else if (name == "--host") {
            out.host = value;
        } else if (name == "--data") {
            out.dataDir = value;
        } else {
            out.tablesDir = value;
        }
    }
    // Empty values were refused above, so an empty field here means that the option was not given.
    if (out.dataDir.empty()) out.dataDir = defaultDataDir();
    if (out.tablesDir.empty()) out.tablesDir = defaultTablesDir();
    return true;
}

bool ensureDirectory(const std::string& dir, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    // create_directories also returns false when there was nothing new to create, so the second
    // check decides whether that was a failure.
    if (!fs::create_directories(dir, ec) && !fs::is_directory(dir)) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    ::chmod(dir.c_str(), 0700);
    return true;
}

}  // namespace korvel::server
