/*
 * Tests that StandInApplicationEvents records this process's id in the host state while it lives
 * and clears it when destroyed. It also checks that each quit signal becomes exactly one
 * quitRequested on the main thread, and that a launch counts as one by the user unless
 * --launched-at-login is among the arguments.
 */
#include "platform/standin/StandInApplicationEvents.h"

#include "platform/standin/HostState.h"
#include "support/Await.h"

#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::qt;
using namespace plindo::test;

TEST(QtApplicationEvents, QuitSignalsArriveAsQuitRequestsOnTheMainThread) {
    QTemporaryDir root;
    HostState state{HostRoot(root.path())};
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        // Built inside the loop, so each signal gets a fresh object, and the last one's
        // destruction is what resets appPid.
        StandInApplicationEvents events(state, {"plindo"});
        EXPECT_EQ(state.read()["appPid"].toInteger(), ::getpid());
        int quits = 0;
        QObject::connect(&events, &ApplicationEvents::quitRequested, [&] {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            ++quits;
        });
        ::raise(signal);
        EXPECT_TRUE(waitUntil([&] { return quits > 0; }));
        EXPECT_EQ(quits, 1);
    }
    // Gone: the host no longer addresses this process.
    EXPECT_EQ(state.read()["appPid"].toInteger(), 0);
}

TEST(QtApplicationEvents, ALaunchAtLoginIsNotALaunchByTheUser) {
    struct Case {
        QStringList arguments;
        bool byUser;
    };
    // An unknown flag such as --other still counts as a launch by the user.
    for (const Case& c : {Case{{"plindo"}, true}, Case{{"plindo", "--launched-at-login"}, false},
                          Case{{"plindo", "--other"}, true}}) {
        qt::QtApplicationEvents events(c.arguments);
        EXPECT_EQ(events.launchedByUser(), c.byUser) << c.arguments.join(' ').toStdString();
    }
}
