/*
 * Tests HostPaths, which maps system paths and the user's home, support and temporary folders
 * under a host root, and HostSystemInfo, which reads the version, user name and languages from the
 * host state. It falls back to 26.1.0, "plindo" and en-US when the state sets none.
 */
#include "platform/standin/HostPaths.h"

#include "platform/standin/HostState.h"
#include "platform/standin/HostSystemInfo.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::host;

TEST(HostPaths, SystemPathsStayUnderTheRoot) {
    const HostPaths paths(HostRoot("/hostroot"), "plindo");
    // ".." cannot climb above the root: "/../../etc/passwd" and "/Library/../../../etc" both end
    // at "/hostroot/etc". Doubled and trailing slashes collapse, a relative path counts from the
    // root, and "..hidden" is an ordinary name.
    const std::pair<QString, QString> cases[] = {
        {"/Library/Caches/Desktop Pictures", "/hostroot/Library/Caches/Desktop Pictures"},
        {"/usr/bin/killall", "/hostroot/usr/bin/killall"},
        {"/", "/hostroot"},
        {"/../../etc/passwd", "/hostroot/etc/passwd"},
        {"/Library/../../../etc", "/hostroot/etc"},
        {"relative/x", "/hostroot/relative/x"},
        {"//double//slash/", "/hostroot/double/slash"},
        {"/..hidden/x", "/hostroot/..hidden/x"},
        {"/..", "/hostroot"},
    };
    for (const auto& [system, real] : cases)
        EXPECT_EQ(paths.system(system), real) << system.toStdString();
    EXPECT_EQ(paths.homeDirectory(), "/hostroot/Users/plindo");
    EXPECT_EQ(paths.applicationSupportDirectory(),
              "/hostroot/Users/plindo/Library/Application Support");
    EXPECT_EQ(paths.temporaryDirectory(), "/hostroot/private/tmp");
    // A user name is made into one folder name: "../x" becomes "..:x" and ".." becomes "_", so the
    // home always stays under "Users".
    EXPECT_EQ(HostPaths(HostRoot("/r"), "../x").homeDirectory(), "/r/Users/..:x");
    EXPECT_EQ(HostPaths(HostRoot("/r"), "..").homeDirectory(), "/r/Users/_");
}

TEST(HostSystemInfo, ReadsVersionUserAndLanguagesFromTheState) {
    QTemporaryDir root;
    HostState state{HostRoot(root.path())};
    // A state with nothing set yields the fallbacks.
    EXPECT_EQ(HostSystemInfo(state).operatingSystemVersion(), (OperatingSystemVersion{26, 1, 0}));
    EXPECT_EQ(HostSystemInfo(state).userName(), "plindo");
    EXPECT_EQ(HostSystemInfo(state).preferredLanguages(), QStringList{"en-US"});
    EXPECT_EQ(HostSystemInfo(state).appliedMessage(),
              "Done. Lock your Mac (⌃⌘Q) to see your lock screen wallpaper.");
    ASSERT_TRUE(state.update([](QJsonObject& s) {
        s.insert("osVersion", "15.7.2");
        s.insert("languages", QJsonArray{"de-CH", "fr"});
    }));
    EXPECT_EQ(HostSystemInfo(state).operatingSystemVersion(), (OperatingSystemVersion{15, 7, 2}));
    EXPECT_EQ(HostSystemInfo(state).preferredLanguages(), (QStringList{"de-CH", "fr"}));
    // Missing minor and patch parts become 0, so "14" reads as 14.0.0.
    EXPECT_EQ(HostSystemInfo::parseVersion("14"), (OperatingSystemVersion{14, 0, 0}));
}
