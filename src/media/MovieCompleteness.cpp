#include "media/MovieCompleteness.h"

#include "media/FFmpegHandles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace plindo {

namespace {

// Reading the index of a hostile file must not hold a worker for long.
constexpr qint64 kDeadlineMs = 20'000;

int interruptAfterDeadline(void* opaque) {
    return static_cast<QElapsedTimer*>(opaque)->elapsed() > kDeadlineMs ? 1 : 0;
}

} // namespace

bool MovieCompleteness::isComplete(const QString& path) {
    const qint64 size = QFileInfo(path).size();
    QElapsedTimer clock;
    clock.start();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return false;
    raw->interrupt_callback = {interruptAfterDeadline, &clock};
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false; // avformat_open_input frees the context on failure
    FormatHandle format(raw);
    bool sawVideoSamples = false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const int entries = avformat_index_get_entries_count(stream);
        for (int e = 0; e < entries; ++e) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, e);
            if (!entry || entry->pos < 0 || entry->pos + entry->size > size)
                return false;
        }
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && entries > 0)
            sawVideoSamples = true;
    }
    return sawVideoSamples;
}

} // namespace plindo
