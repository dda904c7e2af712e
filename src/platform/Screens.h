#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <optional>

namespace plindo {

// One attached display. `number` is its stable display number, the key of every per-display table;
// a display without one is skipped wherever a number is needed.
struct Display {
    std::optional<quint32> number;
    QRectF frame;       // global coordinates, points
    double scale = 1.0; // backing scale factor

    bool operator==(const Display&) const = default;
};

// The attached displays, in the platform's order, and a signal when the set or a display's
// geometry changes (delivered on the main thread). Abstract so it can be faked in tests.
class Screens : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<Display> screens() const = 0;

signals:
    void screensChanged();
};

} // namespace plindo
