/*
 * Checks the value types that name a chosen wallpaper. DesktopSource and LoginSource both infer
 * image or video from a file URL's extension, compare by kind and URL, and rebuild themselves from
 * a saved kind string and path. The two sides differ only on a missing video file. The tests also
 * pin the exact user-facing texts that Error::of and WallpaperError::loginUpdateFailed produce.
 * Every table-driven test runs each case through the same assertions and tags failures with the
 * case's path or detail.
 */
#include "core/DesktopSource.h"
#include "core/LoginSource.h"
#include "core/VideoFiles.h"
#include "core/WallpaperError.h"
#include "core/WallpaperSwitcherError.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;

TEST(Choices, InferTellsVideosByExtensionOnly) {
    struct Case {
        const char* path;
        bool video;
    };
    const Case cases[] = {
        {"/a/clip.mov", true},      {"/a/clip.MOV", true},       {"/a/clip.mp4", true},
        {"/a/clip.M4v", true},      {"/a/clip.webm", false},     {"/a/noextension", false},
        {"/a/picture.heic", false}, {"/a/movie.mov.png", false}, {"/a/dir.mov/picture", false},
    };
    // isVideoFile and both sides' infer must agree on every case, so changing one rule without the
    // others fails here.
    for (const Case& c : cases) {
        const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(c.path));
        EXPECT_EQ(isVideoFile(url), c.video) << c.path;
        EXPECT_EQ(DesktopSource::infer(url).isVideo(), c.video) << c.path;
        EXPECT_EQ(LoginSource::infer(url).isVideo(), c.video) << c.path;
        // infer keeps the URL it was given unchanged, whatever kind it picks.
        EXPECT_EQ(DesktopSource::infer(url).url(), url);
    }
    // QStringList equality compares element by element, so the order of the extensions is pinned
    // too.
    EXPECT_EQ(videoFileExtensions(), (QStringList{"mov", "mp4", "m4v"}));
}

// Two sources are equal only when both kind and URL match. kindString yields the lowercase words
// that from() accepts.
TEST(Choices, EqualityNeedsKindAndUrl) {
    const QUrl a = QUrl::fromLocalFile("/a.png");
    EXPECT_EQ(DesktopSource::image(a), DesktopSource::image(a));
    EXPECT_NE(DesktopSource::image(a), DesktopSource::video(a));
    EXPECT_NE(LoginSource::image(a), LoginSource::image(QUrl::fromLocalFile("/b.png")));
    EXPECT_EQ(DesktopSource::video(a).kindString(), "video");
    EXPECT_EQ(LoginSource::image(a).kindString(), "image");
}

// The kind string must match exactly and case-sensitively. A missing image yields no choice on
// either side, while a missing video is dropped on the desktop side and kept on the login side.
TEST(Choices, FromKindStringFollowsEachSidesRule) {
    QTemporaryDir dir;
    const QString present = dir.filePath("present.png");
    // Opening for writing creates an empty file, which is all the present case needs; missing.mov
    // is never created.
    QFile(present).open(QIODevice::WriteOnly);
    const QString missing = dir.filePath("missing.mov");

    struct Case {
        const char* kind;
        bool exists;
        std::optional<bool> desktopVideo; // none: no choice
        std::optional<bool> loginVideo;
    };
    const Case cases[] = {
        {"image", true, false, false},
        {"video", true, true, true},
        {"image", false, std::nullopt, std::nullopt},
        // A saved lock-screen video is kept even when its file is gone.
        {"video", false, std::nullopt, true},
        {"Video", true, std::nullopt, std::nullopt},
        {"Image", true, std::nullopt, std::nullopt},
        {"", true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString path = c.exists ? present : missing;
        const auto desktop = DesktopSource::from(QString::fromUtf8(c.kind), path);
        const auto login = LoginSource::from(QString::fromUtf8(c.kind), path);
        // The cases share one loop, so this labels every failure below with the kind and whether
        // the file existed.
        SCOPED_TRACE(std::string(c.kind) + (c.exists ? " present" : " missing"));
        // ASSERT ends the test on a mismatch, so the optionals below are never dereferenced when
        // empty.
        ASSERT_EQ(desktop.has_value(), c.desktopVideo.has_value());
        ASSERT_EQ(login.has_value(), c.loginVideo.has_value());
        if (desktop) {
            EXPECT_EQ(desktop->isVideo(), *c.desktopVideo);
            EXPECT_EQ(desktop->url(), QUrl::fromLocalFile(path));
        }
        if (login) {
            EXPECT_EQ(login->isVideo(), *c.loginVideo);
            EXPECT_EQ(login->url(), QUrl::fromLocalFile(path));
        }
    }
}

// The texts are compared literally, so any change to wording shown to users must be mirrored here.
TEST(Choices, ErrorTexts) {
    EXPECT_EQ(Error::of(WallpaperSwitcherError::paused).localizedDescription(),
              "Plindo is paused. Turn off Pause Switching, then try again.");
    EXPECT_EQ(Error::of(WallpaperSwitcherError::missingLockImage).localizedDescription(),
              "Choose a lock-screen image first, then try again.");
    EXPECT_EQ(Error::of(WallpaperSwitcherError::missingDesktopImage).localizedDescription(),
              "Choose a desktop wallpaper first, then try again.");
    EXPECT_EQ(Error::of(WallpaperSwitcherError::paused).domain(), "WallpaperSwitcherError");
    EXPECT_NE(Error::of(WallpaperSwitcherError::paused),
              Error::of(WallpaperSwitcherError::missingLockImage));

    // The first three details, whether through the word in either spelling and any case or through
    // the -128 code alone, all map to this single cancellation message.
    const QString canceled = "The administrator authorization was canceled, so the legacy login "
                             "image was not changed.";
    struct Case {
        const char* detail;
        QString text;
    };
    // Any other detail is appended after a fixed prefix and a space, so an empty detail leaves a
    // trailing space.
    const Case cases[] = {
        {"execution error: User canceled. (-128)", canceled},
        {"CANCELLED by user", canceled},
        {"error -128", canceled},
        {"permission denied", "macOS did not update the legacy login image. permission denied"},
        {"", "macOS did not update the legacy login image. "},
    };
    for (const Case& c : cases) {
        const Error error = WallpaperError::loginUpdateFailed(QString::fromUtf8(c.detail));
        EXPECT_EQ(error.localizedDescription(), c.text) << c.detail;
        // The cancellation and the general message both report the WallpaperError domain, unlike
        // the switcher errors above.
        EXPECT_EQ(error.domain(), "WallpaperError");
    }
}
