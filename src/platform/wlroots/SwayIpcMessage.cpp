/*
 * Frames sway's i3-ipc messages. `encoded` writes the magic, the payload length and the type in
 * host byte order, then the payload. `take` parses the same layout off the front of a growing
 * stream, removing bytes only when a whole message is there.
 */
#include "platform/wlroots/SwayIpcMessage.h"

#include <cstring>

namespace plindo::wlroots {

namespace {

constexpr char magic[] = {'i', '3', '-', 'i', 'p', 'c'};
// 6 magic bytes plus two 4-byte integers: 14 bytes.
constexpr int headerSize = int(sizeof magic) + 2 * int(sizeof(quint32));

} // namespace

QByteArray SwayIpcMessage::encoded() const {
    QByteArray bytes(magic, sizeof magic);
    const quint32 header[2] = {quint32(payload.size()), type};
    bytes.append(reinterpret_cast<const char*>(header), sizeof header);
    bytes.append(payload);
    return bytes;
}

SwayIpcMessage::Read SwayIpcMessage::take(QByteArray& stream, SwayIpcMessage& message) {
    // Only the bytes present are compared, so a prefix such as "i3-" reads as incomplete rather
    // than corrupt. An empty stream compares nothing and falls to incomplete.
    const qsizetype compared = std::min<qsizetype>(stream.size(), sizeof magic);
    if (std::memcmp(stream.constData(), magic, size_t(compared)) != 0)
        return Read::corrupt;
    if (stream.size() < headerSize)
        return Read::incomplete;
    quint32 header[2];
    std::memcpy(header, stream.constData() + sizeof magic, sizeof header);
    // Without the cap, a garbage length could leave a reader waiting for up to 4 GiB.
    if (header[0] > maximumPayload)
        return Read::corrupt;
    // For example, a length of 5 needs 14 + 5 = 19 bytes before anything is taken.
    if (stream.size() < headerSize + qsizetype(header[0]))
        return Read::incomplete;
    message.type = header[1];
    message.payload = stream.mid(headerSize, header[0]);
    stream.remove(0, headerSize + header[0]);
    return Read::message;
}

} // namespace plindo::wlroots
