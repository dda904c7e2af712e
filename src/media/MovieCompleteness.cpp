/*
 * Judges a movie complete by opening it under a deadline and checking each stream's sample index.
 * Every indexed sample must lie within the file's size. At least one video stream must list
 * samples.
 */
#include "media/MovieCompleteness.h"

#include "media/FFmpeg.h"
#include "media/LocalInput.h"

#include <QFileInfo>

namespace plindo {

namespace {

// Reading the index of a hostile file must not hold a worker for long.
constexpr qint64 kDeadlineMs = 20'000;

} // namespace

bool MovieCompleteness::isComplete(const QString& path) {
    // The size is read before opening; a missing file gives 0, and it then fails to open anyway.
    const qint64 size = QFileInfo(path).size();
    const ReadDeadline deadline(kDeadlineMs);
    const FormatHandle format = openLocalInput(path, &deadline);
    if (!format)
        return false;
    bool sawVideoSamples = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const int entries = avformat_index_get_entries_count(stream);
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, e);
            // E.g. an entry at offset 900 of 200 bytes needs a file of at least 1100 bytes, so a
            // 1000-byte file is incomplete.
            if (!entry || entry->pos < 0 || entry->pos + entry->size > size)
                return false;
        }
        // A file with only audio, or whose video streams list nothing, is not complete.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && entries > 0)
            sawVideoSamples = true;
    }
    return sawVideoSamples;
}

} // namespace plindo
