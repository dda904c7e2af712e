#include "live/FFmpegError.h"

extern "C" {
#include <libavutil/error.h>
}

namespace plindo {

Error ffmpegError(int code, const char* operation) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return Error(
        QStringLiteral("FFmpegError"), code,
        QStringLiteral("%1: %2").arg(QString::fromUtf8(operation), QString::fromUtf8(text)));
}

} // namespace plindo
