/*
 * Keeps a display number for each Qt screen in numbers_, assigned by track from a counter that
 * only grows. Screen additions, removals, primary changes, and each tracked screen's geometry and
 * DPI changes all lead to screensChanged. screens() builds the display list from Qt's current
 * screens with those numbers.
 */
#include "platform/qt/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace plindo::qt {

QtScreens::QtScreens(QObject* parent) : Screens(parent) {
    if (!qGuiApp)
        return; // no screens without a GUI application
    for (QScreen* screen : QGuiApplication::screens())
        track(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        track(screen);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        // Only the mapping is removed; nextNumber_ keeps counting, so a screen added later gets a
        // new number even if it takes this one's place.
        numbers_.remove(screen);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &QtScreens::changed);
}

void QtScreens::track(QScreen* screen) {
    if (numbers_.contains(screen))
        return;
    numbers_.insert(screen, nextNumber_++);
    connect(screen, &QScreen::geometryChanged, this, &QtScreens::changed);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &QtScreens::changed);
}

std::optional<quint32> QtScreens::numberOf(const QScreen* screen) const {
    const auto it = numbers_.constFind(screen);
    if (it == numbers_.constEnd())
        return std::nullopt;
    return *it;
}

QList<Display> QtScreens::screens() const {
    QList<Display> result;
    if (!qGuiApp)
        return result;
    for (const QScreen* screen : QGuiApplication::screens())
        result << Display{numberOf(screen), QRectF(screen->geometry()), screen->devicePixelRatio()};
    return result;
}

void QtScreens::changed() {
    emit screensChanged();
}

} // namespace plindo::qt
