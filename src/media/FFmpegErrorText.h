#pragma once

#include <QString>

namespace plindo {

// FFmpeg's own words for an AVERROR code.
QString ffmpegErrorText(int code);

} // namespace plindo
