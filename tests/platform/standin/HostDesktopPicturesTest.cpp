/*
 * Tests HostDesktopPictures on a HostState rooted in a HostRootFixture folder. Setting a picture
 * stores an entry per display number in the state's "displays" object, and reading one looks it up
 * by the same number. The tests check a set-and-read round trip, a change made through the tool's
 * "wallpaper" command, refusals that leave nothing stored, and four threads setting different
 * displays at once.
 */
#include "platform/standin/HostDesktopPictures.h"

#include "support/HostRootFixture.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::test;

namespace {

// Writes one byte so the path is an existing, non-empty regular file. A failed open is ignored and
// the path is still returned.
QString makeFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

// Only the display number varies between calls. The frame and scale stay fixed at 100×100 and 1.0.
Display display(std::optional<quint32> number) {
    return Display{number, QRectF(0, 0, 100, 100), 1.0};
}

} // namespace

TEST(HostDesktopPictures, SetsAndReadsPerDisplayAndSeesTheUsersChanges) {
    HostRootFixture host;
    HostState state{HostRoot(host.root())};
    HostDesktopPictures pictures(state);
    // The space and the '#' need percent-encoding in a file URL, so reading back has to give an
    // equal QUrl, not just a similar string.
    const QUrl a = QUrl::fromLocalFile(makeFile(host.path("a picture.png")));
    const QUrl b = QUrl::fromLocalFile(makeFile(host.path("b#2.heic")));

    EXPECT_EQ(pictures.desktopImageUrl(display(1)), std::nullopt);
    ASSERT_TRUE(pictures.setDesktopImageUrl(a, display(1), DesktopImageOptions::fitting()));
    ASSERT_TRUE(pictures.setDesktopImageUrl(b, display(7), DesktopImageOptions::none()));
    EXPECT_EQ(pictures.desktopImageUrl(display(1)), a);
    EXPECT_EQ(pictures.desktopImageUrl(display(7)), b);
    EXPECT_EQ(pictures.desktopImageUrl(display(2)), std::nullopt);
    // A display without a number never matches a stored entry.
    EXPECT_EQ(pictures.desktopImageUrl(display(std::nullopt)), std::nullopt);
    // The state keys displays by the number as text. fitting() is stored as imageScaling 3 with
    // allowClipping true.
    const QJsonObject entry = state.read()["displays"].toObject()["1"].toObject();
    EXPECT_EQ(entry["imageScaling"].toInt(), 3);
    EXPECT_EQ(entry["allowClipping"].toBool(), true);

    // The user picks another picture for display 1 in the system settings.
    ASSERT_EQ(host.control({"wallpaper", "1", b.toLocalFile()}).status, 0);
    EXPECT_EQ(pictures.desktopImageUrl(display(1)), b);
}

TEST(HostDesktopPictures, RefusesWhatTheSystemWouldRefuseForThatDisplayOnly) {
    HostRootFixture host;
    HostState state{HostRoot(host.root())};
    HostDesktopPictures pictures(state);
    const QUrl good = QUrl::fromLocalFile(makeFile(host.path("good.png")));
    struct Case {
        const char* name;
        QUrl url;
        std::optional<quint32> number;
    };
    const Case cases[] = {
        {"no display number", good, std::nullopt},
        {"not a file URL", QUrl("https://example.com/a.png"), 1},
        {"missing file", QUrl::fromLocalFile(host.path("missing.png")), 1},
        {"a folder", QUrl::fromLocalFile(host.root()), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case passes default options; only the URL and the display number differ.
        const Result<void> r = pictures.setDesktopImageUrl(c.url, display(c.number), {});
        EXPECT_FALSE(r.ok());
        // error() is only called when r holds an error.
        if (!r.ok()) {
            EXPECT_FALSE(r.error().localizedDescription().isEmpty());
        }
    }
    // None of the refused calls for display 1 left an entry behind.
    EXPECT_EQ(pictures.desktopImageUrl(display(1)), std::nullopt);
}

TEST(HostDesktopPictures, ThreadsSettingDifferentDisplaysAllLand) {
    HostRootFixture host;
    HostState state{HostRoot(host.root())};
    HostDesktopPictures pictures(state);
    const QUrl url = QUrl::fromLocalFile(makeFile(host.path("p.png")));
    std::vector<std::thread> threads;
    // All four threads share one HostDesktopPictures and write different displays. Every one of
    // the four writes has to survive the others.
    for (quint32 n = 1; n <= 4; ++n)
        threads.emplace_back(
            [&, n] { EXPECT_TRUE(pictures.setDesktopImageUrl(url, display(n), {})); });
    for (auto& t : threads)
        t.join();
    for (quint32 n = 1; n <= 4; ++n)
        EXPECT_EQ(pictures.desktopImageUrl(display(n)), url) << n;
}
