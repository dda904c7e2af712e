#pragma once

#include <QString>
#include <QtGlobal>

namespace plindo::test {

// Real movies for code that checks that a download plays, made with the ffmpeg command line:
// uncompressed frames, so the size follows from the picture size and the frame count.
class TestMovie {
public:
    struct Options {
        int side = 64;          // width and height in pixels
        int frames = 10;        // at 10 frames a second
        bool indexFirst = true; // the sample index before the samples ("faststart")
        qint64 paddedSize = 0;  // when larger than the movie: a `free` box at the end fills it
    };

    // Writes the movie to `path`; false when ffmpeg is missing or fails.
    static bool write(const QString& path, const Options& options);
    static bool write(const QString& path) { return write(path, Options{}); }
};

} // namespace plindo::test
