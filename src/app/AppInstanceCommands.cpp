#include "app/AppInstanceCommands.h"

#include "platform/DesktopPictures.h"
#include "platform/Screens.h"
#include "ui/PairBackend.h"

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

AppInstanceCommands::AppInstanceCommands(PairBackend& pair, const Screens& screens,
                                         const DesktopPictures& pictures,
                                         std::function<void()> quit,
                                         std::function<void()> showWindow)
    : pair_(pair), screens_(screens), pictures_(pictures), quit_(std::move(quit)),
      showWindow_(std::move(showWindow)) {}

QCoro::Task<Result<QString>> AppInstanceCommands::apply(QUrl desktop, QUrl lock) {
    // The window only ever offers files it has; a typed name may be wrong, and arming a pair
    // whose file is missing would report success for a desktop that shows nothing.
    for (const QUrl& url : {desktop, lock}) {
        const QFileInfo file(url.toLocalFile());
        if (!url.isLocalFile() || !file.isFile() || !file.isReadable()) {
            const Error missing = Error::platform(
                QStringLiteral("There is no readable file at %1.").arg(file.filePath()));
            co_return missing;
        }
    }
    QCoro::Task<Result<QString>> applying = pair_.applyAndArm(desktop, lock, true);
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
    QJsonObject status{{"desktop", pathOf(pair_.savedDesktopURL())},
                       {"lock", pathOf(pair_.savedLoginURL())},
                       {"paused", pair_.isPaused()},
                       {"displays", displays}};
    if (const QString notice = notice_ ? notice_() : QString(); !notice.isEmpty())
        status.insert(QStringLiteral("notice"), notice);
    return status;
}

} // namespace plindo
