/*
 * Declares the two sides a chosen file can go to, visible to QML as ImportTarget. Helpers give
 * each side's title and symbol name.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace plindo {

// The side a chosen file goes to.
namespace ImportTargets {
Q_NAMESPACE
QML_NAMED_ELEMENT(ImportTarget)
enum class ImportTarget { Desktop, Login };
Q_ENUM_NS(ImportTarget)
} // namespace ImportTargets

using ImportTarget = ImportTargets::ImportTarget;

// Every value other than Desktop gets the lock-screen title.
inline QString importTargetTitle(ImportTarget target) {
    return target == ImportTarget::Desktop ? QStringLiteral("Desktop")
                                           : QStringLiteral("Lock Screen");
}

inline QString importTargetSymbol(ImportTarget target) {
    return target == ImportTarget::Desktop ? QStringLiteral("menubar.dock.rectangle")
                                           : QStringLiteral("lock");
}

} // namespace plindo
