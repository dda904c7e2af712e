#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QUrl>

class QDBusServiceWatcher;

namespace plindo::gnome {

// The desktop choice as the running app announces it to the renderer: read at start, followed
// through `DesktopChanged`, from the app's own name only and only while an owner of this user holds
// it. `appGone` once the app leaves the bus (or never was of this user): the renderer then ends.
// Main thread.
class ShellDesktopChoice : public QObject {
    Q_OBJECT
public:
    explicit ShellDesktopChoice(QDBusConnection bus, QObject* parent = nullptr);

    // Asks the app; `changed` or `appGone` follows.
    void start();

signals:
    // An empty URL: nothing to draw.
    void changed(const QUrl& url, bool video);
    void appGone();

private slots:
    void desktopChanged(const QString& uri, bool video);

private:
    QDBusConnection bus_;
    QDBusServiceWatcher* watcher_ = nullptr;
};

} // namespace plindo::gnome
