#pragma once

#include "media/Rational.h"

#include <cstdint>

struct AVPacket;

namespace plindo {

// One compressed picture as a `HevcEncoder` hands it out and a `MovieWriter` takes it. Owned by
// the encoder; valid inside the encoder's `receive` callback only.
class EncodedPacket {
public:
    // The index the frame was sent to the encoder with (its presentation order), and the index
    // of the frame whose time it is decoded at (negative before the first, for reordering).
    int64_t pts() const;
    int64_t dts() const;
    bool isEmpty() const;

    // The times the packet is written with, in `timeBase`.
    void setTiming(int64_t pts, int64_t dts, int64_t duration, Rational timeBase);
    // The time base set with the times; {0, 1} before that.
    Rational timeBase() const;

private:
    friend class HevcEncoder;
    friend class MovieWriter;
    explicit EncodedPacket(AVPacket* packet) : packet(packet) {}

    AVPacket* packet;
};

} // namespace plindo
