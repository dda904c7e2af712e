/*
 * Drives GSettingsDesktopPictures against a real GSettings store kept in a key file under a
 * temporary folder. The `gsettings` command-line tool checks each write by reading that same
 * store. One store serves the whole suite, so values written by one test are still there in the
 * next. The cases cover each desktop kind's keys (a URI for GNOME and Cinnamon, a plain path for
 * MATE), reading back for either display, refusing files the desktop could not show, and noticing
 * a change made by the tool.
 */
#include "platform/desktop/GSettingsDesktopPictures.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

// GSettings on the key-file backend in a temporary folder, chosen before GIO first looks, and the
// `gsettings` tool as the outside view of the same store.
class GSettingsDesktopPicturesTest : public ::testing::Test {
protected:
    // The folder is made once per suite and freed in TearDownTestSuite. The variables must be in
    // place before GIO first reads them, so they are set here at suite start and not per test.
    static void SetUpTestSuite() {
        folder = new QTemporaryDir();
        qputenv("GSETTINGS_BACKEND", "keyfile");
        qputenv("XDG_CONFIG_HOME", folder->filePath("config").toUtf8());
    }
    static void TearDownTestSuite() { delete folder; }

    // Gives the tool up to 30 s and returns its trimmed standard output, which is empty if the
    // tool fails to run. `get` prints strings in GVariant text form wrapped in single quotes,
    // which is why the expectations below add the quotes.
    static QString gsettings(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral("gsettings"), arguments);
        tool.waitForFinished(30000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // Writes the seven bytes "picture", which are not image data. The tests still expect a set of
    // this file to succeed, so the file only has to exist and is not decoded.
    static QString picture(const QString& name) {
        const QString path = folder->filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("picture");
        return path;
    }

    static inline QTemporaryDir* folder = nullptr;
    // Two side-by-side 800x600 displays at scale 1. Tests write for one display and read for the
    // other to show that one picture covers both.
    const plindo::Display first{1u, QRectF(0, 0, 800, 600), 1.0};
    const plindo::Display second{2u, QRectF(800, 0, 800, 600), 1.0};
};

TEST_F(GSettingsDesktopPicturesTest, GnomeKeepsOnePictureForEveryDisplayInBothKeys) {
    GSettingsDesktopPictures pictures(DesktopKind::gnome);
    ASSERT_TRUE(pictures.problem().isEmpty()) << pictures.problem().toStdString();
    const QString lock = picture("lock one.png");
    const QUrl url = QUrl::fromLocalFile(lock);
    ASSERT_TRUE(pictures.setDesktopImageUrl(url, first, {}).ok());

    // The file name contains a space, so the stored URI is the percent-encoded form from
    // toEncoded, where the space becomes %20. It is quoted the way `gsettings get` prints it.
    const QString quoted =
        QLatin1Char('\'') + QString::fromUtf8(url.toEncoded()) + QLatin1Char('\'');
    EXPECT_EQ(gsettings({"get", "org.gnome.desktop.background", "picture-uri"}), quoted);
    EXPECT_EQ(gsettings({"get", "org.gnome.desktop.background", "picture-uri-dark"}), quoted);
    EXPECT_EQ(gsettings({"get", "org.gnome.desktop.background", "picture-options"}), "'zoom'");
    EXPECT_EQ(pictures.desktopImageUrl(first), url);
    EXPECT_EQ(pictures.desktopImageUrl(second), url);
}

TEST_F(GSettingsDesktopPicturesTest, AnOutsideSetIsReadAndSignalled) {
    GSettingsDesktopPictures pictures(DesktopKind::gnome);
    QSignalSpy changed(&pictures, &SessionDesktopPictures::changed);
    const QUrl outside = QUrl::fromLocalFile(picture("outside.png"));
    // Only picture-uri is changed, and from outside the process. The changed signal has to come
    // from the store's own notification within 10 s.
    gsettings({"set", "org.gnome.desktop.background", "picture-uri", outside.toString()});
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(pictures.desktopImageUrl(first), outside);
}

TEST_F(GSettingsDesktopPicturesTest, MateKeepsAPathNotAUri) {
    GSettingsDesktopPictures pictures(DesktopKind::mate);
    ASSERT_TRUE(pictures.problem().isEmpty()) << pictures.problem().toStdString();
    const QString lock = picture("mate.png");
    // The picture is set for the second display but read for the first. The MATE key holds the
    // bare file path, and the read turns it back into the same file URL.
    ASSERT_TRUE(pictures.setDesktopImageUrl(QUrl::fromLocalFile(lock), second, {}).ok());
    EXPECT_EQ(gsettings({"get", "org.mate.background", "picture-filename"}),
              QLatin1Char('\'') + lock + QLatin1Char('\''));
    EXPECT_EQ(gsettings({"get", "org.mate.background", "picture-options"}), "'zoom'");
    EXPECT_EQ(pictures.desktopImageUrl(first), QUrl::fromLocalFile(lock));
}

TEST_F(GSettingsDesktopPicturesTest, RefusesPicturesTheDesktopCouldNotShow) {
    GSettingsDesktopPictures pictures(DesktopKind::gnome);
    const QUrl kept = QUrl::fromLocalFile(picture("kept.png"));
    ASSERT_TRUE(pictures.setDesktopImageUrl(kept, first, {}).ok());
    // Three refusals in turn: a file that does not exist, a remote https URL, and the temporary
    // folder itself, which exists but is a directory. After all three, the read still gives the
    // picture set before them.
    for (const QUrl& url :
         {QUrl::fromLocalFile(folder->filePath("missing.png")),
          QUrl(QStringLiteral("https://example.com/a.png")), QUrl::fromLocalFile(folder->path())})
        EXPECT_FALSE(pictures.setDesktopImageUrl(url, first, {}).ok())
            << url.toString().toStdString();
    EXPECT_EQ(pictures.desktopImageUrl(first), kept);
}

TEST_F(GSettingsDesktopPicturesTest, CinnamonKeepsAUri) {
    GSettingsDesktopPictures pictures(DesktopKind::cinnamon);
    ASSERT_TRUE(pictures.problem().isEmpty()) << pictures.problem().toStdString();
    const QUrl lock = QUrl::fromLocalFile(picture("cinnamon lock.png"));
    ASSERT_TRUE(pictures.setDesktopImageUrl(lock, first, {}).ok());
    EXPECT_EQ(gsettings({"get", "org.cinnamon.desktop.background", "picture-uri"}),
              QLatin1Char('\'') + QString::fromUtf8(lock.toEncoded()) + QLatin1Char('\''));
    EXPECT_EQ(gsettings({"get", "org.cinnamon.desktop.background", "picture-options"}), "'zoom'");
    EXPECT_EQ(pictures.desktopImageUrl(second), lock);
}

} // namespace
