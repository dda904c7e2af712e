#pragma once

#include <QApplication>
#include <memory>

namespace plindo {

class InstanceCommands;
class Scheduler;

// The composition root: the one place that knows the host implements the platform. It builds the
// platform services, the long-lived managers (switcher, catalog, live lock screen, download centre,
// menu bar) and the main window, wires the application delegate's steps to them, and runs the event
// loop. Lives on the main thread for the whole process.
class PlindoApp {
public:
    explicit PlindoApp(QApplication& application);
    ~PlindoApp();

    // Shows the main window, runs the launch sequence and the event loop; returns the exit status.
    int run();

    // What the command line may ask of this app.
    InstanceCommands& instanceCommands();
    // The main thread's timers, for the parts the composition root does not own.
    Scheduler& scheduler();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace plindo
