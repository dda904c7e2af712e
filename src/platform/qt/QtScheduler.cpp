/*
 * Implements the scheduler on QTimer. One-shot work goes through QTimer::singleShot, bound to its
 * context. Repeating work uses a QTimer parented to the context, wrapped in a QtRepeatingTimer
 * whose QPointer shows when the context has already deleted it.
 */
#include "platform/qt/QtScheduler.h"

#include <QPointer>
#include <QTimer>

namespace plindo::qt {

namespace {

class QtRepeatingTimer : public RepeatingTimer {
public:
    explicit QtRepeatingTimer(QTimer* timer) : timer_(timer) {}
    ~QtRepeatingTimer() override { cancel(); }
    void cancel() override {
        // The timer is the context's child; it is already gone when the context went first.
        delete timer_.data();
    }

private:
    QPointer<QTimer> timer_;
};

} // namespace

void QtScheduler::after(Duration delay, QObject* context, std::function<void()> work) {
    if (!context)
        return;
    QTimer::singleShot(delay, context, std::move(work));
}

std::unique_ptr<RepeatingTimer> QtScheduler::every(Duration period, QObject* context,
                                                   std::function<void()> work) {
    // Without a context nothing is scheduled, and the returned timer's cancel deletes a null
    // pointer, which does nothing.
    if (!context)
        return std::make_unique<QtRepeatingTimer>(nullptr);
    auto* timer = new QTimer(context);
    timer->setInterval(period);
    QObject::connect(timer, &QTimer::timeout, context, std::move(work));
    timer->start();
    return std::make_unique<QtRepeatingTimer>(timer);
}

} // namespace plindo::qt
