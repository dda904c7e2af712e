#pragma once

#include <QObject>

namespace plindo {

// What stands in for the Apple Events the application receives: the open-application event of a
// launch by the user, and the quit event sent at log out, restart and shut down (and by scripts).
class ApplicationEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when the current launch came from the user (the 'oapp' event), false for a launch at
    // login or any launch without it.
    virtual bool launchedByUser() const = 0;

signals:
    // The system asks the application to quit; delivered on the main thread.
    void quitRequested();
};

} // namespace plindo
