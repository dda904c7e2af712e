#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

namespace plindo::desktop {

// What logind (org.freedesktop.login1 on the system bus) says about this session: the end of a
// sleep (the Manager's PrepareForSleep(false)) and the session's lock state (LockedHint, which
// lockers set as they lock and unlock). One object serves every user of these events. Lives on the
// main thread; signals arrive there. Without logind nothing is reported, with one "Plindo: " line.
class LogindSession : public QObject {
    Q_OBJECT
public:
    // `systemBus` is the bus logind is on; `sessionId` this session's id (XDG_SESSION_ID), or
    // empty for the session of the calling process. The session's object is looked up without
    // blocking; lock changes count from then on.
    LogindSession(QDBusConnection systemBus, QString sessionId, QObject* parent = nullptr);

    bool isLocked() const { return locked_; }
    // Whether the session's object was found (lock changes are watched).
    bool isWatchingLock() const { return !sessionPath_.isEmpty(); }

    static inline const QString service = QStringLiteral("org.freedesktop.login1");

signals:
    // The machine is about to sleep (the Manager's PrepareForSleep(true)).
    void goingToSleep();
    void wokeFromSleep();
    void lockedChanged(bool locked);
    // The session's lock state was first read (`isLocked` holds it from now on).
    void lockRead(bool locked);
    // The session lock ended (LockedHint turned false).
    void unlocked();

private slots:
    void onPrepareForSleep(bool starting);
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void watchSession(const QString& path);

    QDBusConnection bus_;
    QString sessionPath_;
    bool locked_ = false;
};

} // namespace plindo::desktop
