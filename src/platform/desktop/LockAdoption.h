#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace plindo::desktop {

// The lock side's adoption where the lock screen has a picture of its own (KDE Plasma's locker, the
// LightDM greeter): a picture or movie the person sets for the lock screen in the desktop's own
// settings becomes the lock-screen choice.
// It follows the same rules as the desktop side's adoption in the switcher's sweep:
// - the sweep: a look every `period` while the pair is kept, and one at once whenever the locker's
//   settings change;
// - the settle period: nothing is taken before the switcher's `settlesAt` (renewed by every
//   arming), so Plindo's own sets and the moments after them are never mistaken for the person's;
// - the confirmation: the same outside choice must still be there `confirmation` after it was
//   first seen; another one starts the wait again, and none clears it;
// - adopting: `adopt` arms the pair with the outside choice as the lock side and the desktop
//   choice unchanged; a choice that cannot be used is turned down there, and seen again later.
// Main thread.
class LockAdoption : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The locker's choice when someone other than Plindo set it.
        std::function<std::optional<QUrl>()> outsideChoice;
        // Whether a pair is being kept (armed, valid, not paused).
        std::function<bool()> keeping;
        std::function<QDateTime()> settlesAt;
        std::function<void(const QUrl&)> adopt;
    };
    struct Timing {
        Scheduler::Duration period{4000};
        Scheduler::Duration confirmation{2000};
    };

    LockAdoption(Clock& clock, Scheduler& scheduler, Hooks hooks, Timing timing,
                 QObject* parent = nullptr);

    // Starts the periodic look (once).
    void start();
    // The locker's settings may have changed: look now.
    void noticeChange() { check(); }
    // One look.
    void check();

    const std::optional<QUrl>& pending() const { return pending_; }

private:
    Clock& clock_;
    Scheduler& scheduler_;
    Hooks hooks_;
    Timing timing_;
    std::unique_ptr<RepeatingTimer> timer_;
    std::optional<QUrl> pending_;
    QDateTime pendingSince_;
};

} // namespace plindo::desktop
