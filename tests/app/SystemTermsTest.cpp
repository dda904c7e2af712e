// The texts written for the Mac, as each host words them: the stand-in keeps them exactly, a Linux
// desktop says them in its own terms.
#include "app/LoginItemManager.h"
#include "catalog/WallpaperDownloadError.h"
#include "platform/desktop/DesktopSystemInfo.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"
#include "platform/standin/HostSystemInfo.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace plindo {
namespace {

QStringList macTexts() {
    return {
        QStringLiteral("No wallpapers found on this Mac"),
        QStringLiteral("Show in Finder"),
        QStringLiteral("Browse Apple Wallpapers…"),
        QStringLiteral("Browse Apple wallpapers and live aerials"),
        WallpaperDownloadErrors::noSource(QStringLiteral("Tahoe Day")).localizedDescription(),
        LoginItemManager::refusalText(QStringLiteral("Operation not permitted")),
    };
}

TEST(SystemTerms, TheStandInKeepsTheTextsALinuxDesktopNamesNoMac) {
    QTemporaryDir root;
    const host::HostState state{host::HostRoot(root.path())};
    const host::HostSystemInfo standIn(state);
    const desktop::DesktopSystemInfo linux(desktop::DesktopKind::gnome, [] { return QString(); });
    static const QRegularExpression macWords(
        QStringLiteral("\\bMac\\b|Finder|macOS|Apple|/Applications|Plindo\\.app"));
    for (const QString& text : macTexts()) {
        EXPECT_EQ(standIn.inSystemTerms(text), text);
        const QString worded = linux.inSystemTerms(text);
        EXPECT_FALSE(worded.contains(macWords)) << worded.toStdString();
        EXPECT_FALSE(worded.isEmpty());
    }
    // What the system said stays at the end of the refusal.
    EXPECT_TRUE(linux.inSystemTerms(macTexts().last()).endsWith("(Operation not permitted)"));
    EXPECT_EQ(linux.inSystemTerms("Show in Finder"), "Show in File Manager");
}

} // namespace
} // namespace plindo
