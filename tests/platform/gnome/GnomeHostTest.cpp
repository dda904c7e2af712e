#include "platform/gnome/GnomeHost.h"

#include <gtest/gtest.h>

namespace plindo::gnome {
namespace {

// The GNOME host takes GNOME Shell's sessions on either display server and leaves every other
// desktop to the hosts below it in the chooser (X11 desktops, which explain Wayland's refusal).
TEST(GnomeHostTest, acceptsGnomeShellSessionsOnlyOnX11OrWayland) {
    struct Case {
        const char* currentDesktop;
        const char* sessionType;
        const char* requested;
        const char* platformName;
        bool accepted;
    };
    const Case cases[] = {
        {"GNOME", "wayland", "", "wayland", true},
        {"ubuntu:GNOME", "wayland", "", "wayland", true},
        {"", "wayland", "gnome", "wayland", true},
        {"GNOME", "x11", "", "xcb", true},
        {"ubuntu:GNOME", "x11", "", "xcb", true},
        {"XFCE", "x11", "gnome", "xcb", true},
        {"XFCE", "x11", "", "xcb", false},
        {"KDE", "x11", "", "xcb", false},
        {"KDE", "wayland", "", "wayland", false},
        {"sway", "wayland", "", "wayland", false},
        {"GNOME", "wayland", "xfce", "wayland", false},
        {"X-Cinnamon", "x11", "", "xcb", false},
    };
    for (const Case& c : cases) {
        HostSession session;
        session.currentDesktop = QString::fromLatin1(c.currentDesktop);
        session.sessionType = QString::fromLatin1(c.sessionType);
        session.requested = QString::fromLatin1(c.requested);
        session.platformName = QString::fromLatin1(c.platformName);
        EXPECT_EQ(GnomeHost::accepts(session), c.accepted)
            << c.currentDesktop << " " << c.sessionType << " --desktop " << c.requested;
    }
}

} // namespace
} // namespace plindo::gnome
