/*
 * Finds the PNG thumbnail path for an aerial and, when no file is there yet, makes one from a
 * frame of the video. A failed frame grab or encode just leaves the path without a file.
 */
#include "live/AerialThumbnails.h"

#include "live/AerialPlaces.h"
#include "live/VideoProbe.h"
#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>

namespace plindo {

QString AerialThumbnails::thumbnailFor(const QString& assetID, const QString& videoPath) const {
    const QString thumbnail = places_.aerialThumbnail(assetID);
    // An existing file is kept as it is, so a thumbnail is made only once per asset path.
    if (!QFileInfo::exists(thumbnail))
        generateThumbnail(videoPath, thumbnail);
    // The path comes back even when generation failed, so callers must not assume the file exists.
    return thumbnail;
}

void AerialThumbnails::generateThumbnail(const QString& videoPath, const QString& thumbnailPath) {
    // Takes the frame at 1.0 s, scaled to fit a 640 × 640 box; with no frame, nothing is written.
    const std::optional<QImage> frame = VideoProbe::frame(videoPath, 1.0, QSize(640, 640));
    if (!frame)
        return;
    // Encodes into memory first, so a failed PNG encode never touches the destination, and the
    // atomic write alone decides whether a file appears. Its result is deliberately dropped.
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && frame->save(&buffer, "PNG"))
        (void)AtomicFile::write(thumbnailPath, png);
}

} // namespace plindo
