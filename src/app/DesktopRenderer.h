#pragma once

namespace plindo {

// The process a desktop shell starts to draw Plindo's desktop (`plindo --desktop-renderer`): the
// running app's desktop choice full-screen on every display, a movie paused where the shell says
// nobody sees it, as the canvas draws it elsewhere. It ends when the app leaves the bus. Needs a
// QGuiApplication; returns the exit status.
class DesktopRenderer {
public:
    static int run();
};

} // namespace plindo
