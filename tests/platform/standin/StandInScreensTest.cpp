/*
 * Checks that StandInScreens numbers two Qt screens sharing one name as 1 and 2, keeps those
 * numbers across calls and geometry changes, and publishes each screen's number and frame into the
 * host state. The test runs twice. The parent writes an offscreen-platform configuration, starts
 * its own executable filtered to this test with the child variable set, and checks only the exit
 * code. The child, seeing the variable, makes the real checks against the two configured screens.
 */
#include "platform/standin/StandInScreens.h"

#include "platform/standin/HostState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::qt;

// The offscreen platform makes the screens its configuration file lists, so this test runs its
// real part in a child process of the same executable with two screens that share one name, as
// Xvfb's do.
TEST(QtScreens, TwoScreensOfOneNameGetDistinctStableNumbersAndArePublished) {
    if (qEnvironmentVariableIsEmpty("PLINDO_SCREENS_CHILD")) {
        QTemporaryDir dir;
        const QString config = dir.filePath("screens.json");
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"screens": [
            {"name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "screen", "x": 1920, "y": 0, "width": 1280, "height": 720,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        QProcess child;
        auto env = QProcessEnvironment::systemEnvironment();
        // The platform plugin and its options are read when the GUI application starts, so the
        // screen configuration only takes effect in a new process.
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        env.insert("PLINDO_SCREENS_CHILD", "1");
        child.setProcessEnvironment(env);
        // Merged channels let the failure message below carry the child's whole gtest output.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter runs only this test in the child, where the set variable sends it down the
        // checking branch.
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=QtScreens.TwoScreensOfOneName*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        return;
    }

    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    QTemporaryDir root;
    HostState state{HostRoot(root.path())};
    StandInScreens screens(state);
    const QList<plindo::Display> displays = screens.screens();
    ASSERT_EQ(displays.size(), 2);
    EXPECT_EQ(displays[0].number, 1u);
    EXPECT_EQ(displays[1].number, 2u);
    // Qt 6.4's offscreen platform gives every configured screen the first one's geometry.
    EXPECT_EQ(displays[0].frame, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(displays[0].scale, 1.0);
    EXPECT_EQ(screens.screens(), displays);

    // Each published entry is an object whose frame is an array of x, y, width and height.
    const QJsonArray published = state.read()["screens"].toArray();
    ASSERT_EQ(published.size(), 2);
    EXPECT_EQ(published[1]["number"].toInt(), 2);
    EXPECT_EQ(published[0]["frame"].toArray(), (QJsonArray{0, 0, 1920, 1080}));

    // A geometry change keeps the numbers and is announced and published.
    int changed = 0;
    QObject::connect(&screens, &Screens::screensChanged, [&] { ++changed; });
    QScreen* second = QGuiApplication::screens()[1];
    // Even with old and new rectangles equal, StandInScreens must announce and republish.
    QWindowSystemInterface::handleScreenGeometryChange(second, QRect(1920, 0, 1280, 720),
                                                       QRect(1920, 0, 1280, 720));
    // Flushing delivers the queued window-system event now, and processing events lets the
    // resulting screen signals reach StandInScreens before the checks.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(changed, 1);
    EXPECT_EQ(screens.screens()[1].number, 2u);
    EXPECT_EQ(screens.numberOf(second), 2u);
    EXPECT_EQ(screens.screens()[1].frame, QRectF(1920, 0, 1280, 720));
    const QJsonArray after = state.read()["screens"].toArray();
    EXPECT_EQ(after.at(1).toObject()["frame"].toArray().at(0).toDouble(), 1920.0);
}
