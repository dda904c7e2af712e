/*
 * Tracks the state of Plindo's extension in GNOME Shell through org.gnome.Shell.Extensions.
 * refresh asks GetExtensionInfo, both on demand and whenever the Shell's name changes owner.
 * ExtensionStateChanged delivers updates as they happen. take reduces either source to a State
 * plus error text and emits `changed` only when that pair differs. notice turns the state into
 * status-line text, while shellMajor and installIfMissing copy the bundled extension that matches
 * the Shell into the user's data folder.
 */
#include "platform/gnome/ShellExtension.h"

#include "platform/gnome/ShellBus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace plindo::gnome {

namespace {

const QString extensionsInterface = QStringLiteral("org.gnome.Shell.Extensions");
const QString extensionsPath = QStringLiteral("/org/gnome/Shell");
// ExtensionState in the Shell's extensionUtils.
constexpr int shellEnabled = 1;
constexpr int shellError = 3;
constexpr int shellOutOfDate = 4;
constexpr int shellUninstalled = 99;

} // namespace

ShellExtension::ShellExtension(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    bus_.connect(ShellBus::shellService, extensionsPath, extensionsInterface,
                 QStringLiteral("ExtensionStateChanged"), this,
                 SLOT(stateChanged(QString, QVariantMap)));
    // A Shell restart gives its name a new owner, and the watcher answers that by asking for the
    // state again.
    auto* watcher = new QDBusServiceWatcher(ShellBus::shellService, bus_,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &ShellExtension::refresh);
}

void ShellExtension::refresh() {
    QDBusMessage ask =
        QDBusMessage::createMethodCall(ShellBus::shellService, extensionsPath, extensionsInterface,
                                       QStringLiteral("GetExtensionInfo"));
    ask << uuid;
    auto* call = new QDBusPendingCallWatcher(bus_.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // A failed call or an error reply yields an empty map, which take treats as unknown.
        const QDBusReply<QVariantMap> reply = *w;
        take(reply.isValid() ? reply.value() : QVariantMap());
    });
}

void ShellExtension::stateChanged(const QString& changedUuid, const QVariantMap& info) {
    if (changedUuid == uuid)
        take(info);
}

void ShellExtension::take(const QVariantMap& info) {
    State state = State::unknown;
    QString error;
    if (info.contains(QStringLiteral("state"))) {
        const int shellState = int(info.value(QStringLiteral("state")).toDouble());
        // shellEnabled maps to enabled, shellError and shellOutOfDate to failed, and every other
        // value to disabled. shellUninstalled stays unknown, as does an info without a state.
        if (shellState == shellEnabled)
            state = State::enabled;
        else if (shellState == shellError || shellState == shellOutOfDate)
            state = State::failed;
        else if (shellState != shellUninstalled)
            state = State::disabled;
        error = info.value(QStringLiteral("error")).toString();
    }
    // The first answer always emits, even when it is unknown; after that, only a changed state or
    // error does.
    if (answered_ && state == state_ && error == error_)
        return;
    answered_ = true;
    state_ = state;
    error_ = error;
    emit changed();
}

QString ShellExtension::notice() const {
    // Empty until the Shell has answered once, so the status line stays clear in the meantime.
    return answered_ ? notice(state_, error_) : QString();
}

QString ShellExtension::notice(State state, const QString& error) {
    const QString command = QStringLiteral("gnome-extensions enable ") + uuid;
    const QString meanwhile =
        QStringLiteral(" Until then Plindo applies the lock screen picture only; the desktop "
                       "waits for the extension.");
    switch (state) {
    case State::enabled:
        return {};
    case State::unknown:
        return QStringLiteral("Plindo draws the desktop through its GNOME Shell extension, which "
                              "GNOME has not loaded: log out and back in once (GNOME on Wayland "
                              "loads a new extension only at login), then run “%1”.")
                   .arg(command) +
               meanwhile;
    case State::disabled:
        return QStringLiteral("Plindo draws the desktop through its GNOME Shell extension, which "
                              "is off. Turn it on with “%1”.")
                   .arg(command) +
               meanwhile;
    case State::failed:
        // An empty error adds nothing, while an error "x" inserts " (x)" right after "start".
        return QStringLiteral("Plindo's GNOME Shell extension failed to start%1. Update Plindo, "
                              "then run “%2”.")
                   .arg(error.isEmpty() ? QString()
                                        : QStringLiteral(" (") + error + QStringLiteral(")"),
                        command) +
               meanwhile;
    }
    // Reached only for a value outside the enumerators.
    return {};
}

int ShellExtension::shellMajor() const {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        ShellBus::shellService, extensionsPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    ask << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
    // Blocks for up to 2000 ms, and a failed or missing answer gives 0.
    const QDBusReply<QDBusVariant> reply = bus_.call(ask, QDBus::Block, 2000);
    if (!reply.isValid())
        return 0;
    // "45.2" gives 45, and a non-numeric major gives 0 through toInt.
    return reply.value().variant().toString().section(QLatin1Char('.'), 0, 0).toInt();
}

bool ShellExtension::installIfMissing(const QString& dataHome, const QStringList& dataFolders,
                                      int shellMajor) {
    const QString relative = QStringLiteral("/gnome-shell/extensions/") + uuid;
    // A copy in the data home or in any system data folder counts, and then nothing is written.
    for (const QString& folder : QStringList{dataHome} + dataFolders)
        if (QFileInfo::exists(folder + relative + QStringLiteral("/metadata.json")))
            return false;
    // Shell 45 and later get the 45 format; anything below, including 0 from an unknown version,
    // gets 43.
    const QString format = shellMajor >= 45 ? QStringLiteral("45") : QStringLiteral("43");
    const QString source =
        QStringLiteral(":/gnome-shell-extension/") + format + QLatin1Char('/') + uuid;
    const QString target = dataHome + relative;
    if (!QDir().mkpath(target))
        return false;
    QDirIterator files(source, QDir::Files);
    bool copied = false;
    while (files.hasNext()) {
        const QString file = files.next();
        const QString to = target + QLatin1Char('/') + QFileInfo(file).fileName();
        // QFile::copy does not overwrite, so an older file at the target is removed first.
        QFile::remove(to);
        if (!QFile::copy(file, to))
            return false;
        // The copy is readable by everyone and writable only by the owner.
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ReadOther);
        copied = true;
    }
    // True only when at least one file was copied and none failed; an empty resource folder gives
    // false.
    return copied;
}

} // namespace plindo::gnome
