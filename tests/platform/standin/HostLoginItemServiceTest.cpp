/*
 * Tests HostLoginItemService on a fresh HostState and HostPaths under a temporary root.
 * Registering writes an autostart desktop entry under the host home and records "enabled" in the
 * state, and unregistering removes both. status() is read back from the state's "loginItem" text.
 * An executable inside a build tree, marked by CMakeCache.txt, is not an installed location and is
 * refused.
 */
#include "platform/standin/HostLoginItemService.h"

#include "platform/standin/HostPaths.h"
#include "platform/standin/HostState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::host;

namespace {

// Members are built in declaration order: the temporary folder before the state that uses its
// path, then paths from the state's root, then the service from both. Reordering the fields would
// hand an unbuilt member to the next one.
struct LoginItemHost {
    explicit LoginItemHost(const QString& executable)
        : state(HostRoot(root.path() + "/root")), paths(state.root(), "plindo"),
          service(state, paths, executable) {}
    QTemporaryDir root;
    HostState state;
    HostPaths paths;
    HostLoginItemService service;
};

} // namespace

TEST(HostLoginItemService, RegistersAnAutostartEntryThatMarksTheLaunch) {
    QTemporaryDir install;
    // The path holds a space, a '$' and double quotes to exercise the Exec-line escaping. Nothing
    // is created there, and with no CMakeCache.txt above it, it counts as installed.
    const QString exe = install.path() + "/opt/Plindo $1 \"x\"/plindo";
    LoginItemHost host(exe);
    EXPECT_TRUE(host.service.isInstalledLocation());
    EXPECT_EQ(host.service.status(), LoginItemService::Status::notRegistered);

    ASSERT_TRUE(host.service.registerApp());
    EXPECT_EQ(host.service.status(), LoginItemService::Status::enabled);
    EXPECT_EQ(host.state.read()["loginItem"].toString(), "enabled");
    QFile entry(host.paths.home(".config/autostart/plindo.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    // The entry sets PLINDO_HOST_ROOT to the state's root, in double quotes, so the launched app
    // uses the same host root.
    EXPECT_TRUE(text.contains(R"("PLINDO_HOST_ROOT=)" + host.state.root().path() + "\""));
    // Inside the quoted argument $ and " are escaped, and the value escaping doubles backslashes.
    EXPECT_TRUE(text.contains(R"(Plindo \\$1 \\"x\\"/plindo" --launched-at-login)"))
        << text.toStdString();

    ASSERT_TRUE(host.service.unregisterApp());
    EXPECT_EQ(host.service.status(), LoginItemService::Status::notRegistered);
    // Unregistering deletes the desktop file as well as resetting the status.
    EXPECT_FALSE(QFileInfo::exists(entry.fileName()));
}

TEST(HostLoginItemService, ABuildTreeIsNoInstalledLocationAndIsRefused) {
    QTemporaryDir build;
    // CMakeCache.txt sits at the top of the temporary tree, two folders above the executable.
    QDir().mkpath(build.path() + "/src/app");
    QFile(build.path() + "/CMakeCache.txt").open(QIODevice::WriteOnly);
    LoginItemHost host(build.path() + "/src/app/plindo");
    EXPECT_FALSE(host.service.isInstalledLocation());
    const Result<void> r = host.service.registerApp();
    ASSERT_FALSE(r.ok());
    EXPECT_FALSE(r.error().localizedDescription().isEmpty());
    EXPECT_EQ(host.service.status(), LoginItemService::Status::notRegistered);
    EXPECT_FALSE(QFileInfo::exists(host.service.entryPath()));
}

TEST(HostLoginItemService, StatusMirrorsTheHostState) {
    LoginItemHost host("/opt/plindo/plindo");
    using S = LoginItemService::Status;
    // Each known text maps to its status, and an unknown text such as "garbage" maps to
    // notRegistered.
    for (const auto& [text, status] :
         {std::pair{"requiresApproval", S::requiresApproval}, std::pair{"notFound", S::notFound},
          std::pair{"enabled", S::enabled}, std::pair{"garbage", S::notRegistered}}) {
        ASSERT_TRUE(host.state.update([&](QJsonObject& s) { s.insert("loginItem", text); }));
        EXPECT_EQ(host.service.status(), status) << text;
    }
}
