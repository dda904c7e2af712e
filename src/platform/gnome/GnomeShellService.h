#pragma once

#include "platform/Result.h"
#include "platform/gnome/ShellMenuEntry.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QUrl>
#include <functional>

namespace plindo::gnome {

// What the running app offers its GNOME Shell extension and the desktop renderer the extension
// starts, as `com.plindo.Plindo1` at /com/plindo/Plindo under the name com.plindo.Plindo: the
// desktop choice (a file URL and whether it is a movie, an empty URL while nothing is to be
// drawn) with a signal at each change, and the status item's menu (its items, and the choice of
// one). Every call is answered only for a caller of this user; others get AccessDenied. Main
// thread.
class GnomeShellService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.plindo.Plindo1")
public:
    struct Menu {
        std::function<QList<ShellMenuEntry>()> items;
        std::function<void(const QString& action)> activate;
    };

    explicit GnomeShellService(QDBusConnection bus, QObject* parent = nullptr);
    ~GnomeShellService() override;

    // Takes the name and serves the object; an error when another process holds the name.
    Result<void> publish();
    void setMenu(Menu menu) { menu_ = std::move(menu); }
    // Announces the desktop choice when it differs from the one announced last.
    void setDesktop(const QUrl& url, bool video);
    const QUrl& desktop() const { return desktop_; }
    bool desktopIsVideo() const { return video_; }

public slots:
    Q_SCRIPTABLE QString Desktop(bool& video);
    Q_SCRIPTABLE QList<plindo::gnome::ShellMenuEntry> MenuItems();
    Q_SCRIPTABLE void Activate(const QString& action);

signals:
    Q_SCRIPTABLE void DesktopChanged(const QString& uri, bool video);

private:
    // Whether the caller of the call being served runs as this user; answers the call with an
    // error when not.
    bool callerIsThisUser();

    QDBusConnection bus_;
    bool published_ = false;
    Menu menu_;
    QUrl desktop_;
    bool video_ = false;
};

} // namespace plindo::gnome
