/*
 * Publishes the numbered Qt displays as the state's "screens" list, once when constructed and
 * again on every `screensChanged`.
 */
#include "platform/standin/StandInScreens.h"

#include "platform/standin/HostState.h"

#include <QJsonArray>

namespace plindo::host {

StandInScreens::StandInScreens(HostState& publishTo, QObject* parent)
    : QtScreens(parent), state_(publishTo) {
    // Connected before anyone else can be, so the state is written before others hear of a change.
    connect(this, &Screens::screensChanged, this, &StandInScreens::publish);
    publish();
}

void StandInScreens::publish() {
    QJsonArray list;
    for (const Display& d : screens()) {
        // Only numbered displays are listed; a display with no number is dropped, not written with
        // a null number.
        if (!d.number)
            continue;
        list.append(QJsonObject{
            {"number", qint64(*d.number)},
            {"frame", QJsonArray{d.frame.x(), d.frame.y(), d.frame.width(), d.frame.height()}},
            {"scale", d.scale},
        });
    }
    // The whole list is replaced each time, so a removed display disappears; a failed write only
    // logs, and the file keeps the previous list.
    const auto written = state_.update([&](QJsonObject& s) { s.insert("screens", list); });
    if (!written)
        qWarning().noquote() << "Plindo: could not publish the displays:"
                             << written.error().localizedDescription();
}

} // namespace plindo::host
