/*
 * Decodes a HEIF file's primary picture itself when HeifContainer can describe it. The file is
 * read whole and the picture and any alpha picture are decoded. They are scaled in one pass to fit
 * maxPixelSize, then given the file's transforms and tagged sRGB. Nothing means the file is not
 * one this path reads; an error means its coded data is damaged.
 */
#include "images/HeifImageDecoder.h"

#include "images/HeifContainer.h"
#include "images/ImageDecodeError.h"
#include "media/HevcPicture.h"

#include <QColorSpace>
#include <QFile>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace plindo {

namespace {

// The file's statement wins; then the coded stream's own; then BT.601 with full-range
// samples, what HEIF writers use when they state nothing.
HeifContainer::ColourMatrix matrixFor(const HeifContainer::Picture& picture,
                                      const HevcPicture& decoded) {
    if (picture.matrix)
        return *picture.matrix;
    const HevcPicture::CodedMatrix coded = decoded.codedMatrix();
    return {coded.coefficients.value_or(6), coded.fullRange.value_or(true)};
}

HevcPicture decodeCoded(HeifContainer::Coded& coded) {
    return HevcPicture::decode(coded.tiles, {coded.rows, coded.columns, coded.width, coded.height});
}

QImage transformed(QImage image, const QList<HeifContainer::Transform>& transforms) {
    for (const HeifContainer::Transform& t : transforms) {
        // Qt's rotate turns clockwise on screen, so the negative angle gives counter-clockwise
        // quarter turns; a value of 0 is skipped.
        if (t.kind == HeifContainer::Transform::rotate && t.value != 0)
            image = image.transformed(QTransform().rotate(-90.0 * t.value));
        else if (t.kind == HeifContainer::Transform::mirror)
            image = image.mirrored(t.value == 1, t.value == 0);
    }
    return image;
}

} // namespace

std::optional<Result<QImage>> HeifImageDecoder::decode(const QString& path, int maxPixelSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return std::nullopt;
    std::optional<HeifContainer::Picture> picture = HeifContainer::primaryPicture(file.readAll());
    file.close();
    if (!picture)
        return std::nullopt;

    HevcPicture decoded = decodeCoded(*picture);
    std::optional<HevcPicture> alpha;
    if (picture->alpha)
        alpha = decodeCoded(*picture->alpha);
    // The picture is checked before its alpha, so a damaged picture reports unreadable even when
    // its alpha is unsupported; a null entry means no alpha.
    for (const HevcPicture* part : {&decoded, alpha ? &*alpha : nullptr}) {
        if (part && part->status() == HevcPicture::Status::unsupported)
            return std::nullopt;
        if (part && part->status() == HevcPicture::Status::damaged)
            return Result<QImage>(Error::of(ImageDecodeError::unreadable));
    }
    const int width = decoded.width(), height = decoded.height();
    // Example: 4000×3000 at 1000 gives scale 0.25 and target 1000×750. The scale caps at 1, so the
    // picture is never enlarged, and each side stays at least 1 pixel.
    const double scale = std::min(1.0, double(std::max(1, maxPixelSize)) / std::max(width, height));
    const QSize target(std::max(1, int(std::lround(width * scale))),
                       std::max(1, int(std::lround(height * scale))));
    const HeifContainer::ColourMatrix matrix = matrixFor(*picture, decoded);
    std::optional<QImage> image =
        decoded.toImage(target, matrix.coefficients, matrix.fullRange, alpha ? &*alpha : nullptr);
    // A missing image leaves the file to another decoder, while a null image counts as damaged
    // data.
    if (!image)
        return std::nullopt;
    if (image->isNull())
        return Result<QImage>(Error::of(ImageDecodeError::unreadable));
    // Transforms run after scaling, so they work on the small image.
    QImage upright = transformed(std::move(*image), picture->transforms);
    upright.setColorSpace(QColorSpace::SRgb);
    return Result<QImage>(upright);
}

} // namespace plindo
