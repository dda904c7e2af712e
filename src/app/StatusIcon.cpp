/*
 * Renders the status icon into a transparent premultiplied image sized in pixels for the given
 * device scale, while drawing in points.
 */
#include "app/StatusIcon.h"

#include <QPainter>
#include <cmath>

namespace plindo {

QImage StatusIcon::image(qreal scale, const QColor& color) {
    // Example: at scale 2 the 19-point side becomes 38 pixels; at 1.5 it is 28.5, rounded up to
    // 29.
    const int side = int(std::ceil(sidePoints * scale));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    // The drawing's coordinates start at the bottom left; flip them onto the image's.
    painter.translate(0, sidePoints);
    painter.scale(1, -1);
    painter.setPen(QPen(color, 1.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(1.5, 10.0, 10.5, 7.5), 3.5, 3.5);
    painter.drawRoundedRect(QRectF(7.0, 1.5, 10.5, 7.5), 3.5, 3.5);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace plindo
