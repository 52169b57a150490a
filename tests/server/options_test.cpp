// The command line of korvel-server.
#include <gtest/gtest.h>

#include <cstdlib>

#include "server/Options.h"

namespace korvel::server {
namespace {

// An option's value may follow as the next argument or after an equals sign; the call mixes the
// two forms.
TEST(ServerOptions, AcceptsEveryOptionInBothForms) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--port", "9000", "--host=0.0.0.0", "--data", "/tmp/d", "--tables=/tmp/t"}, o, error))
        << error;
    EXPECT_EQ(o.port, 9000);
    EXPECT_EQ(o.host, "0.0.0.0");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.tablesDir, "/tmp/t");
    EXPECT_FALSE(o.help);

    Options defaults;
    // An empty command line is valid and leaves the defaults in place.
    ASSERT_TRUE(parseOptions({}, defaults, error));
    EXPECT_EQ(defaults.port, 8081);
    EXPECT_EQ(defaults.host, "127.0.0.1");  // loopback unless asked otherwise
    EXPECT_EQ(defaults.dataDir, defaultDataDir());
    EXPECT_EQ(defaults.tablesDir, defaultTablesDir());

    Options help;
    ASSERT_TRUE(parseOptions({"--help"}, help, error));
    EXPECT_TRUE(help.help);
}

TEST(ServerOptions, RefusesWrongOptionsWithAMessage) {
    // Among these, 70000 lies above the highest port, 65535; "80x" starts as a number but does not
    // end as one; --help takes no value; and "9000" has no option name.
    const std::vector<std::vector<std::string>> cases = {
        {"--verbose"}, {"--port"}, {"--port", "abc"}, {"--port", "70000"}, {"--port", "-1"}, {"--port=+80"},
        {"--port", "80x"}, {"--host="}, {"--data"}, {"--help=yes"}, {"9000"},
    };
    for (const auto& args : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(parseOptions(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

TEST(ServerOptions, DataDirectoryFollowsXdgThenHome) {
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, since the setenv calls below may invalidate the pointer getenv returned.
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/srv/xdg", 1);
    EXPECT_EQ(defaultDataDir(), "/srv/xdg/korvel-server");
    // A relative path is passed over, so the directory under HOME is used.
    setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    setenv("HOME", "/home/runner", 1);
    EXPECT_EQ(defaultDataDir(), "/home/runner/.local/share/korvel-server");
    // Restores the variable for later tests in this process, and removes it if it was not set
    // before.
    if (savedXdg) setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace korvel::server
