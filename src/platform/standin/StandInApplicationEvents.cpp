/*
 * Records this process id as the state's "appPid" when constructed, and on destruction clears it
 * only if the state still names this process.
 */
#include "platform/standin/StandInApplicationEvents.h"

#include "platform/standin/HostState.h"

#include <unistd.h>

namespace plindo::host {

StandInApplicationEvents::StandInApplicationEvents(HostState& state, const QStringList& arguments,
                                                   QObject* parent)
    : QtApplicationEvents(arguments, parent), state_(state) {
    const qint64 pid = ::getpid();
    const auto written = state_.update([&](QJsonObject& s) { s.insert("appPid", pid); });
    if (!written)
        qWarning().noquote() << "Plindo: could not record the app's process:"
                             << written.error().localizedDescription();
}

StandInApplicationEvents::~StandInApplicationEvents() {
    const qint64 pid = ::getpid();
    const auto written = state_.update([&](QJsonObject& s) {
        // Another app process may have written its own pid since then; leaving that pid keeps the
        // other process addressable.
        if (s.value("appPid").toInteger() == pid)
            s.insert("appPid", 0);
    });
    // A failed write on the way out is ignored and not logged.
    Q_UNUSED(written);
}

} // namespace plindo::host
