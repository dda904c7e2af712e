/*
 * Checks that DesktopPaths resolves home, the XDG data, cache and config directories, and the
 * temporary directory from the environment it is given. Each test therefore builds its own
 * QProcessEnvironment through environment.
 */
#include "platform/desktop/DesktopPaths.h"

#include <gtest/gtest.h>

using namespace plindo::desktop;

namespace {

QProcessEnvironment environment(std::initializer_list<std::pair<const char*, const char*>> vars) {
    QProcessEnvironment env;
    for (const auto& [name, value] : vars)
        env.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return env;
}

TEST(DesktopPathsTest, FollowsTheXdgBaseDirectories) {
    const DesktopPaths paths(environment({{"HOME", "/home/ann"},
                                          {"XDG_DATA_HOME", "/data"},
                                          {"XDG_CACHE_HOME", "/cache/"},
                                          {"XDG_CONFIG_HOME", "/config"},
                                          {"TMPDIR", "/var/tmp"}}));
    EXPECT_EQ(paths.homeDirectory(), "/home/ann");
    EXPECT_EQ(paths.applicationSupportDirectory(), "/data");
    // Cache and settings get "Plindo" appended and the data directory does not. The trailing slash
    // in "/cache/" still yields "/cache/Plindo".
    EXPECT_EQ(paths.cacheDirectory(), "/cache/Plindo");
    EXPECT_EQ(paths.settingsDirectory(), "/config/Plindo");
    EXPECT_EQ(paths.configHome(), "/config");
    EXPECT_EQ(paths.temporaryDirectory(), "/var/tmp");
}

TEST(DesktopPathsTest, UnsetOrRelativeVariablesMeanTheirDefaults) {
    // A relative XDG_DATA_HOME and TMPDIR are treated as unset, so data falls back to
    // $HOME/.local/share and the temporary directory to /tmp.
    const DesktopPaths paths(environment(
        {{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "relative/data"}, {"TMPDIR", "tmp"}}));
    EXPECT_EQ(paths.applicationSupportDirectory(), "/home/ann/.local/share");
    EXPECT_EQ(paths.cacheDirectory(), "/home/ann/.cache/Plindo");
    EXPECT_EQ(paths.settingsDirectory(), "/home/ann/.config/Plindo");
    EXPECT_EQ(paths.temporaryDirectory(), "/tmp");
}

TEST(DesktopPathsTest, SystemPathsAreThemselves) {
    const DesktopPaths paths(environment({{"HOME", "/home/ann"}}));
    // An absolute system path comes back unchanged, while home joins its argument onto HOME.
    EXPECT_EQ(paths.system("/usr/share/backgrounds"), "/usr/share/backgrounds");
    EXPECT_EQ(paths.home("Pictures"), "/home/ann/Pictures");
}

} // namespace
