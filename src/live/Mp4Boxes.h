#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace plindo::mp4 {

// Box walking and building for ISO base media (QuickTime, MP4) files. Everything here works on
// bytes already in memory and is bounded against hostile input: a box never reaches beyond its
// parent, size 0 means "to the end of the parent", size 1 means a 64-bit size follows, and nesting
// deeper than `maxDepth` is refused.

constexpr int maxDepth = 64;

constexpr uint32_t fourcc(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 |
           uint32_t(uint8_t(t[2])) << 8 | uint32_t(uint8_t(t[3]));
}

// Where a box sits inside the bytes it was read from.
struct BoxHeader {
    uint32_t type = 0;
    uint64_t offset = 0;     // of the header
    uint64_t size = 0;       // header included
    uint32_t headerSize = 8; // 8, or 16 with a 64-bit size
    uint64_t payloadOffset() const { return offset + headerSize; }
    uint64_t end() const { return offset + size; }
};

// Reads the header of the box at `offset` inside a parent that ends at `limit`, where `bytes` are
// the first bytes of the box (at least 8; 16 when the size is 64-bit). Returns nothing when the
// header is short, the size is smaller than the header, or the box ends beyond `limit`.
std::optional<BoxHeader> parseHeader(const char* bytes, uint64_t available, uint64_t offset,
                                     uint64_t limit);

// A box held in memory. Container boxes hold children and no payload of their own; every other box
// keeps its payload (the bytes after the header) as it was.
struct Box {
    uint32_t type = 0;
    QByteArray payload;
    std::vector<Box> children;
    bool container = false;

    Box* child(uint32_t childType);
    const Box* child(uint32_t childType) const;
    // The box at the end of a path of child types, or null.
    Box* descendant(std::initializer_list<uint32_t> path);
    const Box* descendant(std::initializer_list<uint32_t> path) const;
};

// The containers on the way from "moov" to a track's sample table, the only ones this code opens.
bool isSampleTableContainer(uint32_t type);

// Parses the boxes that fill `bytes`, opening the types `isContainer` names. Fails (nothing) on any
// header that does not fit or nesting deeper than `maxDepth`.
std::optional<std::vector<Box>> parseBoxes(const QByteArray& bytes,
                                           bool (*isContainer)(uint32_t) = isSampleTableContainer,
                                           int depth = 0);

// The box with its header, sizes recomputed from its contents (64-bit only when needed).
QByteArray serialize(const Box& box);

// Big-endian reading and writing.
uint16_t readU16(const char* p);
uint32_t readU32(const char* p);
uint64_t readU64(const char* p);
void appendU8(QByteArray& out, uint8_t value);
void appendU16(QByteArray& out, uint16_t value);
void appendU32(QByteArray& out, uint32_t value);
void appendU48(QByteArray& out, uint64_t value);
void appendU64(QByteArray& out, uint64_t value);

} // namespace plindo::mp4
