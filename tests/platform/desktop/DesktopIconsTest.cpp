#include "platform/desktop/DesktopIcons.h"

#include "ProcessList.h"

#include <gtest/gtest.h>

using namespace plindo::desktop;
using plindo::test::processList;

namespace {

TEST(DesktopIcons, FindsTheProgramDrawingTheDesktopsIcons) {
    struct Case {
        QStringList running;
        std::optional<int> xfdesktopStyle; // none: unset, which shows icons
        QString drawer;
    };
    const Case cases[] = {
        {{}, std::nullopt, ""},
        {{"xfwm4", "xfdesktop"}, std::nullopt, "xfdesktop"},
        {{"xfdesktop"}, 2, "xfdesktop"},
        {{"xfdesktop"}, 1, "xfdesktop"},
        // Icons off: xfdesktop draws the backdrop alone, which the canvas may cover.
        {{"xfdesktop"}, 0, ""},
        {{"cinnamon", "nemo-desktop"}, std::nullopt, "nemo-desktop"},
        {{"marco", "caja"}, std::nullopt, "caja"},
        {{"gjs|gjs /usr/share/gnome-shell/extensions/ding@rastersoft.com/ding.js -P x"},
         std::nullopt,
         "desktop-icons"},
        // Names that only look alike, and the file managers' ordinary windows.
        {{"nemo", "xfdesktop-settings", "gjs|gjs /usr/bin/other.js"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        DesktopIcons::Sources sources{processList(folder, c.running), {}};
        sources.xfdesktopIconStyle = [style = c.xfdesktopStyle] { return style; };
        EXPECT_EQ(DesktopIcons(sources).drawer(), c.drawer) << c.running.join(' ').toStdString();
    }
}

} // namespace
