// The plain image apply, the legacy login-window install through the tool runner, and the report
// of the current lock-screen file.
#include "core/WallpaperService.h"

#include "core/LegacyLoginCommand.h"
#include "core/WallpaperError.h"
#include "support/Await.h"
#include "support/Fakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

namespace {

// Used both as the GeneratedUID that the fake dscl prints and in the per-user cache path the
// report must find.
const QString uid = QStringLiteral("A1B2C3D4-0000-1111-2222-333344445555");

// A real WallpaperService over the test platform's fakes. The osascript handler records the
// arguments it was given and whether, at that moment, the temporary folder held exactly one PNG
// named "plindo-login-…".
struct ServiceHarness {
    TestPlatform p;
    WallpaperService service{p.platform};
    QStringList osascriptArguments;
    bool pngExistedDuringRun = false;

    ServiceHarness() { p.systemInfo.version = {15, 3, 0}; }

    // A 6 × 3 magenta JPEG under the fake root.
    QUrl image(const QString& name) {
        const QString path = QDir(p.paths.root()).filePath(name);
        QImage pixels(6, 3, QImage::Format_RGB32);
        pixels.fill(Qt::magenta);
        pixels.save(path, "JPG");
        return QUrl::fromLocalFile(path);
    }
    // The handler runs during the service's call, so it sees the temporary PNG while it should
    // still exist; `temporaryFolderEmpty()` afterwards shows it was removed.
    void answerOsascript(ToolOutput output) {
        p.tools.on("/usr/bin/osascript", [this, output](const QStringList& arguments) {
            osascriptArguments = arguments;
            const QStringList temporaries =
                QDir(p.paths.temporaryDirectory()).entryList(QDir::Files);
            pngExistedDuringRun =
                temporaries.size() == 1 && temporaries[0].startsWith("plindo-login-") &&
                QImageReader(QDir(p.paths.temporaryDirectory()).filePath(temporaries[0]))
                        .format() == "png";
            return output;
        });
    }
    // dscl gives the same output whatever its arguments.
    void answerDscl(ToolOutput output) {
        p.tools.on("/usr/bin/dscl", [output](const QStringList&) { return output; });
    }
    bool temporaryFolderEmpty() const {
        return QDir(p.paths.temporaryDirectory()).entryList(QDir::Files).isEmpty();
    }
};

} // namespace

// The PNG name is matched with an uppercase UUID pattern and placed into the expected statement.
// The shell script looks up the UID with dscl, makes the per-user folder, replaces and chmods its
// lockscreen.png, then copies the same PNG to the shared admin file; the inner double quotes are
// escaped for the AppleScript string.
TEST(WallpaperServiceLegacy, RunsTheExactStatementAndRemovesThePNG) {
    ServiceHarness h;
    h.answerOsascript(ToolOutput{0, {}, {}});
    Result<void> result = h.service.installLegacyLoginImage(h.image("lock.jpg"));
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(h.osascriptArguments.size(), 2);
    EXPECT_EQ(h.osascriptArguments[0], "-e");
    EXPECT_TRUE(h.pngExistedDuringRun);
    EXPECT_TRUE(h.temporaryFolderEmpty());

    const QString root = h.p.paths.root();
    const QString tmp = h.p.paths.temporaryDirectory();
    const QString statement = h.osascriptArguments[1];
    const QRegularExpression pngPattern(
        QRegularExpression::escape(tmp) +
        "/plindo-login-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.png");
    const QRegularExpressionMatch match = pngPattern.match(statement);
    ASSERT_TRUE(match.hasMatch()) << statement.toStdString();
    const QString png = match.captured(0);
    const QString expected =
        "do shell script \"uid=$('" + root +
        "/usr/bin/dscl' . -read '/Users/tester' GeneratedUID"
        " | awk '{print $2}'); dir='" +
        root +
        "/Library/Caches/Desktop Pictures/'\\\"$uid\\\"; "
        "mkdir -p \\\"$dir\\\"; rm -f \\\"$dir/lockscreen.png\\\"; cp '" +
        png + "' \\\"$dir/lockscreen.png\\\"; chmod 644 \\\"$dir/lockscreen.png\\\"; cp '" + png +
        "' '" + root + "/Library/Caches/com.apple.desktop.admin.png'; chmod 644 '" + root +
        "/Library/Caches/com.apple.desktop.admin.png'\" with administrator privileges";
    EXPECT_EQ(statement, expected);
}

