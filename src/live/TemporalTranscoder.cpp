#include "live/TemporalTranscoder.h"

#include "live/TemporalTranscodeError.h"

namespace plindo {

Result<void> TemporalTranscoder::transcode(const QString&, const QString&,
                                           const std::function<void(double)>&,
                                           const std::atomic_bool*) {
    return Error::of(TemporalTranscodeError::writerSetup);
}

bool TemporalTranscoder::hasTemporalScalability(const QString&) {
    return false;
}

} // namespace plindo
