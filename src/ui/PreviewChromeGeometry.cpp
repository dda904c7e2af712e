/*
 * Computes the sizes of the chrome drawn over a preview from the preview's width and height. of
 * returns them as a struct; measures hands the same values to QML by name.
 */
#include "ui/PreviewChromeGeometry.h"

#include <algorithm>

namespace plindo {

PreviewChromeGeometry::Measures PreviewChromeGeometry::of(double width, double height) {
    // With H = 400, m = max(18, 6) = 18, giving a dock height of 43.2. With H = 100, 4.5 falls
    // below the floor, so m = 6.
    const double m = std::max(0.045 * height, 6.0);
    // Aggregate initialization follows the field order of Measures, so reordering its fields would
    // silently swap these values.
    return {m,
            m,
            m,
            0.8 * m,
            0.6 * m,
            2.2 * m,
            0.3 * m,
            0.42 * width,
            2.4 * m,
            0.8 * m,
            0.7 * m,
            0.055 * height,
            0.24 * height,
            0.09 * height};
}

QVariantMap PreviewChromeGeometry::measures(double width, double height) const {
    const Measures g = of(width, height);
    // Each key is the field's own name, which is how the QML views read it.
    return {{QStringLiteral("unit"), g.unit},
            {QStringLiteral("menuBarHeight"), g.menuBarHeight},
            {QStringLiteral("menuBarInset"), g.menuBarInset},
            {QStringLiteral("menuBarSpacing"), g.menuBarSpacing},
            {QStringLiteral("menuSymbolSize"), g.menuSymbolSize},
            {QStringLiteral("menuCapsuleWidth"), g.menuCapsuleWidth},
            {QStringLiteral("menuCapsuleHeight"), g.menuCapsuleHeight},
            {QStringLiteral("dockWidth"), g.dockWidth},
            {QStringLiteral("dockHeight"), g.dockHeight},
            {QStringLiteral("dockRadius"), g.dockRadius},
            {QStringLiteral("dockBottomGap"), g.dockBottomGap},
            {QStringLiteral("dateSize"), g.dateSize},
            {QStringLiteral("clockSize"), g.clockSize},
            {QStringLiteral("clockBlockTop"), g.clockBlockTop}};
}

} // namespace plindo
