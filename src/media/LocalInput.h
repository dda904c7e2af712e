#pragma once

#include "media/FFmpegHandles.h"

#include <QElapsedTimer>
#include <QString>

namespace plindo {

// How long reading a damaged or hostile file may take: FFmpeg's reads give up once it has passed.
class ReadDeadline {
public:
    explicit ReadDeadline(qint64 milliseconds) : milliseconds(milliseconds) { clock.start(); }
    bool passed() const { return clock.elapsed() > milliseconds; }

private:
    QElapsedTimer clock;
    qint64 milliseconds;
};

// Opens the movie file `path` for reading with FFmpeg, the file protocol only: a name that reads
// like an address is still a local file's name. With `deadline` (which must outlive the input),
// reads end once it has passed. Null when the file does not open.
FormatHandle openLocalInput(const QString& path, const ReadDeadline* deadline = nullptr);

} // namespace plindo
