#pragma once

#include <QColor>
#include <QImage>

namespace plindo {

// The status item's picture: two rounded frames offset diagonally, drawn in one colour on a
// 19 × 19-point canvas, like a template image that the menu bar tints.
class StatusIcon {
public:
    static constexpr qreal sidePoints = 19.0;
    static QImage image(qreal scale, const QColor& color);
};

} // namespace plindo
