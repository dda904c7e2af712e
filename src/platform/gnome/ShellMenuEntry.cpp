#include "platform/gnome/ShellMenuEntry.h"

#include <QDBusMetaType>

namespace plindo::gnome {

void ShellMenuEntry::registerType() {
    qDBusRegisterMetaType<ShellMenuEntry>();
    qDBusRegisterMetaType<QList<ShellMenuEntry>>();
}

QDBusArgument& operator<<(QDBusArgument& argument, const ShellMenuEntry& entry) {
    argument.beginStructure();
    argument << entry.action << entry.title << entry.separator << entry.enabled << entry.checkable
             << entry.checked;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShellMenuEntry& entry) {
    argument.beginStructure();
    argument >> entry.action >> entry.title >> entry.separator >> entry.enabled >>
        entry.checkable >> entry.checked;
    argument.endStructure();
    return argument;
}

} // namespace plindo::gnome
