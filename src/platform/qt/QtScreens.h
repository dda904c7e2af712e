#pragma once

#include "platform/Screens.h"

#include <QHash>

class QScreen;

namespace plindo::qt {

// The real Qt screens (Xvfb's on test machines). Each screen gets a display number when first seen,
// 1, 2, ... in Qt's order, kept for the screen object's life and never reused, so two screens with
// the same name (Xvfb calls every one "screen") stay apart. Frames are Qt's global geometry in
// device-independent pixels, y growing downwards. Follows added, removed and changed screens into
// `screensChanged`. Main thread only; needs a QGuiApplication.
class QtScreens : public Screens {
    Q_OBJECT
public:
    explicit QtScreens(QObject* parent = nullptr);

    QList<Display> screens() const override;
    std::optional<quint32> numberOf(const QScreen* screen) const;

private:
    void track(QScreen* screen);
    void changed();

    QHash<const QScreen*, quint32> numbers_;
    quint32 nextNumber_ = 1;
};

} // namespace plindo::qt
