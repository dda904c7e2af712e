#pragma once

#include <cstdint>
#include <optional>

struct AVFrame;

namespace plindo {

// One decoded picture of a movie's video track, as a `MovieReader` hands it out and a
// `HevcEncoder` takes it. Owned by the reader; valid until the reader's next call.
class VideoFrame {
public:
    // The frame's presentation time in the track's time base, when the stream gives one.
    std::optional<int64_t> timestamp() const;
    // How long the frame shows, in the track's time base; 0 when the stream does not say.
    int64_t duration() const;

private:
    friend class MovieReader;
    friend class HevcEncoder;
    explicit VideoFrame(AVFrame* frame) : frame(frame) {}

    AVFrame* frame;
};

} // namespace plindo
