#pragma once

#include "platform/Result.h"

#include <QDBusConnection>
#include <QString>

namespace plindo::desktop {

// plasmashell on the session bus: whether it runs, and its desktop scripting
// (org.kde.PlasmaShell.evaluateScript). Safe from any thread (QtDBus blocking calls).
class PlasmaShell {
public:
    static inline const QString service = QStringLiteral("org.kde.plasmashell");

    explicit PlasmaShell(QDBusConnection bus) : bus_(std::move(bus)) {}

    // Why Plindo cannot reach Plasma's desktop now, or empty when it can.
    QString problem() const;
    // Runs `script`; the result is what it printed. A script error is the error.
    Result<QString> evaluate(const QString& script) const;

private:
    QDBusConnection bus_;
};

} // namespace plindo::desktop
