/*
 * Parses XML or binary property lists into QVariant trees of maps, lists, strings, 64-bit
 * integers, doubles, booleans, UTC dates and byte arrays. Input is screened before libplist sees
 * it: first a size cap, then either the binary check or a text scan of XML nesting and NUL
 * references. A recursive Converter then turns the libplist tree into variants, capping depth and
 * total node count. If any single node fails, the whole document is rejected.
 */
#include "catalog/PropertyList.h"

#include "platform/BinaryPropertyListCheck.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace plindo {

namespace {

// Deleter for PlistPtr, so the libplist tree is freed on every return path of parse.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

struct Converter {
    // Counts every node visited across the whole recursion, so a wide but shallow document still
    // reaches maximumNodes.
    qint64 nodes = 0;

    std::optional<QVariant> convert(plist_t node, int depth) {
        // A rejected node makes every caller up the recursion return none as well.
        if (depth > PropertyList::maximumDepth || ++nodes > PropertyList::maximumNodes)
            return std::nullopt;
        switch (plist_get_node_type(node)) {
        case PLIST_DICT: {
            QVariantMap map;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            // Without an iterator the dictionary is taken as empty rather than as an error.
            if (!it)
                return map;
            std::optional<QVariantMap> result = map;
            for (;;) {
                plist_t value = nullptr;
                plist_dict_next_item(node, it, nullptr, &value);
                if (!value)
                    break;
                plist_t keyNode = plist_dict_item_get_key(value);
                // An item without a proper key node ends the loop and rejects the dictionary, so
                // nothing partial is returned.
                if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) {
                    result.reset();
                    break;
                }
                char* key = nullptr;
                plist_get_key_val(keyNode, &key);
                auto converted = convert(value, depth + 1);
                // The key is freed on both paths, and a null key rejects the document even when
                // its value converted.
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
            // Reserves at most 65,536 slots, so a large declared count allocates nothing before
            // its items are actually converted.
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
            // The length is passed explicitly, so the text is read up to that length rather than
            // up to the first NUL.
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
            // Microseconds are truncated to whole milliseconds: 1 s and 1,999 µs give 1,001 ms
            // after the epoch.
            return epoch.addMSecs(qint64(seconds) * 1000 + micros / 1000);
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            // A null buffer yields an empty QByteArray instead of a read from null.
            QByteArray result(bytes ? bytes : "", bytes ? static_cast<qsizetype>(length) : 0);
            free(bytes);
            return result;
        }
        default:
            // Any other node type fails the whole conversion.
            return std::nullopt;
        }
    }
};

bool looksBinary(const QByteArray& data) {
    // Binary property lists start with this eight-byte header; anything else is treated as XML.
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
    // Each opening dict or array tag that is not self-closing adds one, and each closing tag takes
    // one away. For example, "<dict><array/></dict>" only ever reaches depth 1.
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
        // A tag counts as self-closing when the character before its '>' is '/', as in "<dict/>".
        const bool selfClosing = close && close > tag && close[-1] == '/';
        if (closing)
            --depth;
        else if (!selfClosing && ++depth > PropertyList::maximumDepth)
            return false;
    }
    return true;
}

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray& data) {
    if (data.isEmpty() || data.size() > maximumFileSize)
        return std::nullopt;
    // These checks run before libplist parses anything, so rejected input never reaches its
    // parsers.
    if (looksBinary(data) ? !BinaryPropertyListCheck::isReadable(data, maximumDepth)
                          : !xmlNestingWithinCap(data))
        return std::nullopt;
    plist_t raw = nullptr;
    if (looksBinary(data))
        plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    else
        plist_from_xml(data.constData(), static_cast<uint32_t>(data.size()), &raw);
    // libplist leaves raw null when it cannot parse the bytes.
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
    // Reads one byte past the cap, so a file that grew after the size check fails parse's size
    // test instead of being cut short.
    return parse(file.read(maximumFileSize + 1));
}

} // namespace plindo
