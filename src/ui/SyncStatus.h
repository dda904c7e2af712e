#pragma once

#include "design/Design.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace plindo {

// The state the main window's status line shows.
namespace SyncStatuses {
Q_NAMESPACE
QML_NAMED_ELEMENT(SyncStatus)
enum class SyncStatus { Incomplete, Paused, Applying, Pending, Active };
Q_ENUM_NS(SyncStatus)
} // namespace SyncStatuses

using SyncStatus = SyncStatuses::SyncStatus;

// First match wins: applying, paused, a side missing, then applied or not.
inline SyncStatus deriveSyncStatus(bool isApplying, bool isPaused, bool bothChosen,
                                   bool pairApplied) {
    if (isApplying)
        return SyncStatus::Applying;
    if (isPaused)
        return SyncStatus::Paused;
    if (!bothChosen)
        return SyncStatus::Incomplete;
    return pairApplied ? SyncStatus::Active : SyncStatus::Pending;
}

QString syncStatusText(SyncStatus status);
// The tone of the status dot.
Design::Tone syncStatusTone(SyncStatus status);

} // namespace plindo