// Exit 1 with "User canceled. (-128)" gives the canceled text; any other failure appends the
// runner's error output, and output that is not UTF-8 leaves that tail empty. Without a handler
// the runner cannot start, and its own error is passed on.
TEST(WallpaperServiceLegacy, RunnerOutcomes) {
    struct Case {
        const char* name;
        std::optional<ToolOutput> output; // none: the runner cannot be launched
        std::optional<QString> error;
    };
    const Case cases[] = {
        {"approved", ToolOutput{0, {}, {}}, std::nullopt},
        {"canceled", ToolOutput{1, {}, "0:40: execution error: User canceled. (-128)\n"},
         "The administrator authorization was canceled, so the legacy login image was not "
         "changed."},
        {"failed", ToolOutput{1, {}, "cp: cannot create regular file"},
         "macOS did not update the legacy login image. cp: cannot create regular file"},
        {"failed, not UTF-8", ToolOutput{1, {}, QByteArray("\xff\xfe\xfd", 3)},
         "macOS did not update the legacy login image. "},
        {"not launched", std::nullopt, "The file “/usr/bin/osascript” doesn’t exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceHarness h;
        if (c.output)
            h.answerOsascript(*c.output);
        Result<void> result = h.service.installLegacyLoginImage(h.image("lock.jpg"));
        EXPECT_EQ(result.ok(), !c.error.has_value());
        if (c.error) {
            EXPECT_EQ(result.error().localizedDescription(), *c.error);
        }
        // The domain is only checked when the runner produced output.
        if (c.error && c.output) {
            EXPECT_EQ(result.error().domain(), "WallpaperError");
        }
        EXPECT_TRUE(h.temporaryFolderEmpty());
    }
}

// A picture whose file name is not UTF-8 reaches the service only as its URL's percent-encoded
// bytes: it is installed from those bytes, and one that cannot be read fails with a clear text.
TEST(WallpaperServiceLegacy, AFileNameThatIsNotUtf8IsReadByItsBytesOrFailsClearly) {
    // The bytes ff fe are not valid UTF-8, so the file is renamed with POSIX `rename` on encoded
    // bytes rather than through QString.
    ServiceHarness h;
    h.answerOsascript(ToolOutput{0, {}, {}});
    const QByteArray folder = QFile::encodeName(h.p.paths.root());
    const QByteArray named = folder + "/lock \xff\xfe.jpg";
    ASSERT_EQ(::rename(QFile::encodeName(h.image("plain.jpg").toLocalFile()).constData(),
                       named.constData()),
              0);
    // Every byte but '/' is percent-encoded, so the URL carries the raw file-name bytes.
    const auto urlOf = [](const QByteArray& path) {
        return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
    };
    const Result<void> installed = h.service.installLegacyLoginImage(urlOf(named));
    ASSERT_TRUE(installed.ok()) << installed.error().localizedDescription().toStdString();
    EXPECT_TRUE(h.pngExistedDuringRun);
    EXPECT_TRUE(h.temporaryFolderEmpty());

    // Cleared so that the empty check below shows osascript was not run for the missing file.
    h.osascriptArguments.clear();
    const Result<void> failed = h.service.installLegacyLoginImage(urlOf(folder + "/gone \xff.jpg"));
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().localizedDescription(),
              "macOS did not update the legacy login image. The picture's file name is not valid "
              "UTF-8 and the file could not be read.");
    EXPECT_TRUE(h.osascriptArguments.isEmpty());
    EXPECT_TRUE(h.temporaryFolderEmpty());
}

// A picture that is missing or cannot be made into a PNG installs nothing, and that is a failure:
// the apply must not say the login screen was changed.
TEST(WallpaperServiceLegacy, UnconvertibleOrMissingImageInstallsNothingAndFails) {
    // The osascript handler answers with a failure, so an unexpected run would change the error
    // text; the empty tool-call list checks this as well.
    ServiceHarness h;
    h.answerOsascript(ToolOutput{1, {}, "must not run"});
    const QString path = QDir(h.p.paths.root()).filePath("broken.png");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("not an image");
    file.close();
    const QString expected = "macOS did not update the legacy login image. The picture could not "
                             "be read, so no copy of it could be made.";
    // Content that is not an image and a file that does not exist must give the same error.
    for (const QString& picture : {path, path + ".gone"}) {
        SCOPED_TRACE(picture.toStdString());
        const Result<void> installed =
            h.service.installLegacyLoginImage(QUrl::fromLocalFile(picture));
        ASSERT_FALSE(installed.ok());
        EXPECT_TRUE(installed.error() == WallpaperError::loginUpdateFailed({}));
        EXPECT_EQ(installed.error().localizedDescription(), expected);
    }
    EXPECT_TRUE(h.p.tools.calls().isEmpty());
    EXPECT_TRUE(h.temporaryFolderEmpty());

    // Through the apply: the displays were set, but the apply fails with that error.
    auto applied = await(h.service.apply(QUrl::fromLocalFile(path), true));
    ASSERT_TRUE(applied);
    ASSERT_FALSE(applied->ok());
    EXPECT_EQ(applied->error().localizedDescription(), expected);
    EXPECT_EQ(h.p.desktopPictures.shown(1), QUrl::fromLocalFile(path));
}

// With version 26 and no displays, the apply succeeds with the lock hint and makes no
// desktop-picture calls.
TEST(WallpaperServiceApply, NoDisplaysStillSucceeds) {
    ServiceHarness h;
    h.p.systemInfo.version = {26, 0, 0};
    h.p.screens.displays.clear();
    auto applied = await(h.service.apply(h.image("lock.jpg"), true));
    ASSERT_TRUE(applied && applied->ok());
    EXPECT_EQ(applied->value(), "Done. Lock your Mac (⌃⌘Q) to see your lock screen wallpaper.");
    EXPECT_TRUE(h.p.desktopPictures.calls().isEmpty());
}

