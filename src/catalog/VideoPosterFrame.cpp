#include "catalog/VideoPosterFrame.h"

#include "media/VideoFrameGrabber.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <algorithm>

namespace plindo {

// One fifth of the length, capped at 2 s: a 5 s video gives 1.0, and a 30 s one gives 6.0, which
// is cut to 2.0.
double VideoPosterFrame::frameTime(double durationSeconds) {
    return std::min(durationSeconds * 0.2, 2.0);
}

std::optional<QImage> VideoPosterFrame::grab(const QString& videoPath) {
    // A video that gives no duration has no frame "a fifth of the way in".
    const auto time = [](double duration) -> std::optional<double> {
        // Written as a negation so that a NaN duration is refused along with zero and negative
        // ones.
        if (!(duration > 0))
            return std::nullopt;
        return frameTime(duration);
    };
    return VideoFrameGrabber::grab(videoPath, time, QSize(maximumWidth, maximumHeight));
}

bool VideoPosterFrame::write(const QString& videoPath, const QString& pngPath) {
    const auto image = grab(videoPath);
    if (!image)
        return false;
    // The PNG is encoded in memory first, so a failed encoding never touches pngPath.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image->save(&buffer, "PNG"))
        return false;
    return AtomicFile::write(pngPath, png).ok();
}

} // namespace plindo
