/*
 * Decides GNOME-on-Wayland from the session type, then from an explicit request, then from each
 * colon-separated desktop name.
 */
#include "platform/gnome/GnomeWaylandSession.h"

#include <QStringList>

namespace plindo::gnome {

bool GnomeWaylandSession::accepts(const QString& currentDesktop, const QString& sessionType,
                                  const QString& requested) {
    if (sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) != 0)
        return false;
    // A request must be exactly lowercase "gnome", while desktop names are matched
    // case-insensitively.
    if (!requested.isEmpty())
        return requested == QLatin1String("gnome");
    // "ubuntu:GNOME", "GNOME-Classic:GNOME", "pop:GNOME".
    for (const QString& entry : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (entry.trimmed().compare(QLatin1String("gnome"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace plindo::gnome
