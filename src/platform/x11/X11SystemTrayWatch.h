#pragma once

#include "platform/SystemTrayWatch.h"

#include <memory>

namespace plindo::x11 {

// Watches, on a connection of its own, for the MANAGER message a tray sends to every root window
// when it takes `_NET_SYSTEM_TRAY_S<screen>`; only the roots' structure events are selected, so
// the server wakes it for nothing else. Watches nothing unless Qt runs on X11.
class X11SystemTrayWatch : public SystemTrayWatch {
    Q_OBJECT
public:
    explicit X11SystemTrayWatch(QObject* parent = nullptr);
    ~X11SystemTrayWatch() override;

    bool isWatching() const { return x_ != nullptr; }

private:
    struct Connection;
    void readEvents();

    std::unique_ptr<Connection> x_;
};

} // namespace plindo::x11
