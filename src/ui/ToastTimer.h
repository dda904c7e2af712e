#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace plindo {

// The toast a window shows and its 2.5-second life: the one owner of a toast's state, which the
// window's toast only draws. A newer toast cancels the older one's hide, so every toast stays up
// its full time. The text outlives the toast, so it leaves with its words. Main thread only; the
// hide goes through the injected scheduler and is dropped with this object.
class ToastTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a view model")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    static constexpr int milliseconds = 2500;

    explicit ToastTimer(Scheduler& scheduler, QObject* parent = nullptr);

    // The message on screen; none while no toast is up.
    const std::optional<QString>& message() const { return message_; }
    bool shown() const { return message_.has_value(); }
    // The message on screen, or the last one while its toast leaves; empty before the first.
    QString text() const { return text_; }

    void show(const QString& message);
    // Hides the toast at once (a tap on it); nothing when none is up.
    Q_INVOKABLE void dismiss();

signals:
    // The message appeared, changed or went away.
    void changed();

private:
    Scheduler& scheduler_;
    std::optional<QString> message_;
    QString text_;
    quint64 token_ = 0; // stands for the pending hide: one scheduled under an older token is void
};

} // namespace plindo
