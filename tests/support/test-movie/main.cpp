// plindo-test-movie OUT WIDTHxHEIGHT SECONDS: the clip the end-to-end tests play (FFmpeg's colour
// test card moving at 30 frames a second, H.264), made by the same TestMovie as the unit tests'.
#include "support/TestMovie.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList size = args.value(2).split('x');
    const double seconds = args.value(3).toDouble();
    if (args.size() != 4 || size.size() != 2 || size[0].toInt() <= 0 || size[1].toInt() <= 0 ||
        !(seconds > 0)) {
        std::fprintf(stderr, "usage: plindo-test-movie OUT WIDTHxHEIGHT SECONDS\n");
        return 2;
    }
    using plindo::test::TestMovie;
    const bool made = TestMovie::write(args[1], {.size = {size[0].toInt(), size[1].toInt()},
                                                 .seconds = seconds,
                                                 .rate = 30,
                                                 .pattern = TestMovie::Pattern::testsrc2,
                                                 .codec = TestMovie::Codec::h264});
    if (!made)
        std::fprintf(stderr, "plindo-test-movie: ffmpeg could not make %s\n", argv[1]);
    return made ? 0 : 1;
}
