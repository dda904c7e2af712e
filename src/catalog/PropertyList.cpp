#include "catalog/PropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <vector>

namespace plindo {

namespace {

struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

struct Converter {
    qint64 nodes = 0;

    std::optional<QVariant> convert(plist_t node, int depth) {
        if (depth > PropertyList::maximumDepth || ++nodes > PropertyList::maximumNodes)
            return std::nullopt;
        switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            QVariantMap map;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            if (!it)
                return map;
            std::optional<QVariantMap> result = map;
            for (;;) {
                plist_t value = nullptr;
                plist_dict_next_item(node, it, nullptr, &value);
                if (!value)
                    break;
                plist_t keyNode = plist_dict_item_get_key(value);
                if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) {
                    result.reset();
                    break;
                }
                char* key = nullptr;
                plist_get_key_val(keyNode, &key);
                auto converted = convert(value, depth + 1);
                if (!converted || !key) {
                    free(key);
                    result.reset();
                    break;
                }
                result->insert(QString::fromUtf8(key), std::move(*converted));
                free(key);
            }
            free(it);
            if (!result)
                return std::nullopt;
            return *result;
        }
        case PLIST_ARRAY: {
            QVariantList list;
            const uint32_t count = plist_array_get_size(node);
            list.reserve(static_cast<qsizetype>(std::min<uint32_t>(count, 1u << 16)));
            for (uint32_t i = 0; i < count; ++i) {
                auto converted = convert(plist_array_get_item(node, i), depth + 1);
                if (!converted)
                    return std::nullopt;
                list.append(std::move(*converted));
            }
            return list;
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            if (!text || length > uint64_t(PropertyList::maximumFileSize))
                return std::nullopt;
            return QString::fromUtf8(text, qsizetype(length));
        }
        case PLIST_UINT: {
            // libplist keeps every integer as 64 bits; negative ones come back in two's
            // complement, which the cast restores.
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            return QVariant::fromValue(static_cast<qint64>(value));
        }
        case PLIST_UID: {
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return QVariant::fromValue(static_cast<qint64>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return value;
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return value != 0;
        }
        case PLIST_DATE: {
            int32_t seconds = 0;
            int32_t micros = 0;
            plist_get_date_val(node, &seconds, &micros);
            // Property-list dates count from 2001-01-01 UTC.
            const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
            return epoch.addMSecs(qint64(seconds) * 1000 + micros / 1000);
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            QByteArray result(bytes ? bytes : "", bytes ? static_cast<qsizetype>(length) : 0);
            free(bytes);
            return result;
        }
        default:
            return std::nullopt;
        }
    }
};

bool looksBinary(const QByteArray& data) {
    return data.startsWith("bplist00");
}

// libplist's XML reader nests recursively; refuse documents nested deeper than the cap before
// handing them over, so a hostile file cannot exhaust the stack.
bool xmlNestingWithinCap(const QByteArray& data) {
    // libplist asserts that its strings hold no NUL character: refuse raw NUL bytes and
    // character references to NUL.
    if (data.contains('\0'))
        return false;
    static const QRegularExpression nulReference(QStringLiteral("&#([xX]0*|0+);"));
    if (QString::fromLatin1(data).contains(nulReference))
        return false;
    int depth = 0;
    const char* p = data.constData();
    const char* end = p + data.size();
    for (; p < end; ++p) {
        if (*p != '<')
            continue;
        const char* tag = p + 1;
        const bool closing = tag < end && *tag == '/';
        if (closing)
            ++tag;
        auto is = [&](const char* name, size_t length) {
            return static_cast<size_t>(end - tag) >= length && memcmp(tag, name, length) == 0;
        };
        if (!(is("dict", 4) || is("array", 5)))
            continue;
        const char* close = static_cast<const char*>(memchr(tag, '>', end - tag));
        const bool selfClosing = close && close > tag && close[-1] == '/';
        if (closing)
            --depth;
        else if (!selfClosing && ++depth > PropertyList::maximumDepth)
            return false;
    }
    return true;
}