TEST(WallpaperServiceApply, EndsWithTheSystemsOwnWayToLock) {
    ServiceHarness h;
    h.p.systemInfo.applied = "Done. Lock your screen (Super+L) to see your lock screen wallpaper.";
    auto applied = await(h.service.apply(h.image("lock.jpg"), false));
    ASSERT_TRUE(applied && applied->ok());
    EXPECT_EQ(applied->value(), h.p.systemInfo.applied);
}

// Before 26, the per-user file is chosen when it exists and dscl gives a UID, else the shared
// file; e.g. "15, lookup fails" has both files but dscl exits 56, so shared. From 26 only the
// saved file counts, and only if it exists; "14, nothing cached" gives nothing though a saved file
// exists.
TEST(WallpaperServiceReport, CurrentLoginImageByVersion) {
    struct Case {
        const char* name;
        int major;
        bool perUser;
        bool shared;
        bool dsclWorks;
        bool savedExists;
        const char* expected; // "perUser", "shared", "saved" or nullptr
    };
    const Case cases[] = {
        {"14, nothing cached", 14, false, false, true, true, nullptr},
        {"14, per-user", 14, true, true, true, false, "perUser"},
        {"15, shared only", 15, false, true, true, false, "shared"},
        {"15, lookup fails", 15, true, true, false, false, "shared"},
        {"25, per-user without shared", 25, true, false, true, false, "perUser"},
        {"26, saved file", 26, true, true, true, true, "saved"},
        {"26, saved file gone", 26, true, true, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceHarness h;
        h.p.systemInfo.version = {c.major, 0, 0};
        const QString perUser =
            h.p.paths.system("/Library/Caches/Desktop Pictures/" + uid + "/lockscreen.png");
        const QString shared = h.p.paths.system("/Library/Caches/com.apple.desktop.admin.png");
        // Makes the parent folders and an empty file.
        auto touch = [](const QString& path) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        };
        if (c.perUser)
            touch(perUser);
        if (c.shared)
            touch(shared);
        if (c.dsclWorks)
            h.answerDscl(ToolOutput{0, "GeneratedUID: " + uid.toUtf8() + "\n", {}});
        else
            h.answerDscl(ToolOutput{56, {}, "eDSRecordNotFound"});
        const QString savedPath = QDir(h.p.paths.root()).filePath("saved.png");
        if (c.savedExists)
            touch(savedPath);
        const auto result = h.service.currentLoginImageURL(QUrl::fromLocalFile(savedPath));
        std::optional<QUrl> expected;
        if (c.expected && QString(c.expected) == "perUser")
            expected = QUrl::fromLocalFile(perUser);
        else if (c.expected && QString(c.expected) == "shared")
            expected = QUrl::fromLocalFile(shared);
        else if (c.expected)
            expected = QUrl::fromLocalFile(savedPath);
        EXPECT_EQ(result, expected);
        // From 26 on the report must run no tool at all, not even dscl.
        if (c.major >= 26) {
            EXPECT_TRUE(h.p.tools.calls().isEmpty());
        }
    }
    // With no saved file given on 26 there is nothing to report.
    ServiceHarness h;
    h.p.systemInfo.version = {26, 0, 0};
    EXPECT_FALSE(h.service.currentLoginImageURL(std::nullopt));
}

// The UUID may follow on the next line after spaces and keeps its case. Output that is not a UUID,
// empty, from a nonzero exit or not UTF-8 gives nothing. Each case makes exactly one dscl call
// with the same arguments.
TEST(WallpaperServiceReport, GeneratedUIDParsing) {
    struct Case {
        const char* name;
        ToolOutput output;
        std::optional<QString> uuid;
    };
    const Case cases[] = {
        {"one line", {0, "GeneratedUID: " + uid.toUtf8() + "\n", {}}, uid},
        {"lower case kept as printed",
         {0, "GeneratedUID:\n a1b2c3d4-0000-1111-2222-333344445555\n", {}},
         "a1b2c3d4-0000-1111-2222-333344445555"},
        {"not a UUID", {0, "GeneratedUID: nope\n", {}}, std::nullopt},
        {"empty", {0, "", {}}, std::nullopt},
        {"failed", {1, "GeneratedUID: " + uid.toUtf8(), {}}, std::nullopt},
        {"not UTF-8", {0, QByteArray("GeneratedUID: \xff", 15), {}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceHarness h;
        h.answerDscl(c.output);
        EXPECT_EQ(h.service.currentUserUUID(), c.uuid);
        ASSERT_EQ(h.p.tools.calls().size(), 1);
        EXPECT_EQ(h.p.tools.calls()[0].executable, "/usr/bin/dscl");
        EXPECT_EQ(h.p.tools.calls()[0].arguments,
                  (QStringList{".", "-read", "/Users/tester", "GeneratedUID"}));
    }
}
