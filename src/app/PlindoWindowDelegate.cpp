/*
 * Turns Close events on a watched window into hides or minimises through windowShouldClose; only
 * while isTerminating does a close go through.
 */
#include "app/PlindoWindowDelegate.h"

#include <QCloseEvent>

namespace plindo {

bool PlindoWindowDelegate::windowShouldClose(QWindow* window) {
    if (isTerminating)
        return true;
    // An unset canHide counts as yes, so the window is hidden and onHide runs.
    if (canHide && !canHide()) {
        window->showMinimized();
        return false;
    }
    window->hide();
    if (onHide)
        onHide(window);
    return false;
}

bool PlindoWindowDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        auto* window = qobject_cast<QWindow*>(watched);
        if (window && !windowShouldClose(window)) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace plindo
