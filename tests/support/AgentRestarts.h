#pragma once

#include "support/Fakes.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace plindo::test {

// The wallpaper agent's processes in the order a restart ends them.
inline const QStringList killallOrder{"Wallpaper", "WallpaperAgent", "WallpaperAerialsExtension",
                                      "WallpaperImageExtension", "WallpaperLegacyExtension"};

// The process names of every tool started, in order; each start must be "/usr/bin/killall",
// not waited for.
inline QStringList killalls(const FakeToolRunner& tools) {
    QStringList out;
    for (const FakeToolRunner::Call& call : tools.calls()) {
        EXPECT_EQ(call.executable, "/usr/bin/killall");
        EXPECT_FALSE(call.waited);
        out << call.arguments;
    }
    return out;
}

} // namespace plindo::test
