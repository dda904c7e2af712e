#pragma once

#include <QJsonObject>
#include <QString>

// Makes the media of one demo download on first use and keeps it in `mediaFolder` for the next
// start: a generated video (the `ffmpeg` command-line tool) or a zip of generated pictures.
//
// A download is one object of "demo-downloads.json":
//   {"path": "/aerials/X.mov", "kind": "video", "seconds": 6, "width": 960, "height": 540}
//   {"path": "/dynamic/Y.zip", "kind": "zip",
//    "pictures": ["AssetData/Y.heic", {"name": "AssetData/Y-dark.heic", "width": 1024}]}
// Only "path" and "kind" are required. A picture is PNG, JPEG or HEIC by its extension.
namespace DemoMedia {

// The file to serve for the download, made if missing; empty when it cannot be made (the reason
// goes to standard error).
QString prepare(const QJsonObject& download, const QString& mediaFolder, int index);

// A safe URL path: starts with "/", no "..", no backslash, no query.
bool isServablePath(const QString& path);

} // namespace DemoMedia
