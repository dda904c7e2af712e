#pragma once

#include <QObject>

namespace plindo {

// Wake notifications of the workspace, delivered on the main thread. Abstract so tests can fake a
// wake from sleep.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void didWake();
    void screensDidWake();
};

} // namespace plindo
