#pragma once

#include "platform/SessionNotice.h"

#include <memory>

namespace plindo {
class RepeatingTimer;
class Scheduler;
} // namespace plindo

namespace plindo::desktop {

class ScreenLockers;

// The status line's notice on a desktop session: why the session cannot keep the pair, else a
// running screen locker that will not show the lock picture, else what the canvas says. Looked at
// again every 30 seconds from `start`, since at login a locker may start after Plindo. A notice the
// session did not already report is written to the standard error when it appears. Main thread.
class DesktopSessionNotice : public SessionNotice {
    Q_OBJECT
public:
    DesktopSessionNotice(const ScreenLockers& lockers, Scheduler& scheduler,
                         QObject* parent = nullptr);
    ~DesktopSessionNotice() override;

    QString text() const override { return text_; }

    // Why the session cannot keep the pair now (empty when it can); it comes before any locker.
    // Looked at from `start` on.
    void setProblem(const QString& problem);
    // What the canvas says about the desktop (a movie that hides the desktop's icons), empty for
    // nothing; it comes after the problem and any locker.
    void setCanvasNotice(const QString& notice);
    // Looks now, and from then on every 30 seconds.
    void start();

private:
    void refresh();

    const ScreenLockers& lockers_;
    Scheduler& scheduler_;
    QString problem_;
    QString canvasNotice_;
    QString text_;
    std::unique_ptr<RepeatingTimer> timer_;
};

} // namespace plindo::desktop
