/*
 * Maps each SyncStatus to the status line's text and to its dot's tone.
 */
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
    // Reached only for a value outside the enum; the line is then empty.
    return {};
}

Design::Tone syncStatusTone(SyncStatus status) {
    switch (status) {
    case SyncStatus::Paused:
        return Design::Tone::Warning;
    case SyncStatus::Pending:
        return Design::Tone::Accent;
    case SyncStatus::Active:
        return Design::Tone::Success;
    case SyncStatus::Incomplete:
    case SyncStatus::Applying:
        break;
    }
    // Incomplete and Applying share the neutral tone; only paused, pending and active get a
    // colour.
    return Design::Tone::Neutral;
}

} // namespace plindo
