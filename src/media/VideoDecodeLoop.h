#pragma once

#include "media/FFmpegHandles.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace plindo {

// Decodes a local video file pass after pass, without end: at the end of a pass it drains the
// decoder, seeks back to the first frame and goes on with the timeline, so the frames it hands out
// run on across the loop point with neither a gap nor a repeat. Sound is never read. Every FFmpeg
// object lives on the thread that calls `run`.
class VideoDecodeLoop {
public:
    // One decoded picture and where it sits: its own timestamp in the file, its position on the
    // endless timeline of all passes, and the pass it belongs to (0 for the first).
    struct Frame {
        FrameHandle picture;
        int64_t timestampUs = 0;
        int64_t timelineUs = 0;
        int loop = 0;
    };
    // Takes each frame in showing order; returns false to stop the loop.
    using Deliver = std::function<bool(Frame)>;
    // Asked before every packet; true ends the loop.
    using Stopping = std::function<bool()>;

    // Plays `path` until `deliver` or `stopping` says to stop, or the file yields no frame (it
    // cannot be opened or decoded: nothing is delivered and the call returns).
    static void run(const QString& path, const Deliver& deliver, const Stopping& stopping);

    // How many decoders the loops of the process have open now.
    static int openDecoders();
};

} // namespace plindo
