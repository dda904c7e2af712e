#pragma once

#include "platform/qt/QtScreens.h"
#include "platform/standin/HostState.h"
#include "platform/standin/HostStateWatcher.h"

#include <QRasterWindow>
#include <QUrl>
#include <map>
#include <memory>

namespace plindo::host {

// What the system itself draws under everything on a display: its system wallpaper. One
// desktop-level window per screen shows the picture the host state gives that display (its own
// or the host's default) by the cover rule, black when there is none or it cannot be read, and
// follows the state file and the screens as they change. Plindo's canvas windows, made later,
// stack above it; before Plindo arms and after it quits, this is what a display shows. Main
// thread; needs a QGuiApplication.
class StandInDesktop : public QObject {
    Q_OBJECT
public:
    explicit StandInDesktop(HostState& state, QObject* parent = nullptr);
    ~StandInDesktop() override;

private:
    class PictureWindow;

    void refresh();

    HostState& state_;
    qt::QtScreens screens_;
    HostStateWatcher watcher_;
    std::map<quint32, std::unique_ptr<PictureWindow>> windows_;
};

} // namespace plindo::host
