#pragma once

#include "platform/HostNeeds.h"
#include "platform/HostSession.h"
#include "platform/Platform.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace plindo {

class CanvasWindowFactory;
class LiveLockScreen;
class SessionNotice;

// Where a Linux system keeps installed wallpapers, for a catalog without the macOS folders.
struct InstalledWallpapers {
    // The folders installed wallpapers live under, most personal first.
    QStringList roots;
    // Where the fetched copy of the user's remote aerial catalog is kept.
    QString aerialCatalogCache;
};

// The operating-system services one host gives: the platform, plus what only some hosts have. Each
// host folder derives from it, owns everything it points to, and offers an `accepts` and a `make`
// (see HostFactory) that the app's host chooser lists. Lives as long as the application; main
// thread.
class Host {
public:
    virtual ~Host();

    // Every service set, except those Platform says may stay null.
    Platform platform;
    CanvasWindowFactory* canvasWindows = nullptr;
    // The session's own live (video) lock screen, or null.
    LiveLockScreen* liveLockScreen = nullptr;
    // Whether the system's wallpaper agent runs here, so that the app's LiveWallpaperManager can
    // hand it a video lock screen. With neither this nor `liveLockScreen`, a video lock screen is
    // turned down.
    bool wallpaperAgent = false;
    // Set on a Linux system: the catalog lists installed stills and a remote aerial catalog
    // instead of the macOS system folders.
    std::optional<InstalledWallpapers> installedWallpapers;
    // A folder that names extra certificate authorities and loopback servers for downloads (the
    // stand-in's state folder); empty for none.
    QString downloadStateDirectory;
    // The status line's notice about the session, or null when there is never one.
    SessionNotice* notice = nullptr;

    // Called once, when the app's parts exist: what watches the session on the pair's behalf
    // starts here.
    virtual void start() {}
};

// A host's two entry points: whether it serves the session, and building it for the session.
using HostAccepts = bool (*)(const HostSession& session);
using HostFactory = std::unique_ptr<Host> (*)(const HostSession& session, HostNeeds needs);

} // namespace plindo
