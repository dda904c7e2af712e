#pragma once

#include <QObject>
#include <functional>

class QWindow;

namespace plindo {

class Scheduler;

// Hands the memory the app freed back to the system once a burst of work is over: the C library
// keeps freed memory for the next allocation, and after the launch's decodes or a closed window
// that is tens of megabytes held at rest for nothing. Trims `settle` after the start and after each
// time the window is hidden (a trim costs a few milliseconds, never a timer at rest). Main thread
// only.
class MemoryTrim : public QObject {
    Q_OBJECT
public:
    // `trimNow` does the trim (the C library's, unless a test counts them).
    MemoryTrim(Scheduler& scheduler, QWindow* window, std::function<void()> trimNow = &trim,
               QObject* parent = nullptr);

    // Returns freed memory to the system now.
    static void trim();

private:
    void trimLater();

    Scheduler& scheduler_;
    std::function<void()> trimNow_;
    quint64 token_ = 0; // a later request replaces an earlier one
};

} // namespace plindo
