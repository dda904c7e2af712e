#pragma once

#include "platform/TaskbarEntries.h"

namespace plindo::x11 {

// Task-list entries through the EWMH skip-taskbar state. Does nothing off X11 (the offscreen
// platform of tests, Wayland), where no window is ever reported as left out.
class X11TaskbarEntries final : public TaskbarEntries {
public:
    void setVisible(QWindow& window, bool visible) override;
    bool isSkipped(QWindow& window) const override;
};

} // namespace plindo::x11
