#pragma once

#include "platform/OutsideMenu.h"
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
// one), which the extension draws in the top bar while `shownWhen` says so. Every call is
// answered only for a caller of this user; others get AccessDenied. Main thread.
class GnomeShellService : public OutsideMenu, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.plindo.Plindo1")
public:
    explicit GnomeShellService(QDBusConnection bus, QObject* parent = nullptr);
    ~GnomeShellService() override;

    // Takes the name and serves the object; an error when another process holds the name.
    Result<void> publish();
    void setItems(std::function<QList<OutsideMenuItem>()> items) override {
        items_ = std::move(items);
    }
    bool isShown() const override { return shownWhen_ && shownWhen_(); }
    void setShownWhen(std::function<bool()> shown) { shownWhen_ = std::move(shown); }
    // Announces the desktop choice when it differs from the one announced last.
    void setDesktop(const QUrl& url, bool video);
    const QUrl& desktop() const { return desktop_; }
    bool desktopIsVideo() const { return video_; }

public slots:
    Q_SCRIPTABLE QString Desktop(bool& video);
    Q_SCRIPTABLE QList<plindo::OutsideMenuItem> MenuItems();
    Q_SCRIPTABLE void Activate(const QString& action);

signals:
    Q_SCRIPTABLE void DesktopChanged(const QString& uri, bool video);

private:
    // Whether the caller of the call being served runs as this user; answers the call with an
    // error when not.
    bool callerIsThisUser();

    QDBusConnection bus_;
    bool published_ = false;
    std::function<QList<OutsideMenuItem>()> items_;
    std::function<bool()> shownWhen_;
    QUrl desktop_;
    bool video_ = false;
};

} // namespace plindo::gnome
