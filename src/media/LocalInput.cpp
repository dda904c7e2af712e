/*
 * Opens local files with FFmpeg, restricted to the file protocol. An optional deadline is checked
 * through FFmpeg's interrupt callback.
 */
#include "media/LocalInput.h"

#include "media/FFmpeg.h"

#include <QFile>

namespace plindo {

namespace {

int interruptAfterDeadline(void* opaque) {
    // FFmpeg polls this during blocking I/O; returning 1 makes the pending operation fail.
    return static_cast<const ReadDeadline*>(opaque)->passed() ? 1 : 0;
}

} // namespace

FormatHandle openLocalInput(const QString& path, const ReadDeadline* deadline) {
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw)
        return nullptr;
    if (deadline)
        raw->interrupt_callback = {interruptAfterDeadline, const_cast<ReadDeadline*>(deadline)};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The file: prefix makes FFmpeg take the whole name as a path, even one that contains a colon.
    const QByteArray name = "file:" + QFile::encodeName(path);
    const int opened = avformat_open_input(&raw, name.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr; // avformat_open_input frees the context on failure
    return FormatHandle(raw);
}

} // namespace plindo
