#include "formats/BinaryPropertyListCheck.h"

#include <QtGlobal>
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace plindo {

namespace {

constexpr quint64 headerSize = 8;
constexpr quint64 trailerSize = 32;

enum Marker : uchar {
    asciiString = 0x5,
    utf16String = 0x6,
    array = 0xA,
    set = 0xC,
    dictionary = 0xD
};

// The bytes of one file, with every read bounded by the start of the trailer (`end`), after
// which no object may lie.
class Reader {
public:
    explicit Reader(const QByteArray& data)
        : bytes_(reinterpret_cast<const uchar*>(data.constData())), size_(quint64(data.size())),
          end_(size_ - trailerSize) {}

    quint64 end() const { return end_; }
    uchar at(quint64 position) const { return bytes_[position]; }

    // A big-endian unsigned integer of `width` bytes at `position`, if it lies inside the data.
    std::optional<quint64> readUInt(quint64 position, quint64 width) const {
        if (width == 0 || width > 8 || position > size_ || width > size_ - position)
            return std::nullopt;
        quint64 value = 0;
        for (quint64 i = 0; i < width; ++i)
            value = (value << 8) | bytes_[position + i];
        return value;
    }

    // The count of the object at `offset` as its marker gives it (with an extended count when
    // the low nibble is 0xF), and where its payload starts.
    std::optional<std::pair<quint64, quint64>> countAt(quint64 offset) const {
        quint64 count = bytes_[offset] & 0x0F;
        quint64 position = offset + 1;
        if (count == 0x0F) {
            if (position >= end_ || (bytes_[position] >> 4) != 0x1)
                return std::nullopt;
            const quint64 width = quint64(1) << (bytes_[position] & 0x0F);
            if (width > 8 || position + 1 + width > end_)
                return std::nullopt;
            count = *readUInt(position + 1, width);
            position += 1 + width;
        }
        return std::pair<quint64, quint64>{position, count};
    }

    // Whether the string object at `offset` fits before the trailer and holds no NUL character.
    bool stringWithoutNul(quint64 offset) const {
        const auto counted = countAt(offset);
        if (!counted)
            return false;
        const auto [position, count] = *counted;
        const quint64 width = (bytes_[offset] >> 4) == utf16String ? 2 : 1;
        if (position > end_ || count > (end_ - position) / width)
            return false;
        for (quint64 i = 0; i < count; ++i) {
            const quint64 at = position + i * width;
            if (bytes_[at] == 0 && (width == 1 || bytes_[at + 1] == 0))
                return false;
        }
        return true;
    }

private:
    const uchar* bytes_;
    quint64 size_;
    quint64 end_;
};

struct Trailer {
    quint64 offsetSize;
    quint64 referenceSize;
    quint64 objectCount;
    quint64 topObject;
    quint64 offsetTable;
};

std::optional<Trailer> readTrailer(const Reader& reader) {
    const quint64 end = reader.end();
    const Trailer trailer{reader.at(end + 6), reader.at(end + 7), *reader.readUInt(end + 8, 8),
                          *reader.readUInt(end + 16, 8), *reader.readUInt(end + 24, 8)};
    if (trailer.offsetSize < 1 || trailer.offsetSize > 8 || trailer.referenceSize < 1 ||
        trailer.referenceSize > 8 || trailer.objectCount == 0 || trailer.objectCount > end ||
        trailer.topObject >= trailer.objectCount || trailer.offsetTable > end ||
        trailer.objectCount > (end - trailer.offsetTable) / trailer.offsetSize)
        return std::nullopt;
    return trailer;
}

} // namespace

bool BinaryPropertyListCheck::isReadable(const QByteArray& data, int maximumDepth) {
    if (quint64(data.size()) < headerSize + trailerSize || !data.startsWith("bplist00"))
        return false;
    const Reader reader(data);
    const std::optional<Trailer> trailer = readTrailer(reader);
    if (!trailer)
        return false;
    const quint64 end = reader.end();

    // Every entry of the offset table, referred to or not: its object lies before the trailer,
    // and a string holds no NUL character.
    std::vector<quint64> offsets(trailer->objectCount);
    for (quint64 object = 0; object < trailer->objectCount; ++object) {
        const quint64 offset = *reader.readUInt(trailer->offsetTable + object * trailer->offsetSize,
                                                trailer->offsetSize);
        if (offset >= end)
            return false;
        const uchar type = reader.at(offset) >> 4;
        if ((type == asciiString || type == utf16String) && !reader.stringWithoutNul(offset))
            return false;
        offsets[object] = offset;
    }
    auto typeOf = [&](quint64 object) { return uchar(reader.at(offsets[object]) >> 4); };

    // The objects a container refers to: (first reference position, number of references).
    auto references = [&](quint64 object) -> std::optional<std::pair<quint64, quint64>> {
        const uchar type = typeOf(object);
        if (type != array && type != set && type != dictionary)
            return std::pair<quint64, quint64>{0, 0};
        const auto counted = reader.countAt(offsets[object]);
        if (!counted)
            return std::nullopt;
        auto [position, count] = *counted;
        if (type == dictionary) {
            if (count > end)
                return std::nullopt;
            count *= 2;
        }
        if (position > end || count > (end - position) / trailer->referenceSize)
            return std::nullopt;
        return std::pair<quint64, quint64>{position, count};
    };

    // Walks the graph from the top object without recursion: a reference back onto the current
    // path is a cycle; `height` is how deep the containers below a finished object go.
    enum : uchar { unvisited, onPath, finished };
    std::vector<uchar> state(trailer->objectCount, unvisited);
    std::vector<int> height(trailer->objectCount, 0);
    struct Frame {
        quint64 object;
        quint64 next;
        quint64 position;
        quint64 count;
        bool isDictionary;
    };
    std::vector<Frame> path;
    auto enter = [&](quint64 object) {
        const auto refs = references(object);
        if (!refs)
            return false;
        state[object] = onPath;
        path.push_back({object, 0, refs->first, refs->second, typeOf(object) == dictionary});
        return qint64(path.size()) <= qint64(maximumDepth) + 1;
    };
    if (!enter(trailer->topObject))
        return false;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next == frame.count) {
            state[frame.object] = finished;
            const int finishedHeight = height[frame.object];
            path.pop_back();
            if (!path.empty())
                height[path.back().object] =
                    std::max(height[path.back().object], finishedHeight + 1);
            continue;
        }
        const auto child = reader.readUInt(frame.position + frame.next * trailer->referenceSize,
                                           trailer->referenceSize);
        const bool isKey = frame.isDictionary && frame.next < frame.count / 2;
        ++frame.next;
        if (!child || *child >= trailer->objectCount || state[*child] == onPath)
            return false;
        if (isKey && typeOf(*child) != asciiString && typeOf(*child) != utf16String)
            return false;
        if (state[*child] == finished) {
            height[frame.object] = std::max(height[frame.object], height[*child] + 1);
            if (height[frame.object] > maximumDepth)
                return false;
            continue;
        }
        if (!enter(*child))
            return false;
    }
    return height[trailer->topObject] <= maximumDepth;
}

} // namespace plindo