// libplist's binary reader also descends recursively. Walk the object graph first, without
// recursion: refuse malformed tables, reference cycles and nesting deeper than the cap.
bool binaryNestingWithinCap(const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint64 size = static_cast<quint64>(data.size());
    constexpr quint64 kTrailer = 32;
    if (size < 8 + kTrailer)
        return false;
    auto readUInt = [&](quint64 position, quint64 width) -> std::optional<quint64> {
        if (width == 0 || width > 8 || position > size || width > size - position)
            return std::nullopt;
        quint64 value = 0;
        for (quint64 i = 0; i < width; ++i)
            value = (value << 8) | bytes[position + i];
        return value;
    };
    const quint64 trailer = size - kTrailer;
    const quint64 offsetSize = bytes[trailer + 6];
    const quint64 referenceSize = bytes[trailer + 7];
    const auto objectCount = readUInt(trailer + 8, 8);
    const auto topObject = readUInt(trailer + 16, 8);
    const auto offsetTable = readUInt(trailer + 24, 8);
    if (!objectCount || !topObject || !offsetTable || offsetSize < 1 || offsetSize > 8 ||
        referenceSize < 1 || referenceSize > 8 || *objectCount == 0 || *objectCount > trailer ||
        *topObject >= *objectCount || *offsetTable > trailer ||
        *objectCount > (trailer - *offsetTable) / offsetSize)
        return false;

    // The length of the object at `offset` as its marker gives it (with an extended count when
    // the low nibble is 0xF), and where its payload starts.
    auto countAt = [&](quint64 offset) -> std::optional<std::pair<quint64, quint64>> {
        quint64 count = bytes[offset] & 0x0F;
        quint64 position = offset + 1;
        if (count == 0x0F) {
            if (position >= trailer || (bytes[position] >> 4) != 0x1)
                return std::nullopt;
            const quint64 width = quint64(1) << (bytes[position] & 0x0F);
            const auto extended = readUInt(position + 1, width);
            if (!extended)
                return std::nullopt;
            count = *extended;
            position += 1 + width;
        }
        return std::pair<quint64, quint64>{position, count};
    };
    auto stringWithoutNul = [&](quint64 offset) {
        const auto counted = countAt(offset);
        if (!counted)
            return false;
        const auto [position, count] = *counted;
        const quint64 width = (bytes[offset] >> 4) == 0x6 ? 2 : 1;
        if (position > trailer || count > (trailer - position) / width)
            return false;
        for (quint64 i = 0; i < count; ++i) {
            const quint64 at = position + i * width;
            if (bytes[at] == 0 && (width == 1 || bytes[at + 1] == 0))
                return false;
        }
        return true;
    };
    auto isString = [&](quint64 object) {
        const auto offset = readUInt(*offsetTable + object * offsetSize, offsetSize);
        if (!offset || *offset >= trailer)
            return false;
        const uchar type = bytes[*offset] >> 4;
        return type == 0x5 || type == 0x6;
    };

    // The objects a container refers to: (first reference position, number of references).
    auto references = [&](quint64 object) -> std::optional<std::pair<quint64, quint64>> {
        const auto offset = readUInt(*offsetTable + object * offsetSize, offsetSize);
        if (!offset || *offset >= trailer)
            return std::nullopt;
        const uchar marker = bytes[*offset];
        const uchar type = marker >> 4;
        if (type == 0x5 || type == 0x6) {
            // libplist asserts that its strings hold no NUL character; refuse them here.
            if (!stringWithoutNul(*offset))
                return std::nullopt;
            return std::pair<quint64, quint64>{0, 0};
        }
        if (type != 0xA && type != 0xC && type != 0xD)
            return std::pair<quint64, quint64>{0, 0};
        const auto counted = countAt(*offset);
        if (!counted)
            return std::nullopt;
        auto [position, count] = *counted;
        if (type == 0xD) {
            if (count > trailer)
                return std::nullopt;
            count *= 2;
        }
        if (position > trailer || count > (trailer - position) / referenceSize)
            return std::nullopt;
        return std::pair<quint64, quint64>{position, count};
    };

    enum : uchar { unvisited, onPath, finished };
    std::vector<uchar> state(*objectCount, unvisited);
    std::vector<int> height(*objectCount, 0);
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
        const auto offset = readUInt(*offsetTable + object * offsetSize, offsetSize);
        const bool isDictionary = offset && (bytes[*offset] >> 4) == 0xD;
        path.push_back({object, 0, refs->first, refs->second, isDictionary});
        return static_cast<qint64>(path.size()) <= PropertyList::maximumDepth + 1;
    };
    if (!enter(*topObject))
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
        const auto child = readUInt(frame.position + frame.next * referenceSize, referenceSize);
        const bool isKey = frame.isDictionary && frame.next < frame.count / 2;
        ++frame.next;
        if (!child || *child >= *objectCount || state[*child] == onPath)
            return false;
        if (isKey && !isString(*child))
            return false;
        if (state[*child] == finished) {
            height[frame.object] = std::max(height[frame.object], height[*child] + 1);
            if (height[frame.object] > PropertyList::maximumDepth)
                return false;
            continue;
        }
        if (!enter(*child))
            return false;
    }
    return height[*topObject] <= PropertyList::maximumDepth;
}

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray& data) {
    if (data.isEmpty() || data.size() > maximumFileSize)
        return std::nullopt;
    if (looksBinary(data) ? !binaryNestingWithinCap(data) : !xmlNestingWithinCap(data))
        return std::nullopt;
    plist_t raw = nullptr;
    if (looksBinary(data))
        plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    else
        plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    if (!raw)
        return std::nullopt;
    PlistPtr root(raw);
    Converter converter;
    return converter.convert(root.get(), 0);
}

std::optional<QVariant> PropertyList::readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > maximumFileSize)
        return std::nullopt;
    return parse(file.read(maximumFileSize + 1));
}

} // namespace plindo
