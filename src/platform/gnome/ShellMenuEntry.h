#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>

namespace plindo::gnome {

// One item of the top-bar menu as it travels to the extension, `(ssbbbb)` on the bus: the action
// the extension hands back when it is chosen, the title, and whether it is a separator, enabled,
// a switch and switched on.
struct ShellMenuEntry {
    QString action;
    QString title;
    bool separator = false;
    bool enabled = true;
    bool checkable = false;
    bool checked = false;

    bool operator==(const ShellMenuEntry&) const = default;
    // Makes the type known to QtDBus; call before the first use on a bus.
    static void registerType();
};

QDBusArgument& operator<<(QDBusArgument& argument, const ShellMenuEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, ShellMenuEntry& entry);

} // namespace plindo::gnome

Q_DECLARE_METATYPE(plindo::gnome::ShellMenuEntry)
