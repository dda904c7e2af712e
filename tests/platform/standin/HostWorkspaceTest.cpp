/*
 * Checks that HostWorkspace turns each wake the host records after construction into a didWake
 * followed by a screensDidWake, and that another host change, here a new wallpaper, adds neither
 * signal.
 */
#include "platform/standin/HostWorkspace.h"

#include "platform/standin/HostState.h"
#include "support/Await.h"
#include "support/HostRootFixture.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::host;
using namespace plindo::test;

TEST(HostWorkspace, EachHostWakeEmitsBothNotificationsOnceAndOtherChangesNone) {
    HostRootFixture host;
    ASSERT_EQ(host.control({"wake"}).status, 0); // before the app starts: not a wake it sees
    HostState state{HostRoot(host.root())};
    HostWorkspace workspace(state);
    QStringList seen;
    QObject::connect(&workspace, &Workspace::didWake, [&] { seen << "didWake"; });
    QObject::connect(&workspace, &Workspace::screensDidWake, [&] { seen << "screensDidWake"; });

    ASSERT_EQ(host.control({"admin", "cancel"}).status, 0);
    ASSERT_EQ(host.control({"wake"}).status, 0);
    // Both signals of one wake must arrive, in this order, before the next wake is sent.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (QStringList{"didWake", "screensDidWake"}));

    ASSERT_EQ(host.control({"wake"}).status, 0);
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }));
    ASSERT_EQ(host.control({"wallpaper", "1", HostRootFixture::toolPath()}).status, 0);
    workspace.check(); // whatever the watcher has or has not delivered yet
    // Four is two per wake; a fifth entry would mean the wallpaper change was taken for a wake.
    EXPECT_EQ(seen.size(), 4);
}
