#pragma once

#include "core/AlertMessage.h"
#include "platform/Platform.h"
#include "platform/Result.h"
#include "platform/Screens.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// Sets a lock-screen image as every display's system wallpaper and, on macOS 15 and earlier,
// installs it as the legacy login-window picture with administrator approval. Holds no state
// beyond the platform it was given; every operation may run on any thread except `apply`, which
// must be started on the main thread (it reads the display list there) and finishes its work on the
// thread pool.
class WallpaperService {
public:
    using AlertMessage = plindo::AlertMessage;

    explicit WallpaperService(Platform& platform) : platform_(platform) {}

    // Sets `login` on every display in order with no options (the first refusal is the failure and
    // later displays are untouched), then installs the legacy login image on OS 25 and lower when
    // `legacyInstall` is true. The result is the message a window shows.
    QCoro::Task<Result<QString>> apply(QUrl login, bool legacyInstall);
    // The blocking body of `apply`, for callers already on a background thread.
    Result<QString> applyNow(const QList<Display>& displays, const QUrl& login, bool legacyInstall);

    // Copies the image as PNG and installs it at both login-picture locations through one
    // administrator-approved shell command. Blocks until the prompt is answered. A picture that is
    // missing or cannot be made into a PNG installs nothing and fails.
    Result<void> installLegacyLoginImage(const QUrl& url);

    // The file the system's lock screen uses now: below OS 26 the per-user login picture, else the
    // shared one; from OS 26 on `savedLoginURL` when its file exists.
    std::optional<QUrl> currentLoginImageURL(const std::optional<QUrl>& savedLoginURL) const;

    // A PNG copy of the image in the temporary folder ("plindo-login-<UUID>.png"), or none.
    // A copy, under a plain name in the temporary folder, of the regular file at `pathBytes`.
    std::optional<QString> copyUnderPlainName(const QByteArray& pathBytes) const;
    std::optional<QString> makePNGCopy(const QUrl& url) const;
    // The user's GeneratedUID as the directory service prints it, or none.
    std::optional<QString> currentUserUUID() const;
    // Runs the AppleScript source through "/usr/bin/osascript -e".
    Result<void> runOSAScript(const QString& source) const;

private:
    Platform& platform_;
};

} // namespace plindo
