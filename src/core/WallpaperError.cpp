/*
 * Turns the AppleScript runner's error output into a message for the user and wraps it in an Error
 * of this domain with the loginUpdateFailed code.
 */
#include "core/WallpaperError.h"

namespace plindo {

QString WallpaperError::loginUpdateFailedDescription(const QString& detail) {
    // Either marker anywhere in the text counts, so "User canceled." matches in any case.
    if (detail.contains(QLatin1String("-128")) ||
        detail.contains(QLatin1String("cancel"), Qt::CaseInsensitive))
        return QStringLiteral("The administrator authorization was canceled, so the legacy login "
                              "image was not changed.");
    return QStringLiteral("macOS did not update the legacy login image. ") + detail;
}

Error WallpaperError::loginUpdateFailed(const QString& detail) {
    return Error(domain(), static_cast<int>(Code::loginUpdateFailed),
                 loginUpdateFailedDescription(detail));
}

} // namespace plindo
