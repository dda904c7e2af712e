// plindo-probe FILE: prints whether the movie carries temporal-layer sample groups.

#include "live/TemporalTranscoder.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Exactly one argument after the program name is required; otherwise the usage line is printed
    // and the status is 2.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: plindo-probe FILE\n");
        return 2;
    }
    // The status is 0 whatever the answer; only the printed yes or no tells the two cases apart.
    const bool scalable = plindo::TemporalTranscoder::hasTemporalScalability(args[1]);
    std::printf("temporally-scalable: %s\n", scalable ? "yes" : "no");
    return 0;
}
