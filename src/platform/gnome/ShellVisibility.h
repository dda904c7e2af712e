#pragma once

#include "platform/DisplayVisibility.h"

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <functional>
#include <optional>

namespace plindo::gnome {

// What Plindo's Shell extension says nobody sees, for the desktop renderer it started: the
// monitors a fullscreen or maximised window covers, and whether the screen is locked or blank.
// It reads the extension's state at start and follows its `VisibilityChanged` signal, taken only
// from the owner of org.gnome.Shell. Monitors come as logical rectangles; `displayAt` names the
// display each is. Main thread.
class ShellVisibility : public DisplayVisibility {
    Q_OBJECT
public:
    ShellVisibility(QDBusConnection bus, std::function<std::optional<quint32>(QRect)> displayAt,
                    QObject* parent = nullptr);

    QSet<quint32> coveredDisplays() const override;
    bool isLocked() const override { return hidden_; }
    bool isAsleep() const override { return false; }
    bool isOnBattery() const override { return false; }

    // Takes the extension's word: `covered` as (x, y, width, height) per monitor.
    void update(const QList<QRect>& covered, bool hidden);

private slots:
    void visibilityChanged(const QDBusMessage& message);

private:
    std::function<std::optional<quint32>(QRect)> displayAt_;
    QList<QRect> covered_;
    bool hidden_ = false;
};

} // namespace plindo::gnome
