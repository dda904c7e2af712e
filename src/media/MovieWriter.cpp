/*
 * Writes encoded HEVC packets into a QuickTime movie through FFmpeg's "mov" muxer. `start` must
 * come first: it builds the context, adds one track that copies the encoder's parameters, opens
 * the local file and writes the header. `write` then takes each packet and `finish` writes the
 * trailer. `close` frees the muxer context and clears `writer` and `track`, so `started` is false
 * afterwards. Every failing step in `start` calls `close` before it returns.
 */
#include "media/MovieWriter.h"

#include "media/FFmpeg.h"
#include "media/FFmpegHandles.h"

#include <QFile>

namespace plindo {

MovieWriter::~MovieWriter() {
    close();
}

void MovieWriter::close() {
    if (!writer)
        return;
    if (writer->pb)
        avio_closep(&writer->pb);
    avformat_free_context(writer);
    writer = nullptr;
    track = nullptr;
}

std::optional<MovieWriter::Failure>
MovieWriter::start(const QString& path, const HevcEncoder& encoder, const EncodedPacket& first) {
    // Starting again drops any movie still open; its file stays unfinished.
    close();
    const AVCodecContext* stream = encoder.context();
    // Only the file protocol: a name that reads like a URL is still a local name.
    const QByteArray name = "file:" + QFile::encodeName(path);
    int status = avformat_alloc_output_context2(&writer, nullptr, "mov", name.constData());
    if (status < 0 || !writer) {
        // The allocator may fail without a context, so `writer` is cleared and `started` reports
        // false.
        writer = nullptr;
        return Failure{Failure::create, status};
    }
    track = avformat_new_stream(writer, nullptr);
    if (!track || avcodec_parameters_from_context(track->codecpar, stream) < 0) {
        close();
        return Failure{Failure::track, 0};
    }
    // The track is tagged 'hvc1' whatever tag the copied parameters carried.
    track->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    encoderTimeBase = encoder.timeBase();
    // A first packet with time base 1/30000 makes the track count in 1/30000. A packet whose
    // numerator is 0 carries no time base, so the encoder's is used instead.
    const Rational base = first.timeBase().num > 0 ? first.timeBase() : encoderTimeBase;
    track->time_base = AVRational{base.num, base.den};
    // The encoder's frame rate becomes the track's average rate.
    track->avg_frame_rate = stream->framerate;
    AVDictionary* protocols = nullptr;
    av_dict_set(&protocols, "protocol_whitelist", "file", 0);
    status = avio_open2(&writer->pb, name.constData(), AVIO_FLAG_WRITE, nullptr, &protocols);
    av_dict_free(&protocols);
    if (status < 0) {
        close();
        return Failure{Failure::open, status};
    }
    // The movie's own time scale matches the track's, so that the edit that starts the movie at
    // the first sample keeps that sample's exact time.
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "movie_timescale", track->time_base.den, 0);
    status = avformat_write_header(writer, &options);
    av_dict_free(&options);
    if (status < 0) {
        close();
        return Failure{Failure::header, status};
    }
    return std::nullopt;
}

std::optional<MovieWriter::Failure> MovieWriter::write(const EncodedPacket& packet) {
    if (!writer || !track)
        return Failure{Failure::track, 0};
    // The caller's packet is left untouched: the copy gets this track's index and rescaled times.
    const PacketHandle copy(av_packet_clone(packet.packet));
    if (!copy)
        return Failure{Failure::copy, AVERROR(ENOMEM)};
    copy->stream_index = track->index;
    const Rational base = packet.timeBase().num > 0 ? packet.timeBase() : encoderTimeBase;
    // The target is the track's time base as it stands after the header was written, since the
    // muxer may change it there.
    av_packet_rescale_ts(copy.get(), AVRational{base.num, base.den}, track->time_base);
    const int status = av_interleaved_write_frame(writer, copy.get());
    if (status < 0)
        return Failure{Failure::sample, status};
    return std::nullopt;
}

std::optional<MovieWriter::Failure> MovieWriter::finish() {
    if (!writer)
        return Failure{Failure::track, 0};
    const int trailer = av_write_trailer(writer);
    // `avio_closep` also nulls `pb`, so the `close` that follows does not close the file a second
    // time.
    const int closed = avio_closep(&writer->pb);
    close();
    if (trailer < 0 || closed < 0)
        return Failure{Failure::trailer, trailer < 0 ? trailer : closed};
    return std::nullopt;
}

} // namespace plindo
