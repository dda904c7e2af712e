#pragma once

#include "platform/Result.h"
#include "platform/ToolRunner.h"
#include "platform/plasma/PlasmaWallpaper.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QMutex>
#include <optional>

namespace plindo::desktop {

// The wallpaper of Plasma's screen locker, kept in "kscreenlockerrc": [Greeter] WallpaperPlugin and
// the plugin's entries in [Greeter][Wallpaper][<plugin>][General]. Read and written only through
// KDE's own tools (kreadconfig5, kwriteconfig5, arguments as a list, no shell), never by editing
// the file behind KConfig's back. The tools are looked up on PATH, as the session finds KDE's tools
// (their folder differs between distributions). Writers are told through `org.kde.kconfig.notify`:
// with kwriteconfig5's --notify where it has one, else by sending the same signal. The locker has
// one wallpaper for every display.
//
// Safe from any thread: reads and writes are serialised by one mutex.
class KScreenLockerConfig {
public:
    static inline const QString readTool = QStringLiteral("kreadconfig5");
    static inline const QString writeTool = QStringLiteral("kwriteconfig5");
    static inline const QString file = QStringLiteral("kscreenlockerrc");

    // `configHome` is the folder KConfig keeps "kscreenlockerrc" in ($XDG_CONFIG_HOME); its
    // modification time says when a cached read is stale. `bus` carries the change signal when
    // the tool cannot; a disconnected one sends nothing.
    KScreenLockerConfig(ToolRunner& tools, QString configHome, QDBusConnection bus);

    // What the locker shows now. A missing plugin entry is Plasma's default, the image plugin.
    Result<PlasmaWallpaper> read() const;
    // Why Plindo cannot change the locker's wallpaper now (a KDE config tool is missing), or empty
    // when it can. Asks the tools themselves, so it follows one installed or removed meanwhile.
    QString problem();
    // Writes the plugin's entries first and switches the plugin last, so a failure part way leaves
    // the locker on a wallpaper it can draw: the previous plugin with its own entries, which are
    // put back when the failed write had changed them. Writing what the locker already shows does
    // nothing.
    Result<void> write(const PlasmaWallpaper& wallpaper);
    // What Plindo last wrote, or found already in place when asked to write it.
    std::optional<PlasmaWallpaper> written() const;
    // The file the locker shows when someone other than Plindo put it there since Plindo's last
    // write; nothing before Plindo's first write.
    std::optional<QUrl> outsideChoice() const;

    QString path() const { return configHome_ + QLatin1Char('/') + file; }

private:
    Result<QString> readEntry(const QStringList& groups, const QString& key,
                              const QString& fallback) const;
    Result<void> writeEntry(const QStringList& groups, const QString& key, const QString& value);
    Result<PlasmaWallpaper> readLocked() const;
    bool toolNotifies();
    void notify(const QStringList& groups, const QStringList& keys);

    ToolRunner& tools_;
    QString configHome_;
    QDBusConnection bus_;
    mutable QMutex mutex_;
    // The last read, and the file's modification time it was made at.
    mutable std::optional<PlasmaWallpaper> cached_;
    mutable QDateTime cachedAt_;
    std::optional<PlasmaWallpaper> written_;
    std::optional<bool> toolNotifies_;
};

} // namespace plindo::desktop
