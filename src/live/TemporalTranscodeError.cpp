/*
 * Gives each TemporalTranscodeError one shared domain name and a user-facing message, and builds
 * Error values for the two cases that carry a status.
 */
#include "live/TemporalTranscodeError.h"

namespace plindo {

// All cases share one domain string and are told apart by the integer code of the enum value.
QString errorDomain(TemporalTranscodeError) {
    return QStringLiteral("TemporalTranscodeError");
}

QString errorDescription(TemporalTranscodeError error) {
    switch (error) {
    case TemporalTranscodeError::compressionSession:
        // The plain description shows status 0; compressionSession below puts in the real encoder
        // status.
        return QStringLiteral("The video encoder could not be created (OSStatus 0).");
    case TemporalTranscodeError::readerStart:
        return QStringLiteral("The video reader stopped before producing frames.");
    case TemporalTranscodeError::noVideoTrack:
        return QStringLiteral(
            "The file has no video track and cannot be used as a live wallpaper.");
    case TemporalTranscodeError::invalidDimensions:
        return QStringLiteral("The video has invalid dimensions and cannot be used.");
    case TemporalTranscodeError::writerSetup:
        return QStringLiteral("The output movie could not be prepared.");
    case TemporalTranscodeError::writerFailed:
        return QStringLiteral("Writing the transcoded movie failed.");
    case TemporalTranscodeError::nothingWritten:
        return QStringLiteral("No frames were written. The video may be empty or in a format macOS "
                              "can't read. Try another file.");
    }
    // Reached only for a value outside the listed cases, which gives an empty message.
    return {};
}

namespace temporal_transcode_error {

// Keeps the domain and code of compressionSession but puts the status into the text, so -1 gives
// "(OSStatus -1)".
Error compressionSession(int32_t status) {
    return Error(
        errorDomain(TemporalTranscodeError::compressionSession),
        static_cast<int>(TemporalTranscodeError::compressionSession),
        QStringLiteral("The video encoder could not be created (OSStatus %1).").arg(status));
}

// Only ReaderStatus::failed gets its own message; the other statuses share the default text.
Error readerStart(ReaderStatus status) {
    return Error(errorDomain(TemporalTranscodeError::readerStart),
                 static_cast<int>(TemporalTranscodeError::readerStart),
                 status == ReaderStatus::failed
                     ? QStringLiteral("The video could not be read for transcode.")
                     : QStringLiteral("The video reader stopped before producing frames."));
}

} // namespace temporal_transcode_error
} // namespace plindo
