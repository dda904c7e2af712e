#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <optional>

namespace plindo::wlroots {

// One message of sway's IPC (the i3 protocol): the magic "i3-ipc", the payload's length and the
// message type as 32-bit integers in the machine's byte order, then the payload (JSON). Events
// come as messages whose type has the top bit set.
struct SwayIpcMessage {
    enum Type : quint32 {
        runCommand = 0,
        getWorkspaces = 1,
        subscribe = 2,
        getOutputs = 3,
        getTree = 4,
    };
    static constexpr quint32 eventBit = 0x80000000u;
    enum Event : quint32 {
        workspaceEvent = eventBit | 0,
        outputEvent = eventBit | 1,
        windowEvent = eventBit | 3,
        shutdownEvent = eventBit | 6,
    };
    // More than any reply sway sends; a longer length means the stream is not sway's.
    static constexpr quint32 maximumPayload = 64u << 20;

    quint32 type = 0;
    QByteArray payload;

    bool operator==(const SwayIpcMessage&) const = default;

    QByteArray encoded() const;

    // What reading the front of a byte stream gave.
    enum class Read { message, incomplete, corrupt };
    // Takes the first whole message off the front of `stream` into `message`; leaves `stream` as
    // it was when it holds only part of one, or when its front is not a message at all.
    static Read take(QByteArray& stream, SwayIpcMessage& message);
};

} // namespace plindo::wlroots
