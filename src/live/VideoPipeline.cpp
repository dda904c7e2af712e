#include "live/VideoPipeline.h"

#include "live/FFmpegError.h"
#include "live/TemporalLayerGroups.h"
#include "live/TemporalTranscodeError.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace plindo {

VideoPipeline::VideoPipeline(QString outputURL) : outputURL(std::move(outputURL)) {}

VideoPipeline::~VideoPipeline() {
    std::lock_guard guard(lock);
    closeWriter();
}

void VideoPipeline::closeWriter() {
    if (!writer)
        return;
    if (writer->pb)
        avio_closep(&writer->pb);
    avformat_free_context(writer);
    writer = nullptr;
    input = nullptr;
}

void VideoPipeline::append(const AVPacket* packet, const AVCodecContext* encoder) {
    if (!packet)
        return;
    std::lock_guard guard(lock);
    if (failure)
        return;
    if (!packet->data || packet->size <= 0)
        return;
    if (!started) {
        if (!encoder || encoder->extradata_size <= 0)
            return;
        const QByteArray path = outputURL.toUtf8();
        int status = avformat_alloc_output_context2(&writer, nullptr, "mov", path.constData());
        if (status < 0 || !writer) {
            failure = ffmpegError(status, "create movie writer");
            return;
        }
        input = avformat_new_stream(writer, nullptr);
        if (!input || avcodec_parameters_from_context(input->codecpar, encoder) < 0) {
            failure = Error::of(TemporalTranscodeError::writerSetup);
            closeWriter();
            return;
        }
        // 'hvc1': parameter sets only in the sample description, the form the system player wants.
        input->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
        input->time_base = packet->time_base.num > 0 ? packet->time_base : encoder->time_base;
        input->avg_frame_rate = encoder->framerate;
        status = avio_open(&writer->pb, path.constData(), AVIO_FLAG_WRITE);
        if (status < 0) {
            failure = ffmpegError(status, "open movie file");
            closeWriter();
            return;
        }
        // The movie's own time scale matches the track's, so that the edit that starts the movie at
        // the first sample keeps that sample's exact time.
        AVDictionary* options = nullptr;
        av_dict_set_int(&options, "movie_timescale", input->time_base.den, 0);
        status = avformat_write_header(writer, &options);
        av_dict_free(&options);
        if (status < 0) {
            failure = ffmpegError(status, "start movie");
            closeWriter();
            return;
        }
        started = true;
    }
    if (!writer || !input) {
        failure = Error::of(TemporalTranscodeError::writerSetup);
        return;
    }
    AVPacket* copy = av_packet_clone(packet);
    if (!copy) {
        failure = Error::of(TemporalTranscodeError::writerFailed);
        return;
    }
    copy->stream_index = input->index;
    const AVRational packetBase =
        packet->time_base.num > 0 ? packet->time_base : encoder->time_base;
    av_packet_rescale_ts(copy, packetBase, input->time_base);
    const int status = av_interleaved_write_frame(writer, copy);
    av_packet_free(&copy);
    if (status < 0)
        failure = ffmpegError(status, "write movie sample");
}

Result<void> VideoPipeline::finish() {
    std::lock_guard guard(lock);
    if (failure) {
        closeWriter();
        return *failure;
    }
    if (!writer || !input)
        return Error::of(TemporalTranscodeError::nothingWritten);
    const int trailer = av_write_trailer(writer);
    const int closed = avio_closep(&writer->pb);
    closeWriter();
    if (trailer < 0 || closed < 0)
        return Error::of(TemporalTranscodeError::writerFailed);
    return TemporalLayerGroups::addToMovie(outputURL);
}

} // namespace plindo
