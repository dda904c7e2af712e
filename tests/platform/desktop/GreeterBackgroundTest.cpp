/*
 * Tests GreeterBackground against an accounts-service double on a private bus. A write puts a
 * world-readable copy of the picture in a shared folder and hands that copy to the service, while
 * a read gives back the original file's URL. Further cases cover changes made outside the app or
 * on another user's account path, refusals, pictures that need a decoder, setups with no service
 * or no folder, and how the shared folder is chosen. Each fixture test gets a fresh bus and fresh
 * temporary folders.
 */
#include "platform/desktop/GreeterBackground.h"

#include "AccountsDouble.h"
#include "support/PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::desktop;

namespace {

using test::AccountsDouble;
using test::userPath;

// QImage::save picks the format from the name's extension, so the name alone decides whether the
// 8x6 single-colour file is JPEG, PNG or BMP.
QString picture(const QTemporaryDir& dir, const QString& name, Qt::GlobalColor colour) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

QStringList copies(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class GreeterBackgroundTest : public ::testing::Test {
protected:
    // Qt keeps named connections for the whole process. Dropping "app" after each test stops the
    // next test from reusing a connection tied to this test's bus.
    void TearDown() override { QDBusConnection::disconnectFromBus(QStringLiteral("app")); }

    test::PrivateBus bus;
    QTemporaryDir home;
    QTemporaryDir shared;
};

TEST_F(GreeterBackgroundTest, SetsACopyTheGreeterCanReadAndReadsBackTheChoice) {
    ASSERT_TRUE(bus.isRunning());
    AccountsDouble accounts(bus);
    GreeterBackground greeter(bus.connect(QStringLiteral("app")), 1000, shared.path());
    EXPECT_EQ(greeter.problem(), QString());
    EXPECT_EQ(greeter.read(), std::nullopt);

    const QString first = picture(home, QStringLiteral("first.jpg"), Qt::red);
    // The service is handed a copy in the shared folder, not the home-folder file. The copy keeps
    // the .jpg extension and must be readable by other users, while read() still reports the
    // original.
    ASSERT_TRUE(greeter.write(first));
    const QString copy = accounts.background();
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(shared.path()).absoluteFilePath());
    EXPECT_TRUE(copy.endsWith(QLatin1String(".jpg")));
    EXPECT_EQ(QFile(copy).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    EXPECT_EQ(greeter.read(), QUrl::fromLocalFile(first));
    EXPECT_EQ(greeter.outsideChoice(), std::nullopt);

    // A new choice replaces the old copy; a restart still reads the choice, not the copy.
    const QString second = picture(home, QStringLiteral("second.png"), Qt::blue);
    ASSERT_TRUE(greeter.write(second));
    // Two files remain although the first copy is gone, so the folder holds one file besides the
    // current copy. A new instance still reads the second original, so the choice outlives the
    // object.
    EXPECT_EQ(copies(shared.path()).size(), 2) << copies(shared.path()).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(copy));
    GreeterBackground restarted(bus.connect(QStringLiteral("app")), 1000, shared.path());
    EXPECT_EQ(restarted.read(), QUrl::fromLocalFile(second));
}

TEST_F(GreeterBackgroundTest, SomeoneElsesPictureIsAnOutsideChoiceAndSignalled) {
    ASSERT_TRUE(bus.isRunning());
    AccountsDouble accounts(bus);
    GreeterBackground greeter(bus.connect(QStringLiteral("app")), 1000, shared.path());
    const QString theirs = picture(home, QStringLiteral("theirs.png"), Qt::green);
    QSignalSpy changed(&greeter, &GreeterBackground::changed);

    // Before Plindo's first write there is no outside choice to take.
    accounts.setBackground(theirs);
    EXPECT_EQ(greeter.outsideChoice(), std::nullopt);
    EXPECT_EQ(greeter.read(), QUrl::fromLocalFile(theirs));

    ASSERT_TRUE(greeter.write(picture(home, QStringLiteral("ours.png"), Qt::red)));
    EXPECT_EQ(greeter.outsideChoice(), std::nullopt);
    // Another user's change is not this user's; signals arrive in order, so once the last one is
    // in, the other user's has been passed over.
    accounts.setBackground(theirs, QStringLiteral("/org/freedesktop/Accounts/User1001"));
    accounts.setBackground(theirs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 3; }, 10000));
    EXPECT_EQ(greeter.outsideChoice(), QUrl::fromLocalFile(theirs));
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(GreeterBackgroundTest, ARefusedOrImpossibleSetChangesNothing) {
    ASSERT_TRUE(bus.isRunning());
    AccountsDouble accounts(bus);
    const QString jpeg = picture(home, QStringLiteral("lock.jpg"), Qt::red);
    const QString webp = picture(home, QStringLiteral("lock.bmp"), Qt::yellow);

    GreeterBackground greeter(bus.connect(QStringLiteral("app")), 1000, shared.path());
    // While the double refuses, the write fails with the service's error text, and the shared
    // folder stays empty, so a refused set leaves no copy behind.
    accounts.refuse(true);
    const Result<void> refused = greeter.write(jpeg);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().localizedDescription().contains("Not authorized"));
    EXPECT_EQ(accounts.background(), QString());
    EXPECT_EQ(copies(shared.path()), QStringList());
    accounts.refuse(false);

    // A picture the greeter cannot draw needs a decoder to become a PNG.
    EXPECT_FALSE(greeter.write(webp));
    EXPECT_FALSE(greeter.write(home.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_EQ(accounts.background(), QString());

    // The decoder here is QImage itself. With it, the BMP is stored as a PNG copy whose first
    // pixel keeps the yellow fill, while read() gives the BMP's own URL.
    GreeterBackground decoding(bus.connect(QStringLiteral("app")), 1000, shared.path(),
                               [](const QString& file) -> Result<QImage> { return QImage(file); });
    ASSERT_TRUE(decoding.write(webp));
    EXPECT_TRUE(accounts.background().endsWith(QLatin1String(".png")));
    EXPECT_EQ(QImage(accounts.background()).pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(decoding.read(), QUrl::fromLocalFile(webp));
}

TEST_F(GreeterBackgroundTest, SaysWhatIsMissing) {
    ASSERT_TRUE(bus.isRunning());
    // No accounts-daemon on the bus.
    GreeterBackground noService(bus.connect(QStringLiteral("app")), 1000, shared.path());
    EXPECT_FALSE(noService.problem().isEmpty());
    EXPECT_EQ(noService.read(), std::nullopt);
    EXPECT_FALSE(noService.write(picture(home, QStringLiteral("a.png"), Qt::red)));

    AccountsDouble accounts(bus);
    GreeterBackground noFolder(bus.connect(QStringLiteral("app")), 1000, QString());
    EXPECT_FALSE(noFolder.problem().isEmpty());
    EXPECT_FALSE(noFolder.write(picture(home, QStringLiteral("a.png"), Qt::red)));
    EXPECT_EQ(accounts.background(), QString());
}

// A folder named by the session is taken as it is. Without one, the user's subfolder under the
// data root is used, but only if it exists. Here "ann" exists and "bob" does not, so bob and an
// empty user name both get an empty path.
TEST(GreeterBackgroundFolderTest, TheSessionsFolderElseLightdmsForTheUser) {
    QTemporaryDir data;
    QDir(data.path()).mkdir(QStringLiteral("ann"));
    struct Case {
        QString greeterDataDir, user, expected;
    };
    const QList<Case> cases{
        {QStringLiteral("/var/lib/lightdm-data/ann"), QStringLiteral("ann"),
         QStringLiteral("/var/lib/lightdm-data/ann")},
        {QString(), QStringLiteral("ann"), data.filePath(QStringLiteral("ann"))},
        {QString(), QStringLiteral("bob"), QString()},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GreeterBackground::sharedFolder(c.greeterDataDir, data.path(), c.user),
                  c.expected)
            << c.user.toStdString();
}

} // namespace
