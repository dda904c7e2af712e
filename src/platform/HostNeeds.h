#pragma once

#include "platform/Result.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QImage>
#include <QUrl>
#include <functional>

namespace plindo {

// What a host may ask of the layers above it, handed in as callbacks by the composition root so
// that no include runs upwards. A host keeps the ones it uses. The ones about the pair
// (`keepingPair`, `settlesAt`, `adoptLockChoice`, `outsideChange`, `canvasShows`) may be called
// only after `Host::start`. Main thread.
struct HostNeeds {
    // What the desktop canvas shows: a picture, or a movie when `video`; an empty URL for nothing.
    struct Shown {
        QUrl url;
        bool video = false;
    };

    // The poster still of a movie, made when there is none yet; an empty URL when none can be made.
    std::function<QCoro::Task<QUrl>(QUrl movie)> posterFor;
    // A picture decoded as the desktop canvas decodes it.
    std::function<Result<QImage>(const QUrl& picture)> decodePicture;
    // Whether a pair is being kept: armed with valid choices, not paused, reconciling.
    std::function<bool()> keepingPair;
    // When the last apply settles (an invalid time when none is settling).
    std::function<QDateTime()> settlesAt;
    // Makes a lock-screen wallpaper someone set outside Plindo (a movie when `video`) the lock
    // choice, keeping the desktop choice.
    std::function<void(const QUrl& url, bool video)> adoptLockChoice;
    // The session's desktop pictures changed outside Plindo: the pair should be looked at soon.
    std::function<void()> outsideChange;
    // What the desktop canvas shows now, for a host whose desktop another program draws.
    std::function<Shown()> canvasShows;
    // How often the pair is looked at, and how long an outside change must hold to be taken.
    Scheduler::Duration sweepPeriod{4000};
    Scheduler::Duration adoptionConfirmation{2000};
};

} // namespace plindo
