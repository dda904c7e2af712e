#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <optional>

namespace plindo {

// The agent's aerial manifest on disk: Plindo's one asset put in, and the question whether an asset
// is listed. Failures are never reported: an unreadable manifest counts as empty and is replaced by
// the next insertion. Threads: any; each read-modify-write cycle holds `lock_`, so a foreground
// registration and a background upgrade never drop each other's entry.
class AerialManifestFile {
public:
    explicit AerialManifestFile(QString path) : path_(std::move(path)) {}

    // Lists the asset (copy and thumbnail paths, the display name or else the copy's file stem) as
    // Plindo's only one, keeping everything else in the file.
    void insertIntoManifest(const QString& assetID, const QString& videoPath,
                            const QString& thumbnailPath, const std::optional<QString>& name);
    // Whether an asset with this ID (ignoring case) is listed.
    bool manifestContainsAsset(const QString& assetID) const;

private:
    // The file's bytes; empty when it can't be read or is larger than a manifest may be.
    QByteArray read() const;

    const QString path_;
    mutable QMutex lock_;
};

} // namespace plindo
