#pragma once

#include "platform/Error.h"

namespace plindo {

// An error reported by an FFmpeg library call (an AVERROR code), passed on as a platform error.
Error ffmpegError(int code, const char* operation);

} // namespace plindo
