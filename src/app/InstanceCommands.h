#pragma once

#include "platform/Result.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QUrl>

namespace plindo {

// What the command line may ask of the running app. `AppInstanceCommands` is the real one; tests
// substitute their own. Main thread only.
class InstanceCommands {
public:
    virtual ~InstanceCommands() = default;

    // Applies and arms the pair as the main window's Apply does; the message to show, or the error.
    virtual QCoro::Task<Result<QString>> apply(QUrl desktop, QUrl lock) = 0;
    // The pair, the pause flag and each display's system wallpaper.
    virtual QJsonObject status() const = 0;
    // Quits as the menu's Quit does (the desktop is given back on the way out).
    virtual void quit() = 0;
    // Brings the main window forward.
    virtual void showWindow() = 0;
};

} // namespace plindo
