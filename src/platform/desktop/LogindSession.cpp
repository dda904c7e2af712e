/*
 * Subscribes to the Manager's PrepareForSleep at construction, then asks logind without blocking
 * for the session's object path. Once that answers, it subscribes to the session's
 * PropertiesChanged and reads LockedHint once. That read sets locked_ and emits lockRead; later
 * changes go through onPropertiesChanged, which emits only when the state actually flips. Each
 * failure prints one stderr line and leaves the lock unwatched.
 */
#include "platform/desktop/LogindSession.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <cstdio>

namespace plindo::desktop {

namespace {

const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

LogindSession::LogindSession(QDBusConnection systemBus, QString sessionId, QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)) {
    // Nothing gets connected here, so sessionPath_ stays empty and isWatchingLock reports false.
    if (!bus_.isConnected()) {
        std::fprintf(stderr,
                     "Plindo: no system bus; the session's lock and sleep are not watched\n");
        return;
    }
    bus_.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                 SLOT(onPrepareForSleep(bool)));
    // An empty id names the caller's own session.
    QDBusMessage lookup = QDBusMessage::createMethodCall(service, managerPath, managerInterface,
                                                         QStringLiteral("GetSession"));
    lookup.setArguments({sessionId});
    // The watcher is parented to this object and deletes itself once its answer has been handled.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(lookup), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        // On failure sessionPath_ stays empty and no PropertiesChanged subscription is made.
        if (reply.isValid())
            watchSession(reply.value().path());
        else
            std::fprintf(stderr,
                         "Plindo: logind does not answer (%s); the session's lock is not watched\n",
                         qPrintable(reply.error().message()));
    });
}

void LogindSession::watchSession(const QString& path) {
    // Set as soon as the path is known, so isWatchingLock is true even if the Get below fails.
    sessionPath_ = path;
    // Subscribed before the Get is sent, so a change made while the read is still pending still
    // arrives.
    bus_.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                 SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get.setArguments({sessionInterface, QStringLiteral("LockedHint")});
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // A failed Get leaves locked_ at false and emits no lockRead; later PropertiesChanged
        // signals still update it.
        if (!reply.isValid())
            return;
        locked_ = reply.value().variant().toBool();
        emit lockRead(locked_);
    });
}

void LogindSession::onPrepareForSleep(bool starting) {
    if (starting)
        emit goingToSleep();
    else
        emit wokeFromSleep();
}

void LogindSession::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                        const QStringList&) {
    // The Properties signal fires for every interface on the session object; only login1.Session
    // carries LockedHint.
    if (interface != sessionInterface)
        return;
    const auto hint = changed.constFind(QStringLiteral("LockedHint"));
    if (hint == changed.cend())
        return;
    const bool locked = hint->toBool();
    // Drops repeats, such as a second true while already locked. Because locked_ starts false, an
    // unlock seen before any read emits nothing.
    if (locked == locked_)
        return;
    locked_ = locked;
    emit lockedChanged(locked);
    // unlocked follows lockedChanged(false), and only on a true-to-false flip.
    if (!locked)
        emit unlocked();
}

} // namespace plindo::desktop
