// plindo-transcode IN OUT: re-encodes IN into a temporally scalable HEVC movie at OUT, showing
// progress on standard error. Exit status 0 on success; otherwise the error's text and status 1.

#include "live/TemporalTranscoder.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: plindo-transcode IN OUT\n");
        return 2;
    }
    int shown = -1;
    const auto result = plindo::TemporalTranscoder::transcode(args[1], args[2], [&](double done) {
        const int percent = int(done * 100);
        if (percent != shown) {
            shown = percent;
            std::fprintf(stderr, "\rtranscoding: %3d%%", percent);
        }
    });
    if (shown >= 0)
        std::fprintf(stderr, "\n");
    if (!result) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error().localizedDescription()));
        return 1;
    }
    return 0;
}
