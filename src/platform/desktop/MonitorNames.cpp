/*
 * Builds a map from display number to Qt screen name at construction and again whenever the
 * screens change. It swaps the map in under the mutex that `of` reads under.
 */
#include "platform/desktop/MonitorNames.h"

#include "platform/qt/QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

namespace plindo::desktop {

MonitorNames::MonitorNames(const qt::QtScreens& screens) : screens_(screens) {
    QObject::connect(&screens, &Screens::screensChanged, &screens, [this] { refresh(); });
    refresh();
}

QString MonitorNames::of(const Display& display) const {
    QMutexLocker lock(&mutex_);
    return display.number ? names_.value(*display.number) : QString();
}

void MonitorNames::refresh() {
    // Built before the lock is taken, so readers wait only for the swap.
    QHash<quint32, QString> names;
    for (QScreen* screen : QGuiApplication::screens())
        if (const std::optional<quint32> number = screens_.numberOf(screen))
            names.insert(*number, screen->name());
    QMutexLocker lock(&mutex_);
    names_ = std::move(names);
}

} // namespace plindo::desktop
