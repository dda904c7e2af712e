/*
 * Reads and writes ISO base media boxes held in memory. `parseHeader` bounds one box inside its
 * parent, and `parseBoxes` walks a byte range with it, recursing into the types the predicate
 * names, up to `maxDepth`. `serialize` rebuilds a tree's bytes with sizes recomputed, so edited
 * payloads or children need no manual size fixes. All integers are big-endian, through the read
 * and append helpers.
 */
#include "live/Mp4Boxes.h"

namespace plindo::mp4 {

uint16_t readU16(const char* p) {
    return uint16_t(uint8_t(p[0]) << 8 | uint8_t(p[1]));
}

uint32_t readU32(const char* p) {
    return uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 |
           uint32_t(uint8_t(p[2])) << 8 | uint32_t(uint8_t(p[3]));
}

uint64_t readU64(const char* p) {
    // High 32 bits first. For example, 00 00 00 01 00 00 00 02 reads as 0x100000002.
    return uint64_t(readU32(p)) << 32 | readU32(p + 4);
}

void appendU8(QByteArray& out, uint8_t value) {
    out.append(char(value));
}

void appendU16(QByteArray& out, uint16_t value) {
    out.append(char(value >> 8));
    out.append(char(value));
}

void appendU32(QByteArray& out, uint32_t value) {
    appendU16(out, uint16_t(value >> 16));
    appendU16(out, uint16_t(value));
}

void appendU48(QByteArray& out, uint64_t value) {
    // Writes the low 48 bits: the top 16 (bits 32 to 47), then the low 32; higher bits are
    // dropped.
    appendU16(out, uint16_t(value >> 32));
    appendU32(out, uint32_t(value));
}

void appendU64(QByteArray& out, uint64_t value) {
    appendU32(out, uint32_t(value >> 32));
    appendU32(out, uint32_t(value));
}

std::optional<BoxHeader> parseHeader(const char* bytes, uint64_t available, uint64_t offset,
                                     uint64_t limit) {
    // Written as `limit - offset` and not `offset + 8`, so the check cannot overflow.
    if (available < 8 || offset > limit || limit - offset < 8)
        return std::nullopt;
    BoxHeader header;
    header.offset = offset;
    header.type = readU32(bytes + 4);
    const uint32_t size32 = readU32(bytes);
    // Size 1 means a 64-bit size follows the type, which makes the header 16 bytes.
    if (size32 == 1) {
        if (available < 16 || limit - offset < 16)
            return std::nullopt;
        header.headerSize = 16;
        header.size = readU64(bytes + 8);
    } else if (size32 == 0) {
        // Size 0 runs to the parent's end. For example, at offset 100 with limit 200 the size is
        // 100.
        header.size = limit - offset;
    } else {
        header.size = size32;
    }
    // A size below the header, such as 4, would make the payload length negative, so it is
    // refused.
    if (header.size < header.headerSize || header.size > limit - offset)
        return std::nullopt;
    return header;
}

bool isSampleTableContainer(uint32_t type) {
    switch (type) {
    case fourcc("moov"):
    case fourcc("trak"):
    case fourcc("mdia"):
    case fourcc("minf"):
    case fourcc("stbl"):
        return true;
    default:
        return false;
    }
}

std::optional<std::vector<Box>> parseBoxes(const QByteArray& bytes, bool (*isContainer)(uint32_t),
                                           int depth) {
    // Bounds recursion on deeply nested hostile input.
    if (depth > maxDepth)
        return std::nullopt;
    std::vector<Box> boxes;
    const uint64_t limit = uint64_t(bytes.size());
    uint64_t offset = 0;
    while (offset < limit) {
        // Gives `parseHeader` the bytes left from this box to the end, so it never reads past the
        // buffer.
        const auto header = parseHeader(bytes.constData() + offset, limit - offset, offset, limit);
        if (!header)
            return std::nullopt;
        Box box;
        box.type = header->type;
        const QByteArray payload = bytes.mid(qsizetype(header->payloadOffset()),
                                             qsizetype(header->size - header->headerSize));
        // A null predicate opens nothing; every box keeps its raw payload.
        if (isContainer && isContainer(box.type)) {
            auto children = parseBoxes(payload, isContainer, depth + 1);
            if (!children)
                return std::nullopt;
            box.container = true;
            box.children = std::move(*children);
        } else {
            box.payload = payload;
        }
        boxes.push_back(std::move(box));
        // Each box is at least its 8-byte header, so the offset always moves forward and the loop
        // ends.
        offset = header->end();
    }
    return boxes;
}

QByteArray serialize(const Box& box) {
    QByteArray body;
    if (box.container) {
        for (const Box& child : box.children)
            body.append(serialize(child));
    } else {
        body = box.payload;
    }
    QByteArray out;
    // Starts from the 8-byte short header. A 64-bit size needs 8 more header bytes, hence `size +
    // 8`. For example, a body of 0x100000000 bytes gives a total of 0x100000010.
    const uint64_t size = uint64_t(body.size()) + 8;
    if (size > UINT32_MAX) {
        appendU32(out, 1);
        appendU32(out, box.type);
        appendU64(out, size + 8);
    } else {
        appendU32(out, uint32_t(size));
        appendU32(out, box.type);
    }
    out.append(body);
    return out;
}

// Returns the first child of that type; later duplicates are not reached.
Box* Box::child(uint32_t childType) {
    for (Box& c : children)
        if (c.type == childType)
            return &c;
    return nullptr;
}

const Box* Box::child(uint32_t childType) const {
    // The non-const lookup changes nothing, so the const version reuses it.
    return const_cast<Box*>(this)->child(childType);
}

// An empty path returns this box itself.
Box* Box::descendant(std::initializer_list<uint32_t> path) {
    Box* box = this;
    for (uint32_t type : path) {
        box = box->child(type);
        if (!box)
            return nullptr;
    }
    return box;
}

const Box* Box::descendant(std::initializer_list<uint32_t> path) const {
    return const_cast<Box*>(this)->descendant(path);
}

} // namespace plindo::mp4
