/*
 * Tests SwayCoveredOutputs::in, which reads a sway layout tree and returns the names of the
 * outputs whose desktop is wholly hidden by views of other processes. The helpers build that tree:
 * two 1280x720 outputs side by side, each workspace filling its output below a 30-pixel bar. The
 * tree also holds the __i3 scratch output, whose full-size view must not count, as the
 * empty-workspace case shows.
 */
#include "platform/wlroots/SwayCoveredOutputs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace plindo::wlroots;

namespace {

// The pid passed as the caller's own; views carrying it never cover anything.
constexpr qint64 ownPid = 4242;

QJsonObject rect(int x, int y, int w, int h) {
    return {{"x", x}, {"y", y}, {"width", w}, {"height", h}};
}

// fullscreen_mode 0 is none, 1 full-screen on its workspace and 2 global across outputs, as the
// cases below use them.
QJsonObject view(QJsonObject frame, int fullScreen = 0, qint64 pid = 100, bool visible = true) {
    return {{"type", "con"},
            {"pid", pid},
            {"rect", frame},
            {"fullscreen_mode", fullScreen},
            {"visible", visible},
            {"nodes", QJsonArray()},
            {"floating_nodes", QJsonArray()}};
}

QJsonObject split(QJsonArray children) {
    return {{"type", "con"}, {"rect", rect(0, 0, 0, 0)}, {"nodes", children}};
}

QJsonObject workspace(QString name, QJsonArray tiled, QJsonArray floating = {}) {
    return {{"type", "workspace"},
            {"name", name},
            {"rect", rect(0, 30, 1280, 690)},
            {"nodes", tiled},
            {"floating_nodes", floating}};
}

// Two outputs side by side (1280x720 each, a 30-pixel bar on top); HEADLESS-1 shows workspace
// "1", HEADLESS-2 workspace "2". `one` holds workspaces of HEADLESS-1.
QJsonObject tree(QJsonArray one, QJsonArray two = {workspace("2", {})}) {
    QJsonObject scratch{
        {"type", "output"},
        {"name", "__i3"},
        {"nodes", QJsonArray{workspace("__i3_scratch", {view(rect(0, 0, 1280, 720))})}}};
    QJsonObject first{{"type", "output"},
                      {"name", "HEADLESS-1"},
                      {"current_workspace", "1"},
                      {"rect", rect(0, 0, 1280, 720)},
                      {"nodes", one}};
    QJsonObject second{{"type", "output"},
                       {"name", "HEADLESS-2"},
                       {"current_workspace", "2"},
                       {"rect", rect(1280, 0, 1280, 720)},
                       {"nodes", two}};
    return {{"type", "root"}, {"nodes", QJsonArray{scratch, first, second}}};
}

} // namespace

TEST(SwayCoveredOutputs, CountsOnlyWhatHidesTheWholeDesktop) {
    // The usable area of a workspace: 1280 wide and 720 minus the 30-pixel bar high.
    const QJsonObject whole = rect(0, 30, 1280, 690);
    struct Case {
        const char* name;
        QJsonObject tree;
        QSet<QString> covered;
    };
    const QSet<QString> none;
    const QSet<QString> first{QStringLiteral("HEADLESS-1")};
    // Two halves 640 wide that meet at x = 640 cover the area, while the gapped pair leaves strips
    // bare; a full-screen floating view covers, a plain floating one does not.
    const Case cases[] = {
        {"empty workspaces", tree({workspace("1", {})}), none},
        {"one tiled view", tree({workspace("1", {view(whole)})}), first},
        {"two tiled halves in a split",
         tree({workspace("1",
                         {split({view(rect(0, 30, 640, 690)), view(rect(640, 30, 640, 690))})})}),
         first},
        {"tiled views with gaps between",
         tree({workspace("1", {view(rect(10, 40, 600, 670)), view(rect(650, 40, 620, 670))})}),
         none},
        {"a floating view alone", tree({workspace("1", {}, {view(rect(100, 100, 800, 500))})}),
         none},
        {"a floating view made full-screen",
         tree({workspace("1", {}, {view(rect(0, 0, 1280, 720), 1)})}), first},
        {"Plindo's own window", tree({workspace("1", {view(whole, 0, ownPid)})}), none},
        {"a view on a workspace not shown",
         tree({workspace("1", {}), workspace("7", {view(whole, 1, 100, false)})}), none},
        {"a global full-screen view covers every output",
         tree({workspace("1", {view(rect(0, 0, 2560, 720), 2)})}),
         {QStringLiteral("HEADLESS-1"), QStringLiteral("HEADLESS-2")}},
        {"no outputs at all", QJsonObject{{"type", "root"}}, none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwayCoveredOutputs::in(c.tree, ownPid), c.covered) << c.name;
}
