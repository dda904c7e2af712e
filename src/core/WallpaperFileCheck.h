#pragma once

#include "platform/Result.h"

#include <QString>
#include <QUrl>

namespace plindo {

// Whether a file may become a wallpaper, judged by what it is rather than by its name: a regular
// file (never a folder, a device, a pipe or a socket, which would show nothing or block whoever
// reads them), and for a movie one that opens whole and whose first frame decodes (the check a
// downloaded movie passes). Pictures are judged by decoding them where they will be shown (the
// switcher does that through its image loader). Each failure names the file and says what is wrong.
class WallpaperFileCheck {
public:
    // The file's absolute path with every `..` and symbolic link resolved, when it is a local
    // regular file; never blocks.
    static Result<QString> regularFile(const QUrl& url);
    // Blocks while the movie is read (FFmpeg bounds that); call it on the thread pool.
    static Result<void> playableMovie(const QString& path);
    // The failure of a picture that does not decode.
    static Error notAPicture(const QString& path);
};

} // namespace plindo
