#pragma once

#include <QLocale>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace plindo {

class Clock;
class RepeatingTimer;
class Scheduler;

// The date and time the lock-screen preview shows, in the user's locale, renewed at the start of
// every minute while it runs (while its window is seen: a hidden window has no clock to renew, and
// a timer for it would wake the app for nothing). Main thread only.
class LockScreenClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by MainWindow")
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
public:
    LockScreenClock(Clock& clock, Scheduler& scheduler, QLocale locale, QObject* parent = nullptr);
    ~LockScreenClock() override;

    // "Monday, June 9" in English: the full weekday, the full month and the day.
    QString dateText() const { return dateText_; }
    // "9:41 AM" in English: the locale's short time.
    QString timeText() const { return timeText_; }

    // Stopped, no timer is left; started again, the texts are renewed at once. Runs from the start.
    void setRunning(bool running);
    bool isRunning() const { return minute_ != nullptr; }

    static QString shortTimeFormat(const QLocale& locale);
    // The locale's long date without the year: its own order of weekday, day and month and its
    // own words between them ("dddd, MMMM d" in English, "dddd, d. MMMM" in German).
    static QString dateFormat(const QLocale& locale);

signals:
    void changed();

private:
    void refresh();
    void scheduleNextMinute();

    Clock& clock_;
    Scheduler& scheduler_;
    QLocale locale_;
    QString dateText_;
    QString timeText_;
    std::unique_ptr<QObject> minute_; // the context of the next renewal, while running
};

} // namespace plindo
