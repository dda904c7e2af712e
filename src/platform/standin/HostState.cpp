/*
 * Keeps the host's shared settings in one JSON file in the root's state directory. `read` lays the
 * stored keys over `defaults` without locking, so a missing or unparsable file reads as the
 * defaults. `update` takes a lock file, reads again, applies the caller's change and writes the
 * whole object atomically, then returns the new state.
 */
#include "platform/standin/HostState.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QUuid>

namespace plindo::host {

namespace {

// `tryLock` waits up to ten seconds for another holder of the lock before `update` fails.
constexpr int lockTimeoutMs = 10000;

QJsonObject readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Invalid JSON or a document that is not an object gives an empty object, so the caller sees
    // only the defaults.
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

HostState::HostState(HostRoot root) : root_(std::move(root)) {}

QJsonObject HostState::defaults() {
    return QJsonObject{
        {"osVersion", "26.1"},
        {"user", "plindo"},
        {"generatedUID", ""},
        {"languages", QJsonArray{"en-US"}},
        {"displays", QJsonObject{}},
        {"defaultWallpaper", QJsonValue::Null},
        {"screens", QJsonArray{}},
        {"activationPolicy", "regular"},
        {"loginItem", "notRegistered"},
        {"admin", "approve"},
        {"wakeCount", 0},
        {"locked", false},
        {"onBattery", false},
        {"appPid", 0},
        {"killall", QJsonArray{}},
    };
}

QJsonObject HostState::read() const {
    QJsonObject state = defaults();
    const QJsonObject stored = readFile(root_.stateFile());
    // Stored keys replace defaults whole at the top level, so a stored "displays" object is not
    // merged with the default one.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        state.insert(it.key(), it.value());
    return state;
}

Result<QJsonObject> HostState::update(const std::function<void(QJsonObject&)>& change) {
    // The lock file lives in this directory, so it must exist before locking.
    if (!QDir().mkpath(root_.stateDirectory()))
        return Error::platform(QStringLiteral("cannot create ") + root_.stateDirectory());
    QLockFile lock(root_.lockFile());
    if (!lock.tryLock(lockTimeoutMs))
        return Error::platform(QStringLiteral("the host state is locked: ") + root_.lockFile());

    QJsonObject state = read();
    // The UID is made on the first update and written with it, so later reads and updates keep the
    // stored one.
    if (state.value("generatedUID").toString().isEmpty())
        state.insert("generatedUID", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    change(state);

    const Result<void> written =
        AtomicFile::write(root_.stateFile(), QJsonDocument(state).toJson(QJsonDocument::Indented));
    if (!written)
        return written.error();
    return state;
}

} // namespace plindo::host
