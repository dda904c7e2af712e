#include "app/AppInstanceCommands.h"

#include "core/PairControl.h"
#include "core/WallpaperFileCheck.h"
#include "platform/DesktopPictures.h"
#include "platform/Screens.h"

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
    // A typed name may be anything: what is not even a regular file is turned down here, and the
    // switcher judges the content of the rest before anything is set.
    for (const QUrl& url : {desktop, lock}) {
        if (const Result<QString> file = WallpaperFileCheck::regularFile(url); !file) {
            const Error refused = file.error();
            co_return refused;
        }
    }
    QCoro::Task<Result<QString>> applying =
        pair_.applyAndArm(DesktopSource::infer(desktop), LoginSource::infer(lock), true);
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
    return QJsonObject{{"desktop", pathOf(pair_.savedDesktopURL())},
                       {"lock", pathOf(pair_.savedLoginURL())},
                       {"paused", pair_.isPaused()},
                       {"displays", displays}};
}

} // namespace plindo
