#pragma once

#include "platform/LiveLockScreen.h"
#include "platform/plasma/KScreenLockerConfig.h"
#include "platform/plasma/PlasmaShell.h"

#include <functional>

namespace plindo {

// The live (video) lock screen on KDE Plasma: the movie goes on the locker through Plindo's own
// wallpaper plugin, which plays it inside the locker as it is, so nothing is copied or re-encoded
// and the URL kept is the movie's own. Refused, with the locker untouched, when the movie is not a
// movie Plindo can open and decode, when the plugin cannot be put where Plasma loads it, or when
// plasmashell is away (the desktop side could not follow). Main thread.
class PlasmaLiveLockScreen : public LiveLockScreen {
public:
    // `posterFor` gives the still the plugin shows while the movie loads, making it when there is
    // none yet (an empty URL for none); `ensurePlugin` makes sure Plasma loads this build's plugin.
    PlasmaLiveLockScreen(desktop::KScreenLockerConfig& locker, const desktop::PlasmaShell& shell,
                         std::function<QCoro::Task<QUrl>(QUrl movie)> posterFor,
                         std::function<Result<void>()> ensurePlugin);

    // The movie's absolute path when it is a local movie Plindo can open and decode; otherwise the
    // error, naming `side` ("The desktop", "The lock screen") as the one that can't play it.
    static Result<QString> playableMovie(const QUrl& movie, const QString& side);

    QCoro::Task<Result<QUrl>> setLiveLockScreen(QUrl videoURL,
                                                std::optional<QString> name) override;
    QCoro::Task<Result<std::optional<QUrl>>> reactivateAerial(QUrl url) override;

private:
    // Whether `movie` can go on the locker now: the movie's file when it can.
    Result<QString> check(const QUrl& movie) const;
    // Puts `movie` with its poster on the locker, the movie as its absolute file.
    QCoro::Task<Result<QUrl>> show(QUrl movie);

    desktop::KScreenLockerConfig& locker_;
    const desktop::PlasmaShell& shell_;
    std::function<QCoro::Task<QUrl>(QUrl)> posterFor_;
    std::function<Result<void>()> ensurePlugin_;
};

} // namespace plindo
