/*
 * Registers the top-bar menu item with QtDBus and marshals it, writing and reading each item as
 * one D-Bus structure whose fields come in a fixed order.
 */
#include "platform/gnome/ShellMenuEntry.h"

#include <QDBusMetaType>

namespace plindo::gnome {

void ShellMenuEntry::registerType() {
    qDBusRegisterMetaType<OutsideMenuItem>();
    qDBusRegisterMetaType<QList<OutsideMenuItem>>();
}

} // namespace plindo::gnome

namespace plindo {

QDBusArgument& operator<<(QDBusArgument& argument, const OutsideMenuItem& item) {
    argument.beginStructure();
    // The reader below takes the fields in this same order, and changing either side alone
    // scrambles every item.
    argument << item.action << item.title << item.separator << item.enabled << item.checkable
             << item.checked;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, OutsideMenuItem& item) {
    argument.beginStructure();
    argument >> item.action >> item.title >> item.separator >> item.enabled >> item.checkable >>
        item.checked;
    argument.endStructure();
    return argument;
}

} // namespace plindo
