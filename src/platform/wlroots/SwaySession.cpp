/*
 * Decides whether the sway backend applies: an explicit request decides alone, otherwise a Wayland
 * session whose colon-separated desktop list contains "sway" is needed.
 */
#include "platform/wlroots/SwaySession.h"

#include <QStringList>

namespace plindo::wlroots {

bool SwaySession::accepts(const QString& currentDesktop, const QString& sessionType,
                          const QString& requested) {
    // Any non-empty request other than "sway" refuses, even inside a sway session.
    if (!requested.isEmpty())
        return requested.compare(QLatin1String("sway"), Qt::CaseInsensitive) == 0;
    if (sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) != 0)
        return false;
    // Names are trimmed and compared case-insensitively, so "wlroots: Sway" is accepted.
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (name.trimmed().compare(QLatin1String("sway"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace plindo::wlroots
