#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace plindo::qt {

// A line per event of the video desktop, for end-to-end tests that must see which frame each
// display showed and when the decoder paused: "shown DISPLAY LOOP TIMESTAMP_US", "receiving
// DISPLAY on|off", "decoder paused after LOOP TIMESTAMP_US", "decoder resumed". Written only when
// the environment names a file in PLINDO_FRAME_LOG; otherwise `fromEnvironment` gives null and the
// player and windows skip it. Main thread only.
class FrameLog {
public:
    static std::unique_ptr<FrameLog> fromEnvironment();
    explicit FrameLog(const QString& path);

    void write(const QString& line);

private:
    QFile file_;
};

} // namespace plindo::qt
