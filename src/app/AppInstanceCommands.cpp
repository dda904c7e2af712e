#include "app/AppInstanceCommands.h"

#include "core/PairControl.h"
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
    // The window only ever offers files it has; a typed name may be wrong, and arming a pair
    // whose file is missing would report success for a desktop that shows nothing.
    for (const QUrl& url : {desktop, lock}) {
        if (url.isEmpty())
            continue;
        const QFileInfo file(url.toLocalFile());
        if (!url.isLocalFile() || !file.isFile() || !file.isReadable()) {
            const Error missing = Error::platform(
                QStringLiteral("There is no readable file at %1.").arg(file.filePath()));
            co_return missing;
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
    return QJsonObject{{"desktop", pathOf(desktop)}, {"desktopName", nameOf(desktop)},
                       {"lock", pathOf(lock)},       {"lockName", nameOf(lock)},
                       {"paused", pair_.isPaused()}, {"displays", displays}};
}

} // namespace plindo
