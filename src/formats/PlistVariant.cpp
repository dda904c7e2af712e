/*
 * Translates between libplist trees and Qt values in both directions, and serialises trees to
 * binary or XML. Reading walks the tree recursively through Converter, which counts every visited
 * node against PropertyList::maximumNodes and checks each depth against
 * PropertyList::maximumDepth, so one Converter must serve one whole tree. Writing builds a new
 * tree with newNode, holding each partly built container in a PlistHandle so that an early failure
 * frees it. readBinary screens the bytes with BinaryPropertyListCheck before libplist sees them,
 * and written copies libplist's output into a QByteArray before handing the buffer back to the
 * matching release call.
 */
#include "formats/PlistVariant.h"

#include "formats/BinaryPropertyListCheck.h"
#include "formats/PropertyList.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>
#include <algorithm>
#include <cstdlib>
#include <limits>

namespace plindo {

namespace {

// Property-list dates count from 2001-01-01 UTC.
const QDateTime& referenceDate() {
    // A function-local static built on first use; both date directions measure offsets from this
    // one instant, so a date read and written again lands on the same value.
    static const QDateTime epoch(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch;
}

struct Converter {
    // Running count over the whole recursion, not per level, and never reset, so the node that
    // goes past the cap fails wherever it sits in the tree.
    qint64 nodes = 0;

    std::optional<QVariant> convert(plist_t node, int depth) {
        // The root is depth 0. Because of short-circuiting, a node that is too deep fails before
        // it is counted.
        if (depth > PropertyList::maximumDepth || ++nodes > PropertyList::maximumNodes)
            return std::nullopt;
        switch (plist_get_node_type(node)) {
        case PLIST_DICT:
            return dictionary(node, depth);
        case PLIST_ARRAY: {
            QVariantList list;
            const uint32_t count = plist_array_get_size(node);
            // Reserves at most 65,536 slots, so a count claimed by the tree cannot by itself force
            // a huge allocation; longer arrays still grow as items are appended.
            list.reserve(static_cast<qsizetype>(std::min<uint32_t>(count, 1u << 16)));
            for (uint32_t i = 0; i < count; ++i) {
                auto converted = convert(plist_array_get_item(node, i), depth + 1);
                // One failed child fails the array and, through the recursion, the whole tree;
                // there is never a partial result.
                if (!converted)
                    return std::nullopt;
                list.append(std::move(*converted));
            }
            return list;
        }
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            // A null pointer or a length beyond the file-size cap rejects the node. The explicit
            // length makes fromUtf8 take bytes by count rather than stopping at a terminator.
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
        // UIDs come out as plain qint64, the same as integers, so fromVariant writes them back as
        // integers.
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
            // Seconds become milliseconds and the microseconds are truncated to milliseconds. For
            // example, 10 seconds and 2,500 microseconds give 10,002 ms after the reference date.
            return referenceDate().addMSecs(qint64(seconds) * 1000 + micros / 1000);
        }
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            // A null data pointer gives an empty byte array rather than failure, unlike the string
            // case.
            return bytes ? QByteArray(bytes, static_cast<qsizetype>(length)) : QByteArray();
        }
        // Key nodes and any other node type land here and fail the conversion.
        default:
            return std::nullopt;
        }
    }

