#pragma once

#include "platform/Result.h"
#include "platform/desktop/plasma/PlasmaWallpaper.h"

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

// Prints, as one JSON array, each desktop containment's plugin and the entries Plindo knows.
QString readDesktops();

// The wallpapers `readDesktops()` printed, in containment order.
Result<QList<PlasmaWallpaper>> parseDesktops(const QString& printed);

} // namespace PlasmaScript

} // namespace plindo::desktop
