/*
 * Owns a window's toast and alert; the toast's own changes are re-emitted as `toastChanged`.
 * Showing an alert always emits, replacing any alert already up.
 */
#include "ui/WindowNotices.h"

namespace plindo {

WindowNotices::WindowNotices(Scheduler& scheduler, QObject* parent)
    : QObject(parent), toast_(new ToastTimer(scheduler, this)) {
    connect(toast_, &ToastTimer::changed, this, &WindowNotices::toastChanged);
}

void WindowNotices::showAlert(const QString& title, const QString& message) {
    alert_.emplace(title, message);
    emit alertChanged();
}

void WindowNotices::dismissAlert() {
    if (!alert_)
        return;
    alert_.reset();
    emit alertChanged();
}

} // namespace plindo
