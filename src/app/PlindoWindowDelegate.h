#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>

namespace plindo {

// Turns a close of the main window into a hide, unless the application is terminating: the window
// and its state stay alive for the next "Open Plindo". Installed as an event filter on the window.
class PlindoWindowDelegate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isTerminating = false;

    // Called when a close is turned into a hide (the manager takes the window and drops the Dock
    // icon).
    std::function<void(QWindow*)> onHide;
    // Whether a hidden window can be found again (a status item exists); when not, a close only
    // minimises the window so that the taskbar still leads back to it.
    std::function<bool()> canHide;

    // Answers whether the window may close; hides it otherwise.
    bool windowShouldClose(QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace plindo
