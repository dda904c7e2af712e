#pragma once

#include "platform/OutsideMenu.h"

#include <QDBusArgument>
#include <QMetaType>

namespace plindo::gnome {

// The top-bar menu's items travel to the extension as `a(ssbbbb)`: action, title, separator,
// enabled, checkable, checked.
struct ShellMenuEntry {
    // Makes the item type known to QtDBus; call before the first use on a bus.
    static void registerType();
};

} // namespace plindo::gnome

namespace plindo {
QDBusArgument& operator<<(QDBusArgument& argument, const OutsideMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, OutsideMenuItem& item);
} // namespace plindo

Q_DECLARE_METATYPE(plindo::OutsideMenuItem)
