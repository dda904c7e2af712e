#pragma once

#include "platform/Result.h"
#include "platform/standin/HostRoot.h"

#include <QJsonObject>
#include <functional>

namespace plindo::host {

// The host's state file, "<root>/.plindo-host/state.json", shared by the app and the plindo-host
// tool processes. Reads see the last complete write (writes replace the file atomically); every
// change is a read-modify-write under the lock file beside it, so writers in several threads or
// processes never lose each other's changes. Safe to use from any thread.
//
// Members: "osVersion" ("26.1"), "user" ("plindo"), "generatedUID" (upper-case UUID),
// "languages" (["en-US"]), "displays" ({"<number>": {"systemWallpaper": URL text or null}}),
// "screens" (the displays the running app sees: [{"number", "frame" [x,y,w,h], "scale"}]),
// "activationPolicy" ("regular"), "loginItem" ("notRegistered"), "admin" ("approve" | "cancel" |
// "fail"), "wakeCount" (0), "locked" (false), "onBattery" (false), "appPid" (0 when no app runs),
// "killall" (one argument array per call).
class HostState {
public:
    explicit HostState(HostRoot root);

    const HostRoot& root() const { return root_; }

    // The state with every member present: missing members (or a missing or unreadable file)
    // read as their defaults.
    QJsonObject read() const;

    // Applies `change` to the current state under the lock and writes the result atomically.
    // Returns the state as written.
    Result<QJsonObject> update(const std::function<void(QJsonObject&)>& change);

    static QJsonObject defaults();

private:
    HostRoot root_;
};

} // namespace plindo::host
