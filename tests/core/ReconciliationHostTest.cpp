// The sweep against the host's real desktop-picture store, whose URLs come back from text: the
// pictures the switcher set itself must read back as its own, however their names are spelled.
#include "SwitcherHarness.h"
#include "platform/standin/HostDesktopPictures.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;

TEST(ReconciliationHost, OwnPicturesReadBackAsOwnAndOutsideOnesAreAdopted) {
    const char* names[] = {"plain.png", "with space.png", "hash#and%percent.png",
                           "ünïcødé & 'quote'.png", "question?.png"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        SwitcherHarness h;
        host::HostState state{host::HostRoot(h.p.paths.root())};
        host::HostDesktopPictures pictures{state};
        h.p.platform.desktopPictures = &pictures;
        const QUrl desktop = h.image("desktop.png");
        const QUrl login = h.image(QString::fromUtf8(name), Qt::green);
        h.save(desktop, "image", login, "image");
        WallpaperSwitcher& s = h.make();
        ASSERT_EQ(pictures.desktopImageUrl(twoDisplays()[0]), login);

        // Long after settling, the sweeps see only the switcher's own picture.
        h.p.scheduler.advanceSeconds(40);
        EXPECT_FALSE(s.pendingAdoptionURL());
        EXPECT_EQ(s.savedDesktopURL(), desktop);

        // The default picture, spelled the long way round, is repaired on the next sweep.
        QDir().mkpath(h.p.paths.system("/System/Library/CoreServices"));
        const QUrl fallback = QUrl::fromLocalFile(
            h.p.paths.system("/System/Library/CoreServices/DefaultDesktop.heic"));
        QFile(fallback.toLocalFile()).open(QIODevice::WriteOnly);
        ASSERT_TRUE(pictures
                        .setDesktopImageUrl(QUrl::fromLocalFile(h.p.paths.system(
                                                "/System/Library/../Library/CoreServices/"
                                                "DefaultDesktop.heic")),
                                            twoDisplays()[1], DesktopImageOptions::none())
                        .ok());
        h.p.scheduler.advanceSeconds(4);
        EXPECT_EQ(pictures.desktopImageUrl(twoDisplays()[1]), login);
        EXPECT_FALSE(s.pendingAdoptionURL());

        // A picture set from outside is adopted within two sweeps.
        const QUrl outside = h.image(QStringLiteral("outside ") + QString::fromUtf8(name), Qt::red);
        ASSERT_TRUE(
            pictures.setDesktopImageUrl(outside, twoDisplays()[0], DesktopImageOptions::none())
                .ok());
        h.p.scheduler.advanceSeconds(8);
        EXPECT_EQ(s.savedDesktopURL(), outside);
        EXPECT_EQ(pictures.desktopImageUrl(twoDisplays()[0]), login);
        EXPECT_EQ(h.stateChangedCount(), 1);
    }
}
