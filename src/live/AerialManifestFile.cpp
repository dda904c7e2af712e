/*
 * Keeps reads and writes of the manifest file under one mutex, with `AerialManifestWriter`
 * deciding the bytes and `AgentFiles` writing them atomically.
 */
#include "live/AerialManifestFile.h"

#include "live/AerialManifestWriter.h"
#include "live/AgentFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

namespace plindo {

void AerialManifestFile::insertIntoManifest(const QString& assetID, const QString& videoPath,
                                            const QString& thumbnailPath,
                                            const std::optional<QString>& name) {
    // The name falls back to the copy's file name without its last extension: "/x/sea.v2.mov"
    // gives "sea.v2".
    const AerialManifestWriter::Asset asset{assetID, videoPath, thumbnailPath,
                                            name.value_or(QFileInfo(videoPath).completeBaseName())};
    // The lock covers both the read and the write, so two insertions can't each start from the
    // same old file.
    QMutexLocker lock(&lock_);
    const std::optional<QByteArray> updated = AerialManifestWriter::inserted(read(), asset);
    if (updated)
        AgentFiles::writeAtomically(*updated, path_);
}

bool AerialManifestFile::manifestContainsAsset(const QString& assetID) const {
    QMutexLocker lock(&lock_);
    return AerialManifestWriter::containsAsset(read(), assetID);
}

QByteArray AerialManifestFile::read() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reading one byte past the limit tells an over-long file from one exactly at the limit,
    // without loading all of it.
    QByteArray bytes = file.read(AerialManifestWriter::maximumFileSize + 1);
    if (bytes.size() > AerialManifestWriter::maximumFileSize)
        return {};
    return bytes;
}

} // namespace plindo
