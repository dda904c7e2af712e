#pragma once

#include "live/HevcSps.h"
#include "live/Mp4Boxes.h"
#include "platform/Result.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace plindo {

// Marks the temporal layers of the HEVC tracks of a finished movie. The muxer writes no
// temporal-layer sample groups, so this adds them afterwards: in each HEVC video track's sample
// table an "sgpd" and "sbgp" of type 'tscl' (one TemporalLayerEntry per temporal layer) and of type
// 'tsas' (the temporal sub-layer access samples), with each sample's temporal ID read from its NAL
// unit headers, and makes the "hvcC" record's numTemporalLayers and temporalIdNested agree with the
// stream. Media data never moves: the rewritten "moov" replaces the old one in place when it ends
// the file, else it is appended and the old one turned into a "free" box.
class TemporalLayerGroups {
public:
    struct Sample {
        uint32_t size = 0;
        int64_t decodeTime = 0;
        int64_t compositionTime = 0;
        int temporalId = 0;
        int nalType = 0; // of the first VCL NAL unit
    };

    static Result<void> addToMovie(const QString& path);

    // The four boxes (sgpd 'tscl', sbgp 'tscl', sgpd 'tsas', sbgp 'tsas') for one track's samples
    // in decode order. `timescale` and `duration` are the media's.
    static std::vector<mp4::Box> groupBoxes(const std::vector<Sample>& samples, uint32_t timescale,
                                            int64_t duration, const HevcSps& sps);
};

} // namespace plindo
