/*
 * Table-driven test of DesktopSession::choose. Each Case gives the session's desktop names, its
 * type, a requested name and whether an X11 display is present. It then expects either a kind with
 * an empty problem, or no kind with a problem that mentions the given reason. A second test checks
 * that the desktop kinds' names parse back to the same kinds.
 */
#include "platform/desktop/DesktopSession.h"

#include <gtest/gtest.h>

using namespace plindo::desktop;

namespace {

struct Case {
    const char* currentDesktop;
    const char* sessionType;
    const char* requested;
    bool x11;
    std::optional<DesktopKind> kind;
    // Only a substring is checked, so the rest of the problem's wording can change freely.
    const char* problemMentions; // empty when a kind is chosen
};

class DesktopSessionTest : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopSessionTest, ChoosesTheDesktopOrSaysWhyNot) {
    const Case& c = GetParam();
    const DesktopSession session =
        DesktopSession::choose(c.currentDesktop, c.sessionType, c.requested, c.x11);
    EXPECT_EQ(session.kind, c.kind);
    if (c.kind) {
        EXPECT_TRUE(session.problem.isEmpty()) << session.problem.toStdString();
    } else {
        EXPECT_TRUE(session.problem.contains(QString::fromUtf8(c.problemMentions)))
            << session.problem.toStdString();
    }
}

// In these cases, "ubuntu:GNOME" picks gnome from its list, "i3" matches no known desktop and
// falls back to plain x11, a request for "kwin" yields no kind and a problem naming kwin, and a
// request for "kde" means plasma.
INSTANTIATE_TEST_SUITE_P(
    Sessions, DesktopSessionTest,
    ::testing::Values(Case{"GNOME", "x11", "", true, DesktopKind::gnome, ""},
                      Case{"ubuntu:GNOME", "x11", "", true, DesktopKind::gnome, ""},
                      Case{"GNOME-Flashback:GNOME", "x11", "", true, DesktopKind::gnome, ""},
                      Case{"X-Cinnamon", "x11", "", true, DesktopKind::cinnamon, ""},
                      Case{"MATE", "x11", "", true, DesktopKind::mate, ""},
                      Case{"XFCE", "x11", "", true, DesktopKind::xfce, ""},
                      Case{"", "x11", "", true, DesktopKind::x11, ""},
                      Case{"i3", "", "", true, DesktopKind::x11, ""},
                      // The command line wins over the session's names.
                      Case{"GNOME", "x11", "xfce", true, DesktopKind::xfce, ""},
                      Case{"", "", "mate", true, DesktopKind::mate, ""},
                      Case{"", "", "kwin", true, std::nullopt, "kwin"},
                      Case{"", "", "plasma", true, DesktopKind::plasma, ""},
                      Case{"GNOME", "x11", "kde", true, DesktopKind::plasma, ""},
                      // No desktop layer without X11 elsewhere, whatever is asked for.
                      Case{"GNOME", "wayland", "", true, std::nullopt, "Wayland"},
                      Case{"GNOME", "wayland", "gnome", true, std::nullopt, "Wayland"},
                      Case{"XFCE", "x11", "", false, std::nullopt, "no X11 display"},
                      Case{"KDE", "x11", "", true, DesktopKind::plasma, ""},
                      Case{"KDE", "x11", "xfce", true, DesktopKind::xfce, ""},
                      // Plasma draws its own desktop on Wayland too.
                      Case{"KDE", "wayland", "", false, DesktopKind::plasma, ""},
                      Case{"GNOME", "wayland", "plasma", false, DesktopKind::plasma, ""},
                      Case{"sway", "wayland", "", false, std::nullopt, "Wayland"}));

// Every kind's name parses back to that kind, and "kde" is also accepted as plasma. fromName
// rejects the upper-case "GNOME" that choose accepts among a session's names.
TEST(DesktopSessionNames, RoundTrip) {
    for (DesktopKind kind : {DesktopKind::gnome, DesktopKind::cinnamon, DesktopKind::mate,
                             DesktopKind::xfce, DesktopKind::x11, DesktopKind::plasma})
        EXPECT_EQ(DesktopSession::fromName(DesktopSession::name(kind)), kind);
    EXPECT_EQ(DesktopSession::fromName(QStringLiteral("kde")), DesktopKind::plasma);
    EXPECT_EQ(DesktopSession::fromName(QStringLiteral("GNOME")), std::nullopt);
}

} // namespace
