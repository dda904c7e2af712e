#pragma once

#include "platform/desktop/SessionDesktopPictures.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QHash>
#include <QMutex>
#include <functional>

namespace plindo::desktop {

// XFCE's system wallpaper, kept by xfconfd (over D-Bus, channel "xfce4-desktop") per monitor and
// workspace: "/backdrop/screen0/monitor<NAME>/workspace<N>/last-image", where NAME is the
// monitor's output name. A set writes the picture, zoomed ("image-style" 5, the canvas's cover
// rule), to every workspace of that display's monitor: the workspaces xfconf already knows for it
// and as many as xfwm4's workspace count. A read gives the picture of the workspace on screen,
// except that a monitor whose shown workspace holds the picture this object set last while another
// of its workspaces holds something else reads as showing nothing, so that a sweep writes the lock
// picture to every workspace again. Watches the channel's PropertyChanged signal for `changed`.
//
// Made on the main thread; reads and sets are safe from any thread (QtDBus blocking calls).
class XfconfDesktopPictures : public SessionDesktopPictures {
    Q_OBJECT
public:
    // `monitorName` gives a display's output name ("screen" under Xvfb, "HDMI-1" on hardware);
    // empty when the display is unknown. `currentWorkspace` gives the number of the workspace on
    // screen (the window manager's _NET_CURRENT_DESKTOP); without it, workspace 0.
    XfconfDesktopPictures(QDBusConnection bus, std::function<QString(const Display&)> monitorName,
                          std::function<int()> currentWorkspace = {}, QObject* parent = nullptr);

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
    // Each workspace's picture under `monitor`, by workspace number; none when xfconfd failed.
    std::optional<QHash<int, QString>> backdrops(const QString& monitor,
                                                 QString* error = nullptr) const;
    // How many workspaces `monitor` has: those xfconf knows and those of the window manager.
    int workspaceCount(const QHash<int, QString>& known) const;
    QString monitorPath(const Display& display) const;

    QDBusConnection bus_;
    std::function<QString(const Display&)> monitorName_;
    std::function<int()> currentWorkspace_;
    mutable QMutex mutex_;
    QHash<QString, QString> lastSet_; // monitor path -> the file this object set there last
};

} // namespace plindo::desktop
