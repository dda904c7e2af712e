/*
 * Numbers each Qt screen in the order it is first seen. It republishes the numbered displays into
 * the host state whenever a screen is added, removed, moved or resized, changes its logical DPI,
 * or the primary screen changes. Listeners hear screensChanged only after the state has been
 * written.
 */
#include "platform/host/HostScreens.h"

#include "platform/host/HostState.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>

namespace plindo::host {

HostScreens::HostScreens(HostState* publishTo, QObject* parent)
    : Screens(parent), state_(publishTo) {
    if (!qGuiApp)
        return; // no screens without a GUI application
    for (QScreen* screen : QGuiApplication::screens())
        track(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        track(screen);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen* screen) {
        // The number goes with the screen and nextNumber_ never goes back, so a screen that
        // returns gets a new number.
        numbers_.remove(screen);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &HostScreens::changed);
    publish();
}

void HostScreens::track(QScreen* screen) {
    // Stops a screen that is already tracked from getting a second number and duplicate
    // connections.
    if (numbers_.contains(screen))
        return;
    numbers_.insert(screen, nextNumber_++);
    connect(screen, &QScreen::geometryChanged, this, &HostScreens::changed);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &HostScreens::changed);
}

std::optional<quint32> HostScreens::numberOf(const QScreen* screen) const {
    const auto it = numbers_.constFind(screen);
    if (it == numbers_.constEnd())
        return std::nullopt;
    return *it;
}

QList<Display> HostScreens::screens() const {
    QList<Display> result;
    if (!qGuiApp)
        return result;
    for (const QScreen* screen : QGuiApplication::screens())
        result << Display{numberOf(screen), QRectF(screen->geometry()), screen->devicePixelRatio()};
    return result;
}

void HostScreens::changed() {
    publish();
    emit screensChanged();
}

void HostScreens::publish() {
    if (!state_)
        return;
    QJsonArray list;
    // Screens without a number are left out. Screen 2 at (1920, 0, 2560×1440) with scale 2 is
    // written as {"number": 2, "frame": [1920, 0, 2560, 1440], "scale": 2}.
    for (const Display& d : screens()) {
        if (!d.number)
            continue;
        list.append(QJsonObject{
            {"number", qint64(*d.number)},
            {"frame", QJsonArray{d.frame.x(), d.frame.y(), d.frame.width(), d.frame.height()}},
            {"scale", d.scale},
        });
    }
    const auto written = state_->update([&](QJsonObject& s) { s.insert("screens", list); });
    // A failed write is only logged, and screensChanged still follows.
    if (!written)
        qWarning().noquote() << "Plindo: could not publish the displays:"
                             << written.error().localizedDescription();
}

} // namespace plindo::host
