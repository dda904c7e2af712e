/*
 * Checks AutostartLoginItemService against a temporary config directory. Registering writes
 * autostart/plindo.desktop with a quoted Exec line, status reads that entry back, unregistering
 * deletes it, and a binary inside a build tree cannot register. read returns an empty string when
 * the file cannot be opened.
 */
#include "platform/desktop/AutostartLoginItemService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

QString read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(AutostartLoginItemServiceTest, RegistersTheInstalledBinaryAsAnAutostartEntry) {
    QTemporaryDir config;
    // The path holds a space and a "$", both of which the Exec line must quote.
    AutostartLoginItemService service(config.path(), QStringLiteral("/opt/my $app/plindo"));
    ASSERT_TRUE(service.isInstalledLocation());
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);

    ASSERT_TRUE(service.registerApp().ok());
    EXPECT_EQ(service.entryPath(), config.path() + "/autostart/plindo.desktop");
    const QString entry = read(service.entryPath());
    // The path is quoted so that its "$" cannot expand into anything else.
    EXPECT_TRUE(entry.contains(R"(Exec="/opt/my \\$app/plindo" --launched-at-login)"))
        << entry.toStdString();
    EXPECT_EQ(service.status(), LoginItemService::Status::enabled);

    ASSERT_TRUE(service.unregisterApp().ok());
    EXPECT_FALSE(QFile::exists(service.entryPath()));
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
    // Unregistering when no entry exists still succeeds.
    EXPECT_TRUE(service.unregisterApp().ok());
}

TEST(AutostartLoginItemServiceTest, AnEntrySwitchedOffInTheSessionSettingsIsNotEnabled) {
    QTemporaryDir config;
    AutostartLoginItemService service(config.path(), QStringLiteral("/usr/bin/plindo"));
    ASSERT_TRUE(service.registerApp().ok());
    QFile file(service.entryPath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Hidden=true is appended after the service's own lines, and status must then read the entry
    // as not registered.
    file.write("Hidden=true\n");
    file.close();
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
}

TEST(AutostartLoginItemServiceTest, ABuildTreeCopyIsNotInstalledAndCannotRegister) {
    QTemporaryDir build;
    // A CMakeCache.txt two folders above the binary's folder makes the binary's location count as
    // a build tree.
    QFile cache(build.path() + "/CMakeCache.txt");
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
    cache.close();
    ASSERT_TRUE(QDir().mkpath(build.path() + "/src/app"));
    QTemporaryDir config;
    AutostartLoginItemService service(config.path(), build.path() + "/src/app/plindo");
    EXPECT_FALSE(service.isInstalledLocation());
    EXPECT_FALSE(service.registerApp().ok());
    EXPECT_FALSE(QFile::exists(service.entryPath()));
}

} // namespace
