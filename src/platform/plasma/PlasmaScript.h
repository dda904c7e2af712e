#pragma once

#include "platform/Result.h"
#include "platform/plasma/PlasmaWallpaper.h"

#include <QList>
#include <QString>

namespace plindo::desktop {

// The desktop scripts Plindo hands to plasmashell (org.kde.PlasmaShell.evaluateScript). Every value
// from outside (file URLs, plugin names) enters a script only as a JSON literal, so no path can
// change what a script does.
namespace PlasmaScript {

// `text` as a script string literal: JSON-escaped, and with the two line separators that older
// script engines refuse inside a literal escaped too.
QString literal(const QString& text);

// Sets `wallpaper` on every desktop containment (one per screen): the plugin, then its [General]
// entries.
QString setDesktops(const PlasmaWallpaper& wallpaper);

// Puts each desktop containment back to the wallpaper `wallpapers` holds at its place, as
// `readDesktops()` read them; containments beyond the list are left as they are.
QString restoreDesktops(const QList<PlasmaWallpaper>& wallpapers);

// Prints, as one JSON array, each desktop containment's plugin and the entries Plindo knows.
QString readDesktops();

// The wallpapers `readDesktops()` printed, in containment order.
Result<QList<PlasmaWallpaper>> parseDesktops(const QString& printed);

} // namespace PlasmaScript

} // namespace plindo::desktop
