#include "ui/LockScreenClock.h"

#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QLocale>
#include <QRegularExpression>

namespace plindo {

// The locale's short time without seconds, with the hour in default digits ("9:41 AM").
QString LockScreenClock::shortTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    format.replace(QStringLiteral("hh"), QStringLiteral("h"));
    format.replace(QStringLiteral("HH"), QStringLiteral("H"));
    return format;
}

QString LockScreenClock::dateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    // A leading year takes its own marker and space with it ("yyyy年", "yyyy. "); elsewhere the
    // separator before it and the quoted words around it go ("', yyyy", " 'de' yyyy", " yyyy
    // 'г'.").
    static const QRegularExpression leading(QStringLiteral("^y+[^\\s'dMh]*\\s*"));
    static const QRegularExpression inner(
        QStringLiteral("[\\s,]*('[^']*'\\s*)?y+(\\s*'[^']*')?\\.?"));
    format.remove(leading);
    format.remove(inner);
    return format.trimmed();
}

LockScreenClock::LockScreenClock(Clock& clock, Scheduler& scheduler, QLocale locale,
                                 QObject* parent)
    : QObject(parent), clock_(clock), scheduler_(scheduler),
      // Without a language (the C locale) English is used, as the platform's own fallback does.
      locale_(locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                              : std::move(locale)) {
    setRunning(true);
}

void LockScreenClock::setRunning(bool running) {
    if (running == isRunning())
        return;
    if (!running) {
        minute_.reset();
        return;
    }
    minute_ = std::make_unique<QObject>();
    refresh();
    scheduleNextMinute();
}

LockScreenClock::~LockScreenClock() = default;

void LockScreenClock::refresh() {
    const QDateTime now = clock_.now().toLocalTime();
    dateText_ = locale_.toString(now.date(), dateFormat(locale_));
    timeText_ = locale_.toString(now.time(), shortTimeFormat(locale_));
    emit changed();
}

void LockScreenClock::scheduleNextMinute() {
    const QDateTime now = clock_.now();
    const qint64 intoMinute = now.toMSecsSinceEpoch() % 60000;
    scheduler_.after(std::chrono::milliseconds(60000 - intoMinute), minute_.get(), [this] {
        refresh();
        scheduleNextMinute();
    });
}

} // namespace plindo
