/*
 * Stores each display's wallpaper URL in the host state's "displays" object, keyed by the display
 * number as decimal text. Reading falls back to the state's "defaultWallpaper" when the display
 * has no entry object. Writing first checks the display number, the URL scheme and the file, then
 * replaces that display's whole entry within one locked state update.
 */
#include "platform/standin/HostDesktopPictures.h"

#include <QFileInfo>

namespace plindo::host {

QString HostDesktopPictures::systemWallpaperOf(const QJsonObject& state, quint32 number) {
    // For display 2 this looks up state["displays"]["2"]; a missing key or a value that is not an
    // object falls through to the default.
    const QJsonValue entry = state.value("displays").toObject().value(QString::number(number));
    if (entry.isObject())
        return entry.toObject().value("systemWallpaper").toString();
    // A null default, as in the state's defaults, converts to an empty string, which
    // `desktopImageUrl` turns into no URL.
    return state.value("defaultWallpaper").toString();
}

HostDesktopPictures::HostDesktopPictures(HostState& state) : state_(state) {}

std::optional<QUrl> HostDesktopPictures::desktopImageUrl(const Display& display) const {
    if (!display.number)
        return std::nullopt;
    const QString url = systemWallpaperOf(state_.read(), *display.number);
    if (url.isEmpty())
        return std::nullopt;
    return QUrl(url);
}

Result<void> HostDesktopPictures::setDesktopImageUrl(const QUrl& url, const Display& display,
                                                     const DesktopImageOptions& options) {
    if (!display.number)
        return Error::platform(QStringLiteral("The display has no display number."));
    if (!url.isLocalFile())
        return Error::platform(QStringLiteral("The URL is not a file URL: ") + url.toString());
    if (!QFileInfo(url.toLocalFile()).isFile())
        return Error::platform(QStringLiteral("The file doesn't exist: ") + url.toLocalFile());

    // The entry is built fresh, so options left unset drop any scaling or clipping stored for this
    // display before; the fully encoded text is what `QUrl(url)` reads back.
    QJsonObject entry{{"systemWallpaper", url.toString(QUrl::FullyEncoded)}};
    if (options.imageScaling)
        entry.insert("imageScaling", int(*options.imageScaling));
    if (options.allowClipping)
        entry.insert("allowClipping", *options.allowClipping);
    // `value` hands back a copy, so the displays object is changed and then stored back into the
    // state.
    const auto written = state_.update([&](QJsonObject& state) {
        QJsonObject displays = state.value("displays").toObject();
        displays.insert(QString::number(*display.number), entry);
        state.insert("displays", displays);
    });
    if (!written)
        return written.error();
    return Result<void>::success();
}

} // namespace plindo::host
