#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

namespace plindo::wlroots {

// Which of sway's outputs show no desktop: read from sway's tree (`get_tree`). On an output's
// visible workspace a full-screen view covers everything, and tiled views stand for maximized
// windows (they share the workspace between them, gaps aside); floating views cover nothing
// alone. The covering itself is the platform's CoveringRule, over the workspace's area (the
// output less its bars).
class SwayCoveredOutputs {
public:
    // `ownPid` is this process: its own windows never cover a display.
    static QSet<QString> in(const QJsonObject& tree, qint64 ownPid);
};

} // namespace plindo::wlroots
