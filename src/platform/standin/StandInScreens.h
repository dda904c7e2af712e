#pragma once

#include "platform/qt/QtScreens.h"

namespace plindo::host {

class HostState;

// The Qt screens, published in the host state ("screens") whenever they change, for
// `plindo-host status`. Main thread only; needs a QGuiApplication.
class StandInScreens : public qt::QtScreens {
    Q_OBJECT
public:
    explicit StandInScreens(HostState& publishTo, QObject* parent = nullptr);

private:
    void publish();

    HostState& state_;
};

} // namespace plindo::host
