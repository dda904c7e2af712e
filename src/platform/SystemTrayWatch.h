#pragma once

#include <QObject>

namespace plindo {

// Tells when a system tray comes up after the application started: a panel that starts a moment
// after the session's autostart applications, or one that was restarted. Event-driven, delivered on
// the main thread. Abstract so that hosts without such a signal, and tests, can stand in.
class SystemTrayWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // A tray took the desktop's tray selection; the status item can dock into it now.
    void trayAppeared();
};

} // namespace plindo
