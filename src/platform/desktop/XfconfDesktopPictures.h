#pragma once

#include "platform/desktop/SessionDesktopPictures.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <functional>

namespace plindo::desktop {

// XFCE's system wallpaper, kept by xfconfd (over D-Bus, channel "xfce4-desktop") per monitor and
// workspace: "/backdrop/screen0/monitor<NAME>/workspace<N>/last-image", where NAME is the
// monitor's output name. A set writes the picture, zoomed ("image-style" 5, the canvas's cover
// rule), to every workspace of that display's monitor: the workspaces xfconf already knows for it
// and as many as xfwm4's workspace count. A read gives workspace 0's picture. Watches the
// channel's PropertyChanged signal for `changed`.
//
// Made on the main thread; reads and sets are safe from any thread (QtDBus blocking calls).
class XfconfDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    // `monitorName` gives a display's output name ("screen" under Xvfb, "HDMI-1" on hardware);
    // empty when the display is unknown.
    XfconfDesktopPictures(QDBusConnection bus, std::function<QString(const Display&)> monitorName,
                          QObject* parent = nullptr);

    std::optional<QUrl> desktopImageUrl(const Display& display) const override;
    Result<void> setDesktopImageUrl(const QUrl& url, const Display& display,
                                    const DesktopImageOptions& options) override;
    QString problem() const override;

    static inline const QString service = QStringLiteral("org.xfce.Xfconf");
    static inline const QString channel = QStringLiteral("xfce4-desktop");

private slots:
    void onPropertyChanged(const QString& channel, const QString& property,
                           const QDBusVariant& value);

private:
    QString monitorPath(const Display& display) const;

    QDBusConnection bus_;
    std::function<QString(const Display&)> monitorName_;
};

} // namespace plindo::desktop
