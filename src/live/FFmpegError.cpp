/*
 * Builds a platform `Error` whose text is "operation: FFmpeg message" for an AVERROR code.
 */
#include "live/FFmpegError.h"

#include "media/FFmpegErrorText.h"

namespace plindo {

Error ffmpegError(int code, const char* operation) {
    return Error(QStringLiteral("FFmpegError"), code,
                 QStringLiteral("%1: %2").arg(QString::fromUtf8(operation), ffmpegErrorText(code)));
}

} // namespace plindo
