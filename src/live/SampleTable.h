#pragma once

#include "live/Mp4Boxes.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plindo {

// Where each sample of a track lies in the file and when it is decoded and shown, expanded from the
// track's sample table ("stsz", "stsc", "stco"/"co64", "stts", "ctts"). Counts are checked against
// the bytes that hold them, so a hostile table cannot make this allocate more than the table itself
// implies.
struct SampleTable {
    struct Sample {
        uint64_t offset = 0;
        uint32_t size = 0;
        int64_t decodeTime = 0;      // in the track's time scale
        int64_t compositionTime = 0; // decode time plus the composition offset
    };

    std::vector<Sample> samples;
    int64_t duration = 0; // sum of the decode-time deltas

    static std::optional<SampleTable> read(const mp4::Box& stbl);
};

} // namespace plindo
