#include "HostTools.h"
#include "live/AerialManifestWriter.h"
#include "live/TemporalTranscoder.h"
#include "live/WallpaperStoreActivation.h"
#include "platform/standin/HostState.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLockFile>
#include <QSaveFile>

namespace plindo::host {

namespace {

QString agentFile(const HostRoot& root) {
    return root.stateDirectory() + QStringLiteral("/agent.json");
}

QByteArray readFile(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.readAll();
}

QJsonObject readAgentFile(const HostRoot& root) {
    return QJsonDocument::fromJson(readFile(agentFile(root), 1024 * 1024)).object();
}

} // namespace

// The stand-in agent reads only what the app writes: the store's "SystemDefault" choice (the
// aerials provider and its asset ID) and the manifest asset with that ID. An aerial the manifest
// does not list locally (one of the system's own) is looked for in the agent's video folder.
void restartWallpaperAgent(const QString& rootPath) {
    const HostRoot root(rootPath);
    const QString user = HostState(root).read().value(QStringLiteral("user")).toString();
    const QString home = root.system(QStringLiteral("/Users/") + user);
    const QString aerials =
        home + QStringLiteral("/Library/Application Support/com.apple.wallpaper");

    const QByteArray store =
        readFile(aerials + QStringLiteral("/Store/Index.plist"), 64 * 1024 * 1024);
    const std::optional<QString> assetID = WallpaperStoreActivation::activeAssetID(store);

    QJsonValue video = QJsonValue::Null;
    bool exists = false;
    bool scalable = false;
    if (assetID) {
        const QByteArray manifest =
            readFile(aerials + QStringLiteral("/aerials/manifest/entries.json"),
                     AerialManifestWriter::maximumFileSize);
        const QString path = AerialManifestWriter::videoPath(manifest, *assetID)
                                 .value_or(aerials + QStringLiteral("/aerials/videos/") + *assetID +
                                           QStringLiteral(".mov"));
        video = path;
        exists = QFileInfo(path).isFile();
        scalable = exists && TemporalTranscoder::hasTemporalScalability(path);
    }

    // The app launches the five killall runs without waiting, so restarts can overlap.
    QLockFile lock(root.stateDirectory() + QStringLiteral("/agent.lock"));
    lock.setStaleLockTime(10000);
    if (!lock.tryLock(10000))
        return;
    QJsonObject status;
    status.insert(QStringLiteral("assetID"), assetID ? QJsonValue(*assetID) : QJsonValue::Null);
    status.insert(QStringLiteral("video"), video);
    status.insert(QStringLiteral("exists"), exists);
    status.insert(QStringLiteral("temporallyScalable"), scalable);
    status.insert(QStringLiteral("restarts"),
                  readAgentFile(root).value(QStringLiteral("restarts")).toInt() + 1);
    QSaveFile file(agentFile(root));
    if (file.open(QIODevice::WriteOnly) &&
        file.write(QJsonDocument(status).toJson(QJsonDocument::Indented)) > 0)
        file.commit();
    else
        file.cancelWriting();
}

QJsonObject wallpaperAgentStatus(const QString& rootPath) {
    return readAgentFile(HostRoot(rootPath));
}

} // namespace plindo::host
