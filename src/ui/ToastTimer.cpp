/*
 * Shows a toast and hides it after `milliseconds` through the scheduler; each show or dismiss
 * bumps `token_`, so a hide queued under an older token does nothing.
 */
#include "ui/ToastTimer.h"

namespace plindo {

ToastTimer::ToastTimer(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {}

void ToastTimer::show(const QString& message) {
    const quint64 token = ++token_;
    message_ = message;
    text_ = message;
    emit changed();
    scheduler_.after(std::chrono::milliseconds(milliseconds), this, [this, token] {
        if (token != token_)
            return;
        message_.reset();
        emit changed();
    });
}

void ToastTimer::dismiss() {
    ++token_;
    if (!message_)
        return;
    message_.reset();
    emit changed();
}

} // namespace plindo
