#pragma once

#include <QObject>
#include <QString>

namespace plindo {

// What the window's status line says about the session: why it cannot keep the pair, or a part of
// it (a screen locker) that will not show the lock picture. Empty when all is well. Main thread.
class SessionNotice : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QString text() const = 0;

signals:
    void changed();
};

} // namespace plindo
