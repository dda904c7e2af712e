/*
 * Tests PlasmaWallpaperPackage: the files built into the binary must form a Plasma 5 wallpaper
 * package whose metadata id matches, and ensureInstalled must leave our package where Plasma loads
 * it. The user folder is searched before the system folders, so when the first package found is
 * not ours, ours is written to the user folder. It replaces that folder whole, leaves no hidden
 * leftovers and stays readable by others. Temporary directories stand for home and system; the
 * helpers write package trees, including an older variant, and a failing case checks that an
 * unmakeable user folder changes nothing.
 */
#include "platform/plasma/PlasmaWallpaperPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo::desktop;

namespace {

// The path, relative to a data folder, at which Plasma would find a package with this id.
const QString packagePath = QStringLiteral("/plasma/wallpapers/com.plindo.video");

// Creates each file's parent folders first; an ASSERT failure here returns only from this helper,
// not from the test.
void writePackage(const QString& folder, const QMap<QString, QByteArray>& files) {
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString path = folder + u'/' + file.key();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.value());
    }
}

// An older package of the same id: one file differs and one is gone from ours.
QMap<QString, QByteArray> olderPackage() {
    // Starts from our own files, changes main.qml and adds OldPlayer.qml, so a complete rewrite is
    // the only way to remove that file.
    QMap<QString, QByteArray> files = PlasmaWallpaperPackage::files();
    files[QStringLiteral("contents/ui/main.qml")] = "import QtQuick 2.0\nItem {}\n";
    files[QStringLiteral("contents/ui/OldPlayer.qml")] = "import QtQuick 2.0\nItem {}\n";
    return files;
}

// Hidden entries starting with .com.plindo.video; after any install there must be none, so staging
// or backup copies must be cleared away.
QStringList leftovers(const QString& wallpapers) {
    return QDir(wallpapers)
        .entryList({QStringLiteral(".com.plindo.video*")}, QDir::AllEntries | QDir::Hidden);
}

TEST(PlasmaWallpaperPackageTest, TheBinaryCarriesThePlasma5Package) {
    const QMap<QString, QByteArray> files = PlasmaWallpaperPackage::files();
    for (const char* path : {"metadata.json", "contents/config/main.xml", "contents/ui/main.qml",
                             "contents/ui/MoviePlayer.qml"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(path))) << path;
    // The KPlugin Id in metadata.json must equal PlasmaWallpaperPackage::id.
    const QJsonObject plugin = QJsonDocument::fromJson(files.value(QStringLiteral("metadata.json")))
                                   .object()["KPlugin"]
                                   .toObject();
    EXPECT_EQ(plugin["Id"].toString(), PlasmaWallpaperPackage::id);
    EXPECT_TRUE(
        files.value(QStringLiteral("contents/ui/main.qml")).contains("wallpaper.configuration"));
}

// Where the package is before, and where Plasma loads it from after: the user's folder comes first
// on the data path, so ours goes there whenever the first one found is not ours.
TEST(PlasmaWallpaperPackageTest, PlasmaLoadsOursAfterwardsWhateverWasThere) {
    enum class There { nothing, ours, older, junk };
    struct Case {
        const char* name;
        There user;
        There system;
        bool loadsFromUser;
        bool userWritten;
    };
    // For example, with an older package in the user folder and ours system-wide, the user folder
    // still wins on the path, so it is rewritten; with only ours system-wide, Plasma loads that
    // and no user folder is made.
    const Case cases[] = {
        {"nothing installed", There::nothing, There::nothing, true, true},
        {"ours installed system-wide", There::nothing, There::ours, false, false},
        {"an older one system-wide", There::nothing, There::older, true, true},
        {"an older one of the user's", There::older, There::ours, true, true},
        {"ours of the user's", There::ours, There::older, true, false},
        {"a folder without metadata", There::junk, There::nothing, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home, system;
        const QString userFolder = home.path() + packagePath;
        const QString systemFolder = system.path() + packagePath;
        const auto place = [](There what, const QString& folder) {
            if (what == There::ours) {
                // A file of no package's marks a folder that is kept as it is.
                QMap<QString, QByteArray> files = PlasmaWallpaperPackage::files();
                // Any rewrite would remove this extra file, so finding it afterwards shows that
                // our existing folder was left alone.
                files.insert(QStringLiteral("kept"), {});
                writePackage(folder, files);
            } else if (what == There::older)
                writePackage(folder, olderPackage());
            else if (what == There::junk)
                writePackage(folder, {{QStringLiteral("stray.txt"), "x"}});
        };
        place(c.user, userFolder);
        place(c.system, systemFolder);

        // The home data folder, followed by the list of system data folders.
        const PlasmaWallpaperPackage package(home.path(), {system.path()});
        const auto installed = package.ensureInstalled();
        ASSERT_TRUE(installed.ok()) << installed.error().localizedDescription().toStdString();
        EXPECT_EQ(*installed, c.loadsFromUser ? userFolder : systemFolder);
        EXPECT_EQ(package.loadedFolder(), *installed);
        EXPECT_TRUE(package.loadsOurs());
        if (c.userWritten) {
            // Replaced whole: nothing of the older package or the stray folder is left.
            EXPECT_FALSE(QFile::exists(userFolder + "/contents/ui/OldPlayer.qml"));
            EXPECT_FALSE(QFile::exists(userFolder + "/stray.txt"));
            // After a rewrite, both the folder and its metadata.json must be readable by others.
            EXPECT_EQ(QFileInfo(userFolder).permissions() & QFile::ReadOther, QFile::ReadOther);
            EXPECT_EQ(QFileInfo(userFolder + "/metadata.json").permissions() & QFile::ReadOther,
                      QFile::ReadOther);
        } else if (c.user == There::nothing) {
            EXPECT_FALSE(QFileInfo::exists(userFolder));
        } else {
            EXPECT_TRUE(QFile::exists(userFolder + "/kept"));
        }
        EXPECT_EQ(leftovers(home.path() + "/plasma/wallpapers"), QStringList());
    }
}

TEST(PlasmaWallpaperPackageTest, AUserFolderThatCannotBeMadeFailsAndChangesNothing) {
    QTemporaryDir home, system;
    writePackage(system.path() + packagePath, olderPackage());
    // A file where the user's plasma folder would go: not even root makes a folder under it.
    QFile blocker(home.path() + "/plasma");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const PlasmaWallpaperPackage package(home.path(), {system.path()});
    const auto installed = package.ensureInstalled();
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error().localizedDescription(),
              "Plindo couldn't install its movie wallpaper for Plasma into " + home.path() +
                  "/plasma/wallpapers.");
    // Plasma still loads the older system package, loadsOurs is false, and the blocking file is
    // untouched.
    EXPECT_EQ(package.loadedFolder(), system.path() + packagePath);
    EXPECT_FALSE(package.loadsOurs());
    EXPECT_TRUE(QFileInfo(home.path() + "/plasma").isFile());
}

} // namespace
