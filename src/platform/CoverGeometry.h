#pragma once

#include <QRectF>
#include <QSizeF>
#include <algorithm>

namespace plindo {

// Where an image of `image` size is drawn so that it fills `bounds` without distortion: scaled by
// the larger of the two axis ratios and centred, so one axis is cropped evenly on both sides. An
// empty rect when either size is not positive (nothing to draw; the caller leaves the area black).
inline QRectF coverRect(QSizeF image, QSizeF bounds) {
    if (!(image.width() > 0) || !(image.height() > 0) || !(bounds.width() > 0) ||
        !(bounds.height() > 0))
        return {};
    const qreal scale = std::max(bounds.width() / image.width(), bounds.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    return QRectF((bounds.width() - drawn.width()) / 2, (bounds.height() - drawn.height()) / 2,
                  drawn.width(), drawn.height());
}

} // namespace plindo
