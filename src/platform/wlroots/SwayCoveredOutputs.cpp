/*
 * Turns sway's `get_tree` JSON into the names of outputs whose shown workspace is covered. `in`
 * walks each real output, picks its current workspace, and lets `collect` recurse through the
 * tiled and floating branches, building StackedWindow entries that CoveringRule judges against the
 * workspace's rect. A `globalFullScreen` flag is passed by reference through every level of the
 * recursion and over all outputs. When another process's view is in mode-2 full screen, the flag
 * makes every listed output count as covered, whatever its own windows are.
 */
#include "platform/wlroots/SwayCoveredOutputs.h"

#include "platform/CoveringRule.h"

#include <QJsonArray>

namespace plindo::wlroots {

namespace {

QRect rectOf(const QJsonObject& node) {
    const QJsonObject r = node.value(QLatin1String("rect")).toObject();
    return QRect(r.value(QLatin1String("x")).toInt(), r.value(QLatin1String("y")).toInt(),
                 r.value(QLatin1String("width")).toInt(), r.value(QLatin1String("height")).toInt());
}

QJsonArray children(const QJsonObject& node, const char* key) {
    return node.value(QLatin1String(key)).toArray();
}

// A view is a leaf container that holds an application (native or Xwayland).
bool isView(const QJsonObject& node) {
    // Containers and workspaces have children or no positive pid, so only application leaves pass;
    // an empty workspace yields no views and is judged by CoveringRule with an empty list.
    return children(node, "nodes").isEmpty() && children(node, "floating_nodes").isEmpty() &&
           node.value(QLatin1String("pid")).toInt() > 0;
}

// The views below `node`, each marked tiled or floating by the branch it hangs from.
void collect(const QJsonObject& node, bool floating, qint64 ownPid, QList<StackedWindow>& windows,
             bool& globalFullScreen) {
    const int fullScreenMode = node.value(QLatin1String("fullscreen_mode")).toInt();
    if (isView(node)) {
        // Views hidden behind a tab or stack sibling are skipped; a node without the key counts as
        // visible.
        if (!node.value(QLatin1String("visible")).toBool(true))
            return;
        StackedWindow window;
        window.frame = rectOf(node);
        // Any nonzero mode counts as full screen on this view's own output; only mode 2 also sets
        // the flag that covers every output.
        window.fullScreen = fullScreenMode != 0;
        // Tiled views are treated as maximized, because they share the workspace between them;
        // floating ones are not.
        window.maximized = !floating;
        window.ownApplication = node.value(QLatin1String("pid")).toInteger() == ownPid;
        windows.append(window);
        if (fullScreenMode == 2 && !window.ownApplication)
            globalFullScreen = true;
        return;
    }
    // Tiled children inherit the caller's flag, so a tiled container inside a floating one stays
    // floating.
    for (const QJsonValue child : children(node, "nodes"))
        collect(child.toObject(), floating, ownPid, windows, globalFullScreen);
    for (const QJsonValue child : children(node, "floating_nodes"))
        collect(child.toObject(), true, ownPid, windows, globalFullScreen);
}

} // namespace

QSet<QString> SwayCoveredOutputs::in(const QJsonObject& tree, qint64 ownPid) {
    QSet<QString> covered;
    QStringList outputs;
    bool globalFullScreen = false;
    for (const QJsonValue value : children(tree, "nodes")) {
        const QJsonObject output = value.toObject();
        const QString name = output.value(QLatin1String("name")).toString();
        // Pseudo outputs whose names start with two underscores are neither judged nor counted
        // among the outputs returned for a global full screen.
        if (output.value(QLatin1String("type")).toString() != QLatin1String("output") ||
            name.startsWith(QLatin1String("__")))
            continue;
        outputs.append(name);
        const QString shown = output.value(QLatin1String("current_workspace")).toString();
        for (const QJsonValue child : children(output, "nodes")) {
            const QJsonObject workspace = child.toObject();
            // Only the workspace currently shown on this output matters; hidden workspaces cannot
            // cover it.
            if (workspace.value(QLatin1String("name")).toString() != shown)
                continue;
            QList<StackedWindow> windows;
            collect(workspace, false, ownPid, windows, globalFullScreen);
            if (CoveringRule::covers(rectOf(workspace), windows))
                covered.insert(name);
        }
    }
    // Only real outputs are in `outputs`, so a global full screen marks every one of them and
    // nothing else.
    if (globalFullScreen)
        return QSet<QString>(outputs.begin(), outputs.end());
    return covered;
}

} // namespace plindo::wlroots
