#pragma once

#include "platform/Error.h"

#include <QString>
#include <cstdint>

namespace plindo {

// Why a re-encode into a temporally scalable movie failed. Cases with a payload
// (`compressionSession`, `readerStart`) are built with the helpers below.
enum class TemporalTranscodeError {
    compressionSession,
    readerStart,
    noVideoTrack,
    invalidDimensions,
    writerSetup,
    writerFailed,
    nothingWritten,
};

// Reader status values carried by `readerStart`.
enum class ReaderStatus { reading = 1, completed = 2, failed = 3 };

QString errorDomain(TemporalTranscodeError);
QString errorDescription(TemporalTranscodeError);

namespace temporal_transcode_error {
Error compressionSession(int32_t status);
Error readerStart(ReaderStatus status);
} // namespace temporal_transcode_error

} // namespace plindo
