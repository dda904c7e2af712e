#pragma once

#include "platform/Result.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace plindo::desktop {

// The picture the LightDM greeter shows behind this user's login and unlock prompt (light-locker
// locks by switching to the greeter): the `BackgroundFile` that AccountsService keeps for the user
// under LightDM's vendor interface, read and written over the system bus. Writing one's own entry
// needs no password (polkit's "ModifyOwn" rule).
//
// The greeter runs as another user and usually cannot read the home folder, so a set copies the
// picture into the folder LightDM shares between the user and the greeter (the session's
// $XDG_GREETER_DATA_DIR, /var/lib/lightdm-data/<user>) and names the copy there. A small record
// beside the copy remembers which file it was made from, so that reads give the picture the person
// chose, across restarts too. Pictures the greeter cannot read (anything but JPEG and PNG) are
// saved as PNG through `decode`.
//
// Signals `changed` on the main thread when AccountsService says the user's entry changed. Reads
// and sets are safe from any thread (blocking QtDBus calls; writes one at a time).
class GreeterBackground : public QObject {
    Q_OBJECT
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Accounts");
    static inline const QString interface =
        QStringLiteral("org.freedesktop.DisplayManager.AccountsService");

    // `systemBus` reaches accounts-daemon; `uid` is the user whose entry is kept; `folder` is the
    // greeter's shared data folder (see `sharedFolder`). `decode` turns a picture into pixels for
    // the PNG copy; without it only JPEG and PNG can be set.
    GreeterBackground(QDBusConnection systemBus, uint uid, QString folder,
                      std::function<Result<QImage>(const QString& picture)> decode = {},
                      QObject* parent = nullptr);

    // The greeter's data folder for this session: $XDG_GREETER_DATA_DIR, else LightDM's folder for
    // `userName` under `lightdmData` when it exists; empty when there is none (no LightDM).
    static QString sharedFolder(const QString& greeterDataDir, const QString& lightdmData,
                                const QString& userName);

    // Why the greeter's picture cannot be kept now (AccountsService or the shared folder missing),
    // or empty when it can.
    QString problem() const;

    // The file the greeter shows: the picture a copy was made from when the entry names Plindo's
    // copy, else the entry's file as it stands; nothing when the entry is empty or unreadable.
    std::optional<QUrl> read() const;
    // Copies `picture` into the shared folder and names the copy in the user's entry. The older
    // copy is removed once the entry names the new one.
    Result<void> write(const QString& picture);
    // The file the entry names when someone other than Plindo set it since Plindo's last write;
    // nothing before Plindo's first write.
    std::optional<QUrl> outsideChoice() const;
    // The picture Plindo set last; nothing before its first write.
    std::optional<QUrl> written() const;

    const QString& folder() const { return folder_; }

signals:
    void changed();

private slots:
    void onUserChanged(const QDBusMessage& signal);

private:
    Result<QString> userPath() const;
    Result<QString> entry() const;
    // The copy's content and its name in the shared folder.
    Result<std::pair<QByteArray, QString>> copyOf(const QString& picture);
    // The file a copy in the shared folder was made from, from its record.
    std::optional<QString> sourceOf(const QString& copy) const;

    QDBusConnection bus_;
    uint uid_;
    QString folder_;
    std::function<Result<QImage>(const QString&)> decode_;
    // One write at a time: each makes and removes copies in the shared folder.
    QMutex writeMutex_;
    mutable QMutex mutex_;
    mutable QString userPath_;
    // What the entry held after Plindo's last write, and the picture it was made from.
    std::optional<QString> written_;
    QString writtenSource_;
};

} // namespace plindo::desktop
