/*
 * Tracks the lock and battery flags from the host state, rereading them whenever the state watcher
 * reports a change and emitting `changed` only when a flag differs. On the xcb platform it also
 * builds an X11 tracker of covered displays that maps screens to display numbers through
 * `QtScreens`, forwards its `changed`, and refreshes it when the screens change.
 */
#include "platform/standin/HostDisplayVisibility.h"

#include "platform/qt/QtScreens.h"
#include "platform/standin/HostState.h"

#include <QGuiApplication>

namespace plindo::host {

HostDisplayVisibility::HostDisplayVisibility(const HostState& state, const qt::QtScreens& screens,
                                             QObject* parent)
    : DisplayVisibility(parent), state_(state), watcher_(state) {
    // Read before connecting, so the flags are right from construction.
    readState();
    connect(&watcher_, &HostStateWatcher::changed, this, &HostDisplayVisibility::readState);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return; // no X server to ask (the offscreen platform of tests)
    // Both lambdas capture `screens` by reference, so that object must outlive this one.
    covering_ = std::make_unique<x11::X11CoveredDisplays>([&screens] {
        return x11::X11CoveredDisplays::areasOf(
            [&screens](const QScreen* screen) { return screens.numberOf(screen); });
    });
    connect(covering_.get(), &x11::X11CoveredDisplays::changed, this, &DisplayVisibility::changed);
    connect(&screens, &Screens::screensChanged, covering_.get(), &x11::X11CoveredDisplays::refresh);
}

HostDisplayVisibility::~HostDisplayVisibility() = default;

QSet<quint32> HostDisplayVisibility::coveredDisplays() const {
    // Without the X11 tracker no display counts as covered.
    return covering_ ? covering_->covered() : QSet<quint32>();
}

void HostDisplayVisibility::readState() {
    const QJsonObject state = state_.read();
    const bool locked = state.value("locked").toBool();
    const bool onBattery = state.value("onBattery").toBool();
    if (locked == locked_ && onBattery == onBattery_)
        return;
    locked_ = locked;
    onBattery_ = onBattery;
    emit changed();
}

} // namespace plindo::host
