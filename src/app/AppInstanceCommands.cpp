#include "app/AppInstanceCommands.h"

#include "core/PairControl.h"
#include "core/WallpaperFileCheck.h"
#include "platform/DesktopPictures.h"
#include "platform/Screens.h"

#include <QFileInfo>
#include <QJsonArray>

namespace plindo {

namespace {

QJsonValue pathOf(const std::optional<QUrl>& url) {
    if (!url || url->isEmpty())
        return QJsonValue::Null;
    return url->isLocalFile() ? url->toLocalFile() : url->toString();
}

} // namespace

AppInstanceCommands::AppInstanceCommands(PairControl& pair, const Screens& screens,
                                         const DesktopPictures& pictures,
                                         std::function<void()> quit,
                                         std::function<void()> showWindow)
    : pair_(pair), screens_(screens), pictures_(pictures), quit_(std::move(quit)),
      showWindow_(std::move(showWindow)) {}

QCoro::Task<Result<QString>> AppInstanceCommands::apply(QUrl desktop, QUrl lock) {
    // A side not given keeps the file saved for it; with none saved it stays empty, and the
    // switcher falls back on the picture the system shows now, as for a window's apply.
    if (desktop.isEmpty())
        desktop = pair_.savedDesktopURL().value_or(QUrl());
    if (lock.isEmpty())
        lock = pair_.savedLoginURL().value_or(QUrl());
    // A typed name may be anything: what is not even a regular file is turned down here, and the
    // switcher judges the content of the rest before anything is set.
    for (const QUrl& url : {desktop, lock}) {
        if (url.isEmpty())
            continue;
        if (const Result<QString> file = WallpaperFileCheck::regularFile(url); !file) {
            const Error refused = file.error();
            co_return refused;
        }
    }
    // An empty side is not given: the switcher falls back on what the system shows.
    std::optional<DesktopSource> desktopSide;
    if (!desktop.isEmpty())
        desktopSide = DesktopSource::infer(desktop);
    std::optional<LoginSource> loginSide;
    if (!lock.isEmpty())
        loginSide = LoginSource::infer(lock);
    QCoro::Task<Result<QString>> applying = pair_.applyAndArm(desktopSide, loginSide, true);
    Result<QString> result = co_await applying;
    // Applied, but not whole: say what the session leaves undone (a desktop that waits for the
    // Shell's extension, a locker that shows no picture).
    if (const QString notice = notice_ ? notice_() : QString(); result && !notice.isEmpty())
        co_return result.value() + QLatin1Char('\n') + notice;
    co_return result;
}

QJsonObject AppInstanceCommands::status() const {
    QJsonArray displays;
    for (const Display& display : screens_.screens()) {
        if (!display.number)
            continue;
        displays.append(QJsonObject{{"display", qint64(*display.number)},
                                    {"wallpaper", pathOf(pictures_.desktopImageUrl(display))}});
    }
    const auto nameOf = [this](const std::optional<QUrl>& url) -> QJsonValue {
        if (!url || url->isEmpty())
            return QJsonValue::Null;
        if (listedName_) {
            if (std::optional<QString> listed = listedName_(*url))
                return *listed;
        }
        return QFileInfo(url->path()).completeBaseName();
    };
    const std::optional<QUrl> desktop = pair_.savedDesktopURL();
    const std::optional<QUrl> lock = pair_.savedLoginURL();
    QJsonObject status{{"desktop", pathOf(desktop)}, {"desktopName", nameOf(desktop)},
                       {"lock", pathOf(lock)},       {"lockName", nameOf(lock)},
                       {"paused", pair_.isPaused()}, {"displays", displays}};
    if (const QString notice = notice_ ? notice_() : QString(); !notice.isEmpty())
        status.insert(QStringLiteral("notice"), notice);
    return status;
}

} // namespace plindo
