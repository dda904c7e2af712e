/*
 * Thin wrappers over VideoFrameGrabber: the time function passed by `frame` ignores its argument
 * and always asks for `seconds`.
 */
#include "live/VideoProbe.h"

#include "media/VideoFrameGrabber.h"

namespace plindo {

bool VideoProbe::isPlayable(const QString& path) {
    return VideoFrameGrabber::decodesAFrame(path);
}

std::optional<QImage> VideoProbe::frame(const QString& path, double seconds, QSize maxSize) {
    return VideoFrameGrabber::grab(
        path, [seconds](double) -> std::optional<double> { return seconds; }, maxSize);
}

} // namespace plindo
