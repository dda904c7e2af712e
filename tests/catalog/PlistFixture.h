/*
 * Builds libplist trees from Qt values and writes them as XML or binary property lists into
 * fixture trees. toPlist recurses through maps and lists, plistBytes serialises the tree and then
 * frees it, and writeFile creates the parent folders before writing.
 */
#pragma once

// Writes Qt values as property lists for fixture trees, in either of the platform's formats.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <plist/plist.h>

namespace plindo::test {

enum class PlistFormat { xml, binary };

// Chooses a node by the value's type: maps become dictionaries with UTF-8 keys, lists and string
// lists become arrays, and byte arrays become data. Any type not listed here is stored as its
// toString text.
inline plist_t toPlist(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), toPlist(it.value()));
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant& item : value.toList())
            plist_array_append_item(array, toPlist(item));
        return array;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size()));
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    default:
        return plist_new_string(value.toString().toUtf8().constData());
    }
}

inline QByteArray plistBytes(const QVariant& value, PlistFormat format = PlistFormat::xml) {
    plist_t root = toPlist(value);
    char* out = nullptr;
    uint32_t length = 0;
    if (format == PlistFormat::binary)
        plist_to_bin(root, &out, &length);
    else
        plist_to_xml(root, &out, &length);
    // Copied into the QByteArray before the libplist buffer is freed.
    QByteArray bytes(out, static_cast<qsizetype>(length));
    free(out);
    plist_free(root);
    return bytes;
}

// A file that cannot be opened is skipped silently, leaving nothing written.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline void writePlist(const QString& path, const QVariant& value,
                       PlistFormat format = PlistFormat::xml) {
    writeFile(path, plistBytes(value, format));
}

} // namespace plindo::test
