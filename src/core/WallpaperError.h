#pragma once

#include "platform/Error.h"

#include <QString>

namespace plindo {

// Failures of the legacy login-window image install. Its one case carries the AppleScript
// runner's error output.
class WallpaperError {
public:
    enum class Code { loginUpdateFailed };

    static QString domain() { return QStringLiteral("WallpaperError"); }
    // A cancelled administrator prompt ("-128" or "cancel" in any case) reads as a cancellation;
    // anything else names the runner's output.
    static Error loginUpdateFailed(const QString& detail);
    static QString loginUpdateFailedDescription(const QString& detail);
};

} // namespace plindo
