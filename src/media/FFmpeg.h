#pragma once

// FFmpeg's headers, for this module's sources only: no header of the module includes this one.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}
