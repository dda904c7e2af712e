#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace plindo {

// The measures of the chrome drawn over a preview W wide and H high (points). Every one is
// proportional to the preview, so the chrome looks alike at every window size; the desktop's unit
// is m = max(0.045 H, 6), so a small preview keeps a readable menu bar.
class PreviewChromeGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    struct Measures {
        double unit;              // m
        double menuBarHeight;     // m
        double menuBarInset;      // m
        double menuBarSpacing;    // 0.8 m
        double menuSymbolSize;    // 0.6 m
        double menuCapsuleWidth;  // 2.2 m
        double menuCapsuleHeight; // 0.3 m
        double dockWidth;         // 0.42 W
        double dockHeight;        // 2.4 m
        double dockRadius;        // 0.8 m
        double dockBottomGap;     // 0.7 m
        double dateSize;          // 0.055 H
        double clockSize;         // 0.24 H
        double clockBlockTop;     // 0.09 H
    };
    static Measures of(double width, double height);

    // The same measures by name, for the QML views.
    Q_INVOKABLE QVariantMap measures(double width, double height) const;
};

} // namespace plindo
