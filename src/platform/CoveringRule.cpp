/*
 * Decides whether other applications' full-screen or maximized windows hide a display's whole
 * desktop, and which rectangle counts as that desktop.
 */
#include "platform/CoveringRule.h"

#include <QRegion>

namespace plindo {

bool CoveringRule::covers(const QRect& desktopArea, const QList<StackedWindow>& windows) {
    if (desktopArea.isEmpty())
        return false;
    QRegion hidden;
    for (const StackedWindow& window : windows) {
        if (window.ownApplication || window.minimized || !(window.fullScreen || window.maximized))
            continue;
        hidden += window.frame.intersected(desktopArea);
    }
    // Windows may overlap or tile; the area is covered only when subtracting their union leaves no
    // pixel.
    return QRegion(desktopArea).subtracted(hidden).isEmpty();
}

QRect CoveringRule::desktopArea(const QRect& display, const QRect& workArea) {
    const QRect inside = display.intersected(workArea);
    return inside.isEmpty() ? display : inside;
}

} // namespace plindo
