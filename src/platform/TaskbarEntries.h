#pragma once

class QWindow;

namespace plindo {

// The desktop's task list, where the hosts show the Dock icon: a window's entry is shown or left
// out. Abstract so that hosts without such a list, and tests, can do nothing.
class TaskbarEntries {
public:
    virtual ~TaskbarEntries() = default;
    // Shows or leaves out `window`'s entry. Does nothing before the window has a native window.
    virtual void setVisible(QWindow& window, bool visible) = 0;
    // Whether `window` is currently left out of the task list.
    virtual bool isSkipped(QWindow& window) const = 0;
};

} // namespace plindo
