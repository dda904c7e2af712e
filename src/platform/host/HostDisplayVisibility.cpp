/*
 * Combines two sources of visibility. The lock and battery flags come from the shared host state
 * and are reread whenever the state watcher reports a change. Covered displays come from an X11
 * query over the numbered screens. Each source emits changed on its own. Off the xcb platform no
 * query is made, so no display counts as covered.
 */
#include "platform/host/HostDisplayVisibility.h"

#include "platform/host/HostScreens.h"
#include "platform/host/HostState.h"

#include <QGuiApplication>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>

namespace plindo::host {

namespace {

// Each Qt screen with a display number, its X screen's root and its rectangle in native pixels.
QList<x11::X11CoveredDisplays::Area> areasOf(const HostScreens& screens) {
    QList<x11::X11CoveredDisplays::Area> areas;
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    for (QScreen* screen : QGuiApplication::screens()) {
        const std::optional<quint32> number = screens.numberOf(screen);
        if (!number || !native || !screen->handle())
            continue;
        // The X root window comes back as a pointer-sized handle. A zero handle means no root, and
        // that screen is left out.
        const auto root = quint32(reinterpret_cast<quintptr>(
            native->nativeResourceForScreen(QByteArrayLiteral("rootwindow"), screen)));
        if (root)
            areas.append({*number, root, screen->handle()->geometry()});
    }
    return areas;
}

} // namespace

HostDisplayVisibility::HostDisplayVisibility(const HostState& state, const HostScreens& screens,
                                             QObject* parent)
    : DisplayVisibility(parent), state_(state), watcher_(state) {
    // Read once before the watcher is connected, so the flags are right before the first change.
    readState();
    connect(&watcher_, &HostStateWatcher::changed, this, &HostDisplayVisibility::readState);
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return; // no X server to ask (the offscreen platform of tests)
    // The callback holds `screens` by reference, so that object must outlive this one.
    covering_ = std::make_unique<x11::X11CoveredDisplays>([&screens] { return areasOf(screens); });
    connect(covering_.get(), &x11::X11CoveredDisplays::changed, this, &DisplayVisibility::changed);
    connect(&screens, &Screens::screensChanged, covering_.get(), &x11::X11CoveredDisplays::refresh);
}

HostDisplayVisibility::~HostDisplayVisibility() = default;

QSet<quint32> HostDisplayVisibility::coveredDisplays() const {
    return covering_ ? covering_->covered() : QSet<quint32>();
}

void HostDisplayVisibility::readState() {
    const QJsonObject state = state_.read();
    const bool locked = state.value("locked").toBool();
    const bool onBattery = state.value("onBattery").toBool();
    // Missing keys read as false, and no signal is emitted when both flags are unchanged.
    if (locked == locked_ && onBattery == onBattery_)
        return;
    locked_ = locked;
    onBattery_ = onBattery;
    emit changed();
}

} // namespace plindo::host
