/*
 * Checks that NotificationCenter delivers only the observed name while its context object lives,
 * and pins each notification's exact string.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace plindo;

TEST(NotificationCenter, DeliversOnlyTheObservedNameWhileTheContextLives) {
    NotificationCenter center;
    int seen = 0;
    auto context = std::make_unique<QObject>();
    center.observe(Notifications::plindoStateChanged, context.get(), [&] { ++seen; });
    center.post(Notifications::plindoStateChanged);
    center.post(Notifications::swapWallpapers);
    // The swapWallpapers post has no observer, so only the first post counts.
    EXPECT_EQ(seen, 1);
    // Destroying the context ends the observation without any explicit removal.
    context.reset();
    center.post(Notifications::plindoStateChanged);
    EXPECT_EQ(seen, 1);
}

TEST(NotificationCenter, NamesAreTheSystemsOwn) {
    EXPECT_EQ(Notifications::setWallpapers, "PlindoSetWallpapers");
    EXPECT_EQ(Notifications::swapWallpapers, "PlindoSwapWallpapers");
    EXPECT_EQ(Notifications::openWallpaperBrowser, "PlindoOpenWallpaperBrowser");
    EXPECT_EQ(Notifications::refreshWallpaperPreviews, "PlindoRefreshPreviews");
    EXPECT_EQ(Notifications::openMainWindow, "PlindoOpenMainWindow");
    EXPECT_EQ(Notifications::plindoStateChanged, "PlindoStateChanged");
}
