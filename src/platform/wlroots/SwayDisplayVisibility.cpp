/*
 * Keeps the set of covered display numbers under sway and forwards everything else to the
 * session's visibility, including its `changed` signal. Every window and workspace event, and each
 * explicit `refresh`, re-reads the tree. Output names are mapped through `numberOf_`, and names it
 * does not know are dropped.
 */
#include "platform/wlroots/SwayDisplayVisibility.h"

#include "platform/wlroots/SwayCoveredOutputs.h"
#include "platform/wlroots/SwayIpc.h"

#include <QCoreApplication>

namespace plindo::wlroots {

SwayDisplayVisibility::SwayDisplayVisibility(SwayIpc& ipc, DisplayVisibility& session,
                                             OutputNumber numberOf, QObject* parent)
    : DisplayVisibility(parent), ipc_(ipc), session_(session), numberOf_(std::move(numberOf)) {
    connect(&session_, &DisplayVisibility::changed, this, &DisplayVisibility::changed);
    connect(&ipc_, &SwayIpc::event, this, [this](quint32 type) {
        if (type == SwayIpcMessage::windowEvent || type == SwayIpcMessage::workspaceEvent)
            refresh();
    });
    refresh();
}

void SwayDisplayVisibility::refresh() {
    QSet<quint32> covered;
    // A failed request leaves `covered` empty, so every display counts as seen; `changed` fires if
    // something was covered before.
    if (const Result<QJsonDocument> tree = ipc_.request(SwayIpcMessage::getTree); tree) {
        for (const QString& output :
             SwayCoveredOutputs::in(tree->object(), QCoreApplication::applicationPid()))
            if (const std::optional<quint32> number = numberOf_(output))
                covered.insert(*number);
    }
    // The signal fires only on an actual change, so a burst of events over the same tree stays
    // quiet.
    if (covered == covered_)
        return;
    covered_ = std::move(covered);
    emit changed();
}

} // namespace plindo::wlroots
