// The legacy login-window install end to end on a host root: the real tool runner, the host's
// stand-in osascript (with its administrator prompt) and dscl, and the files they leave behind.
#include "core/WallpaperService.h"
#include "platform/qt/QtToolRunner.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostState.h"
#include "platform/standin/HostSystemInfo.h"
#include "support/Fakes.h"
#include "support/HostRootFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::qt;
using namespace plindo::test;

namespace {

// HostLegacy members are built in declaration order, so setUser in the initializer list runs once
// state exists and before info reads the user name. The platform pointers are filled in only in
// the body, after service has been constructed with a reference to platform.
struct HostLegacy {
    explicit HostLegacy(const QString& user = {}) : userSet(setUser(user)) {
        platform.screens = &screens;
        platform.desktopPictures = &pictures;
        platform.systemInfo = &info;
        platform.paths = &paths;
        platform.tools = &tools;
        screens.displays = twoDisplays();
    }

    // With an empty name the fixture's default user stays in place (the test expects "plindo"),
    // and setUser reports true; otherwise userSet is the outcome of writing "user" into the host
    // state.
    bool setUser(const QString& user) {
        if (user.isEmpty())
            return true;
        return state.update([&](QJsonObject& s) { s.insert("user", user); }).ok();
    }

    // The file name holds a space, an apostrophe and double quotes, so the install has to carry
    // them through the tool runner unchanged. The 40x20 JPEG is the source that expectInstalledPNG
    // later checks, after conversion, by its size.
    QUrl image() {
        const QString path = fixture.path("Pictures/lock screen's \"best\".jpg");
        QDir().mkpath(QFileInfo(path).path());
        QImage pixels(40, 20, QImage::Format_RGB32);
        pixels.fill(Qt::darkCyan);
        pixels.save(path, "JPG");
        return QUrl::fromLocalFile(path);
    }
    // uid is read fresh from the host state on each call, so perUser() follows whatever
    // generatedUID the host holds at that moment.
    QString uid() const { return state.read().value("generatedUID").toString(); }
    QString perUser() const {
        return paths.system("/Library/Caches/Desktop Pictures/" + uid() + "/lockscreen.png");
    }
    QString shared() const { return paths.system("/Library/Caches/com.apple.desktop.admin.png"); }
    // The install's scratch files match plindo-login-*, and every case expects none of them to
    // remain afterwards.
    QStringList temporaries() const {
        return QDir(paths.temporaryDirectory()).entryList({"plindo-login-*"}, QDir::Files);
    }

    HostRootFixture fixture{{"--os-version", "15.2"}};
    HostRoot root{fixture.root()};
    HostState state{root};
    // The host reads the user once, so it is changed before the host objects are made.
    bool userSet;
    HostSystemInfo info{state};
    HostPaths paths{root, info.userName()};
    QtToolRunner tools{paths};
    FakeScreens screens;
    FakeDesktopPictures pictures;
    Platform platform;
    WallpaperService service{platform};
};

// The format is taken from the file's content rather than its extension. The mask keeps only the
// nine owner, group and other bits, dropping Qt's current-user flags, so the expected value is
// exactly 0644 (rw-r--r--).
void expectInstalledPNG(const QString& path) {
    QImageReader reader(path);
    EXPECT_EQ(reader.format(), "png") << path.toStdString();
    EXPECT_EQ(reader.size(), QSize(40, 20));
    const auto mode =
        QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    EXPECT_EQ(mode, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace

TEST(LegacyLoginHost, ApprovedInstallWritesBothPicturesWithMode644) {
    // The second user name holds quotes, a command substitution, a semicolon and a backslash. If
    // any of it were run by a shell, a PWNED file would appear in the fixture or the working
    // directory.
    for (const QString& user : {QString(), QString("o'brien \"$(touch PWNED)\"; \\x")}) {
        SCOPED_TRACE(user.toStdString());
        HostLegacy h(user);
        ASSERT_TRUE(h.userSet);
        ASSERT_EQ(h.info.userName(), user.isEmpty() ? QString("plindo") : user);
        ASSERT_EQ(h.fixture.control({"admin", "approve"}).status, 0);
        ASSERT_FALSE(h.uid().isEmpty());
        // Before the install no login image is reported; afterwards it must be the per-user copy.
        EXPECT_FALSE(h.service.currentLoginImageURL(std::nullopt));

        auto result = h.service.applyNow(h.screens.displays, h.image(), true);
        ASSERT_TRUE(result.ok()) << result.error().localizedDescription().toStdString();
        EXPECT_EQ(result.value(),
                  "Wallpapers set. Log out or restart to see the boot login screen.");
        expectInstalledPNG(h.perUser());
        expectInstalledPNG(h.shared());
        EXPECT_TRUE(h.temporaries().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(h.fixture.path("PWNED")));
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("PWNED")));
        EXPECT_EQ(h.service.currentLoginImageURL(std::nullopt), QUrl::fromLocalFile(h.perUser()));
    }
}

// Cancel and failure are each checked by prefix, because the failure text continues after its ".
// ". Both must leave neither picture behind and no scratch files.
TEST(LegacyLoginHost, CancelAndFailureReachTheUserWithTheirTexts) {
    struct Case {
        const char* answer;
        QString prefix;
    };
    const Case cases[] = {
        {"cancel", "The administrator authorization was canceled, so the legacy login image was "
                   "not changed."},
        {"fail", "macOS did not update the legacy login image. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        HostLegacy h;
        ASSERT_EQ(h.fixture.control({"admin", c.answer}).status, 0);
        Result<void> result = h.service.installLegacyLoginImage(h.image());
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().localizedDescription().startsWith(c.prefix))
            << result.error().localizedDescription().toStdString();
        EXPECT_EQ(result.error().domain(), "WallpaperError");
        EXPECT_FALSE(QFileInfo::exists(h.perUser()));
        EXPECT_FALSE(QFileInfo::exists(h.shared()));
        EXPECT_TRUE(h.temporaries().isEmpty());
    }
}
