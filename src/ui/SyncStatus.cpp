#include "ui/SyncStatus.h"

namespace plindo {

QString syncStatusText(SyncStatus status) {
    switch (status) {
    case SyncStatus::Incomplete:
        return QStringLiteral("Pick a wallpaper for each screen");
    case SyncStatus::Paused:
        return QStringLiteral("Paused. Your lock screen matches your desktop.");
    case SyncStatus::Applying:
        return QStringLiteral("Applying…");
    case SyncStatus::Pending:
        return QStringLiteral("Ready to apply");
    case SyncStatus::Active:
        return QStringLiteral("Active. Each screen keeps its own wallpaper.");
    }
    return {};
}

QString syncStatusTone(SyncStatus status) {
    switch (status) {
    case SyncStatus::Paused:
        return QStringLiteral("warning");
    case SyncStatus::Pending:
        return QStringLiteral("accent");
    case SyncStatus::Active:
        return QStringLiteral("success");
    case SyncStatus::Incomplete:
    case SyncStatus::Applying:
        break;
    }
    return QStringLiteral("inkTertiary");
}

} // namespace plindo
