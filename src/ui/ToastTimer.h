#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace plindo {

// The message a window shows as a toast and its 2.5-second life. A newer toast cancels the older
// one's hide, so every toast stays up its full time. Main thread only; the hide goes through the
// injected scheduler and is dropped when the context object is gone.
class ToastTimer {
public:
    static constexpr int milliseconds = 2500;

    // `changed` is called whenever the message appears, changes or goes away.
    ToastTimer(Scheduler& scheduler, QObject* context, std::function<void()> changed)
        : scheduler_(scheduler), context_(context), changed_(std::move(changed)) {}

    const std::optional<QString>& message() const { return message_; }

    void show(const QString& message) {
        const quint64 token = ++token_;
        message_ = message;
        changed_();
        scheduler_.after(std::chrono::milliseconds(milliseconds), context_, [this, token] {
            if (token != token_)
                return;
            message_.reset();
            changed_();
        });
    }

    void dismiss() {
        ++token_;
        if (!message_)
            return;
        message_.reset();
        changed_();
    }

private:
    Scheduler& scheduler_;
    QObject* context_;
    std::function<void()> changed_;
    std::optional<QString> message_;
    quint64 token_ = 0; // stands for the pending hide: one scheduled under an older token is void
};

} // namespace plindo
