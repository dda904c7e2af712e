#pragma once

#include <QObject>
#include <QString>

namespace plindo {

// The app-wide notification names, posted with no object and no user info.
namespace Notifications {
inline const QString setWallpapers = QStringLiteral("PlindoSetWallpapers");
inline const QString swapWallpapers = QStringLiteral("PlindoSwapWallpapers");
inline const QString openWallpaperBrowser = QStringLiteral("PlindoOpenWallpaperBrowser");
inline const QString refreshWallpaperPreviews = QStringLiteral("PlindoRefreshPreviews");
inline const QString openMainWindow = QStringLiteral("PlindoOpenMainWindow");
inline const QString plindoStateChanged = QStringLiteral("PlindoStateChanged");
} // namespace Notifications

// The app-wide notification centre. Posts happen on the main thread and reach every observer
// synchronously, in the order they connected.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void post(const QString& name) { emit posted(name); }

    // Calls `handler` for every post of `name` while `context` lives.
    template <typename F>
    QMetaObject::Connection observe(const QString& name, const QObject* context, F handler) {
        return connect(this, &NotificationCenter::posted, context,
                       [name, handler](const QString& posted) {
                           if (posted == name)
                               handler();
                       });
    }

signals:
    void posted(const QString& name);
};

} // namespace plindo
