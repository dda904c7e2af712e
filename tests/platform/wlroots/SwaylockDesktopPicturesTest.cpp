/*
 * Checks that SwaylockDesktopPictures, built over a SwaylockConfig in a temporary directory,
 * reports the picture it set for each display. It also checks that a picture written into the
 * config by something else appears only as outsideLockChoice, until the class sets that picture
 * itself. The second test feeds file paths to SwayBackground::command and expects a command only
 * for the plain path.
 */
#include "platform/wlroots/SwaylockDesktopPictures.h"

#include "platform/wlroots/SwayBackground.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::wlroots;

namespace {

// Writes a few bytes under `name` in `dir` and returns the file's URL, so the picture exists on
// disk; the bytes are not a decodable PNG.
QUrl picture(const QTemporaryDir& dir, const char* name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("png");
    return QUrl::fromLocalFile(path);
}

} // namespace

TEST(SwaylockDesktopPictures, KeepsTheLockSideApartFromOutsideEdits) {
    QTemporaryDir dir;
    const SwaylockConfig config(dir.filePath(QStringLiteral("config")), dir.path());
    SwaylockDesktopPictures pictures(config);
    const Display one{1u, QRectF(0, 0, 1280, 720), 1.0};
    const Display two{2u, QRectF(1280, 0, 1280, 720), 1.0};
    const QUrl lock = picture(dir, "lock.png");
    const QUrl theirs = picture(dir, "theirs.png");

    EXPECT_EQ(pictures.desktopImageUrl(one), std::nullopt) << "no config yet";
    // A path with no file behind it is refused.
    EXPECT_FALSE(pictures.setDesktopImageUrl(QUrl::fromLocalFile(dir.filePath("missing.png")), one,
                                             DesktopImageOptions::fitting()));
    ASSERT_TRUE(pictures.setDesktopImageUrl(lock, one, DesktopImageOptions::fitting()));
    ASSERT_TRUE(pictures.setDesktopImageUrl(lock, two, DesktopImageOptions::fitting()));
    EXPECT_EQ(pictures.desktopImageUrl(two), lock);
    // Both displays hold the picture the class set itself, so nothing counts as an outside choice.
    EXPECT_EQ(pictures.outsideLockChoice(), std::nullopt);

    // Someone else names another picture: the lock side's change, not the desktop's.
    ASSERT_TRUE(config.setImage(theirs.toLocalFile()));
    // The desktop side keeps reporting the picture it last set, and the config's new image shows
    // up only through outsideLockChoice.
    EXPECT_EQ(pictures.desktopImageUrl(one), lock);
    EXPECT_EQ(pictures.outsideLockChoice(), theirs);
    // Once Plindo sets it (the adoption), it is no longer outside.
    ASSERT_TRUE(pictures.setDesktopImageUrl(theirs, one, DesktopImageOptions::fitting()));
    EXPECT_EQ(pictures.outsideLockChoice(), std::nullopt);
    EXPECT_EQ(pictures.desktopImageUrl(one), theirs);

    // The line removed: no wallpaper, which the sweep repairs.
    QFile::remove(config.path());
    // With the config file gone, neither the desktop side nor the outside choice reports a
    // picture.
    EXPECT_EQ(pictures.desktopImageUrl(one), std::nullopt);
    EXPECT_EQ(pictures.outsideLockChoice(), std::nullopt);
}

TEST(SwayBackground, NamesOnlyFilesSwayTakesAsTheyAre) {
    struct Case {
        QString file;
        QString command; // empty: refused
    };
    // Only the first path yields a command. A space, a shell substitution or a quote that would
    // close the quoted argument each get an empty expected command.
    const Case cases[] = {
        {"/home/ann/.cache/Plindo/sway-background-7-1.png",
         "output * bg \"/home/ann/.cache/Plindo/sway-background-7-1.png\" fill"},
        {"/tmp/a b/sway-background-1-1.png", ""},
        {"/tmp/$(id)/sway-background-1-1.png", ""},
        {"/tmp/x\";exec foo;\"/b.png", ""},
    };
    for (const Case& c : cases) {
        const auto command = SwayBackground::command(c.file);
        // An absent command is compared as an empty QString, so it matches the empty `command` of
        // the refused cases.
        EXPECT_EQ(command ? command.value() : QString(), c.command) << c.file.toStdString();
    }
}
