#pragma once

#include "live/AerialUpgrades.h"
#include "support/TestFiles.h"

#include <QSemaphore>
#include <atomic>

namespace plindo::test {

// A re-encoder that writes a marker file, counts its runs and can be held at its start. A file
// counts as temporally scalable once it holds the marker.
struct FakeTranscoder {
    std::atomic_int runs{0};
    QSemaphore started;
    QSemaphore gate{1000};
    bool fail = false;

    AerialUpgrades::Transcoder functions() {
        return {[this](const QString& input, const QString& output, const std::atomic_bool*) {
                    ++runs;
                    started.release();
                    gate.acquire();
                    if (fail) {
                        writeFile(output, "partial");
                        return Result<void>(Error::platform("encoder exploded"));
                    }
                    writeFile(output, "transcoded:" + input.toUtf8());
                    return Result<void>();
                },
                [](const QString& path) { return readAll(path).startsWith("transcoded:"); }};
    }
};

} // namespace plindo::test
