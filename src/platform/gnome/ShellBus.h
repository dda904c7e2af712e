#pragma once

#include <QString>

namespace plindo::gnome {

// The names of the session-bus interface between Plindo and its GNOME Shell extension. The app
// serves `app*` (the desktop choice, the menu); the extension serves `shell*` on the Shell's own
// connection (which monitors nobody sees), answering only the renderer it started.
struct ShellBus {
    static inline const QString appService = QStringLiteral("com.plindo.Plindo");
    static inline const QString appPath = QStringLiteral("/com/plindo/Plindo");
    static inline const QString appInterface = QStringLiteral("com.plindo.Plindo1");
    static inline const QString shellService = QStringLiteral("org.gnome.Shell");
    static inline const QString shellPath = QStringLiteral("/com/plindo/Shell");
    static inline const QString shellInterface = QStringLiteral("com.plindo.Shell1");
};

} // namespace plindo::gnome
