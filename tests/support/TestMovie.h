#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace plindo::test {

// Every movie the tests play, decode or download is made here, with the ffmpeg command line and
// one set of options per kind of clip, so that a clip means the same thing in every test.
class TestMovie {
public:
    enum class Pattern {
        testsrc,     // FFmpeg's test card: every frame differs
        testsrc2,    // the same, in colour bars
        halves,      // left half red, right half blue, every frame the same
        grey,        // plain grey
        greenWindow, // red, but green from `greenFrom` to `greenTo` seconds
        toneOnly,    // no video: one second of a 440 Hz tone
    };
    enum class Codec {
        raw,    // uncompressed RGB in a QuickTime movie: the size follows from picture and frames
        h264,   // x264, 4:2:0, fast to make
        mpeg4,  // MPEG-4 part 2
        hevc10, // x265, 10-bit 4:2:0
    };
    struct Options {
        int side = 64;      // width and height in pixels, unless `size` is given
        QSize size = {};    // width × height
        int frames = 10;    // the length in frames, unless `seconds` is given
        double seconds = 0; // the length in seconds
        double rate = 10;   // frames a second
        Pattern pattern = Pattern::testsrc;
        double greenFrom = 0;
        double greenTo = 0;
        Codec codec = Codec::raw;
        int keyFrameInterval = 0; // the encoder's own when 0
        int bFrames = -1;         // the encoder's own when negative
        bool silentAudio = false; // a silent stereo AAC track beside the picture
        int rotation = 0;         // the display rotation stored in the track, in degrees
        bool indexFirst = true;   // the sample index before the samples ("faststart")
        qint64 paddedSize = 0;    // when larger than the movie: a `free` box at the end fills it
    };

    // Writes the movie to `path` (its container from the name, QuickTime for raw frames); false
    // when ffmpeg is missing or fails.
    static bool write(const QString& path, const Options& options);
    static bool write(const QString& path) { return write(path, Options{}); }

    // The movie for `options` named `name` (its extension picks the container), made once per
    // test process and shared: copy it before changing it. Empty when it cannot be made.
    static QString cached(const QString& name, const Options& options);

    // The first frame of `path` as the ffmpeg command line shows it (upright by the stored
    // rotation); null when it cannot be read.
    static QImage shownFrame(const QString& path);
};

} // namespace plindo::test