    // Walks the dictionary with libplist's iterator, fetching only the values and reading each key
    // back from the value's key node. A key node that is not a key, null key text or a failed
    // child ends the walk, frees the iterator and fails the whole map. If the iterator cannot be
    // created, the result is an empty map. A repeated key keeps the later value, because
    // QVariantMap::insert replaces.
    std::optional<QVariant> dictionary(plist_t node, int depth) {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it)
            return map;
        bool ok = true;
        for (;;) {
            plist_t value = nullptr;
            plist_dict_next_item(node, it, nullptr, &value);
            // A null value marks the end of the iteration.
            if (!value)
                break;
            plist_t keyNode = plist_dict_item_get_key(value);
            if (!keyNode || plist_get_node_type(keyNode) != PLIST_KEY) {
                ok = false;
                break;
            }
            char* key = nullptr;
            plist_get_key_val(keyNode, &key);
            auto converted = convert(value, depth + 1);
            if (converted && key)
                map.insert(QString::fromUtf8(key), std::move(*converted));
            else
                ok = false;
            // The key text belongs to the caller and is freed on every path, including failure,
            // before the loop may break.
            std::free(key);
            if (!ok)
                break;
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return map;
    }
};

// Splits the milliseconds since the reference date into whole seconds and a non-negative
// microsecond part. For a date 1.5 s before the reference, ms is -1500, which gives seconds -1 and
// micros -500,000; the adjustment below turns that into seconds -2 and micros 500,000.
plist_t newDate(const QDateTime& when) {
    const qint64 ms = referenceDate().msecsTo(when);
    qint64 seconds = ms / 1000;
    qint64 micros = (ms % 1000) * 1000;
    if (micros < 0) {
        micros += 1'000'000;
        seconds -= 1;
    }
    return plist_new_date(int32_t(seconds), int32_t(micros));
}

// Builds a new libplist node for `value` recursively, giving null once nesting passes the depth
// cap. Only depth is capped here, not the node count. Each child is handed to its container, which
// then owns it, and a container leaves its PlistHandle only when it is complete, so a failure
// frees everything built so far.
plist_t newNode(const QVariant& value, int depth) {
    if (depth > PropertyList::maximumDepth)
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        PlistHandle dict(plist_new_dict());
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            plist_t item = newNode(it.value(), depth + 1);
            if (!item)
                return nullptr;
            // QVariantMap iterates in ascending key order, which is the order in which the entries
            // are added to the dictionary.
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), item);
        }
        return dict.release();
    }
    case QMetaType::QVariantList:
    // A QStringList converts through toList to a list of string variants and is written as an
    // array.
    case QMetaType::QStringList: {
        PlistHandle array(plist_new_array());
        const QVariantList list = value.toList();
        for (const QVariant& element : list) {
            plist_t item = newNode(element, depth + 1);
            if (!item)
                return nullptr;
            plist_array_append_item(array.get(), item);
        }
        return array.release();
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Signed values are stored as their two's-complement bits; the reader's cast back to
        // qint64 restores them, so -1 round-trips.
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime:
        return newDate(value.toDateTime());
    default:
        // Strings, and every type not listed above, are written as their toString text in UTF-8.
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

// What one of libplist's writers made of `node`, copied out and freed by its own release call;
// nothing when it wrote nothing.
template <typename Write, typename Release>
std::optional<QByteArray> written(plist_t node, Write write, Release release) {
    char* bytes = nullptr;
    uint32_t length = 0;
    write(node, &bytes, &length);
    if (!bytes)
        return std::nullopt;
    std::optional<QByteArray> result;
    // A zero-length output still has its buffer released, but it yields nothing.
    if (length > 0)
        result.emplace(bytes, qsizetype(length));
    release(bytes);
    return result;
}

} // namespace

std::optional<QVariant> PlistVariant::toVariant(plist_t node) {
    // A fresh Converter for each call starts the node count at zero for each tree.
    Converter converter;
    return converter.convert(node, 0);
}

PlistHandle PlistVariant::fromVariant(const QVariant& value) {
    return PlistHandle(newNode(value, 0));
}

PlistHandle PlistVariant::readBinary(const QByteArray& data, int maximumDepth) {
    // Sizes beyond int32 are refused before the narrowing cast to uint32 below. The structural
    // check runs with the caller's depth limit before libplist parses anything.
    if (data.size() > std::numeric_limits<int32_t>::max() ||
        !BinaryPropertyListCheck::isReadable(data, maximumDepth))
        return nullptr;
    plist_t root = nullptr;
    plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &root);
    // If libplist reads nothing, root stays null and the handle is empty.
    return PlistHandle(root);
}

std::optional<QByteArray> PlistVariant::binary(plist_t node) {
    return written(node, plist_to_bin, plist_to_bin_free);
}

std::optional<QByteArray> PlistVariant::xml(plist_t node) {
    return written(node, plist_to_xml, plist_to_xml_free);
}

} // namespace plindo
