#pragma once

#include "platform/Error.h"

#include <QString>

namespace plindo {

// The user-facing failures of downloading a catalog entry. Most cases carry the entry's name (and
// the HTTP status), so their errors are built by the functions below; `Error::is(case)` tells them
// apart. Only `cancelled` has no payload and may also be made with `Error::of`.
enum class WallpaperDownloadError {
    noSource,
    extractionFailed,
    badResponse,
    cancelled,
    incomplete
};

QString errorDomain(WallpaperDownloadError);
// The text of a case without its payload; complete only for `cancelled`.
QString errorDescription(WallpaperDownloadError error);

namespace WallpaperDownloadErrors {
Error noSource(const QString& itemName);
Error extractionFailed(const QString& itemName);
Error badResponse(const QString& itemName, int statusCode);
Error cancelled();
// The body that arrived is shorter or longer than the catalog says.
Error incomplete(const QString& itemName, qint64 received, qint64 expected);
// The movie that arrived does not open as a whole, playable movie.
Error unplayable(const QString& itemName);
} // namespace WallpaperDownloadErrors

} // namespace plindo
