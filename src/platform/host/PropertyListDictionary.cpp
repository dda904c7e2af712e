/*
 * Wraps one libplist dictionary tree as a value type that is read from and written to binary
 * property lists. fromData accepts bytes only after a structural check, a parse whose root is a
 * dictionary, a pass that makes all keys and strings valid UTF-8, and a round trip through
 * toBinary that yields a dictionary with as many keys. The typed getters return nothing when the
 * key is absent or holds another type, and value converts any subtree to QVariant. Copies
 * deep-copy the tree, and each Node frees the tree it holds.
 */
#include "platform/host/PropertyListDictionary.h"

#include "platform/BinaryPropertyListCheck.h"

#include <QDateTime>
#include <cstdlib>
#include <limits>
#include <plist/plist.h>

namespace plindo::host {

// Holds one plist tree and frees it when destroyed; copying is deleted so the tree has exactly one
// owner and is freed once.
struct PropertyListDictionary::Node {
    explicit Node(plist_t p) : plist(p) {}
    ~Node() { plist_free(plist); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    plist_t plist;
};

namespace {

QString stringOf(plist_t node) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
}

// Takes the key string the dictionary iterator allocated, converts it and frees it, so callers
// must not free it again.
QString keyOf(char* key) {
    QString result = QString::fromUtf8(key);
    std::free(key);
    return result;
}

// Scalars become QVariant values, arrays QVariantList and dictionaries QVariantMap; an unhandled
// node type, or a subtree nested deeper than 64 levels, becomes an invalid QVariant rather than an
// error.
QVariant variantOf(plist_t node, int depth) {
    // Property lists nest; a hostile file must not exhaust the stack when shown.
    if (depth > 64)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_STRING:
        return stringOf(node);
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant::fromValue<qulonglong>(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // Property-list dates count from 2001-01-01.
        return QDateTime::fromSecsSinceEpoch(978307200LL + sec, Qt::UTC).addMSecs(usec / 1000);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return QByteArray(bytes, static_cast<qsizetype>(length));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            list << variantOf(plist_array_get_item(node, i), depth + 1);
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            map.insert(keyOf(key), variantOf(value, depth + 1));
        }
        // The iterator from plist_dict_new_iter is released here with free once the loop has seen
        // the null key that ends it.
        std::free(it);
        return map;
    }
    default:
        return {};
    }
}

// Makes every key and string valid UTF-8, as the rest of the program sees them. libplist keeps the
// bytes it read, and writes text that is not UTF-8 in a form it cannot read back: without this, one
// stray byte in a foreign value would make the next rewrite of the store unreadable.
void normalizeText(plist_t node, int depth) {
    // This limit is deeper than variantOf's 64, so text is repaired in subtrees that value() will
    // not show; anything below 512 levels is left as read.
    if (depth > 512)
        return;
    // Decoding as UTF-8 turns each invalid sequence into a replacement character, and re-encoding
    // gives valid bytes; valid input comes back byte for byte, so comparing with the raw bytes
    // tells whether a rewrite is needed.
    auto fixed = [](const QByteArray& raw) { return QString::fromUtf8(raw).toUtf8(); };
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        const QByteArray raw(text, static_cast<qsizetype>(length));
        const QByteArray valid = fixed(raw);
        // The string is replaced only when it changed, so valid text keeps its node untouched.
        if (valid != raw)
            plist_set_string_val(node, valid.constData());
        break;
    }
    case PLIST_ARRAY: {
        const uint32_t size = plist_array_get_size(node);
        for (uint32_t i = 0; i < size; ++i)
            normalizeText(plist_array_get_item(node, i), depth + 1);
        break;
    }
    case PLIST_DICT: {
        // All keys are gathered before any is renamed, because renaming removes and inserts
        // entries and the iterator must not walk a dictionary that is changing.
        QList<QByteArray> keys;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            keys << QByteArray(key);
            std::free(key);
        }
        std::free(it);
        for (const QByteArray& key : keys) {
            plist_t value = plist_dict_get_item(node, key.constData());
            const QByteArray valid = fixed(key);
            if (valid != key) {
                // The value is copied first because removing the old key frees the value stored
                // under it; the copy is then stored under the repaired key.
                value = plist_copy(value);
                plist_dict_remove_item(node, key.constData());
                plist_dict_set_item(node, valid.constData(), value);
            }
            // Recursion follows the node now in the dictionary, which is the copy when the key was
            // repaired.
            normalizeText(value, depth + 1);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

PropertyListDictionary::PropertyListDictionary()
    : node_(std::make_unique<Node>(plist_new_dict())) {}
PropertyListDictionary::PropertyListDictionary(std::unique_ptr<Node> node)
    : node_(std::move(node)) {}
PropertyListDictionary::~PropertyListDictionary() = default;
// A deep copy, so changing one dictionary never affects the other.
PropertyListDictionary::PropertyListDictionary(const PropertyListDictionary& other)
    : node_(std::make_unique<Node>(plist_copy(other.node_->plist))) {}
PropertyListDictionary& PropertyListDictionary::operator=(const PropertyListDictionary& other) {
    if (this != &other)
        node_ = std::make_unique<Node>(plist_copy(other.node_->plist));
    return *this;
}
// Starts with a fresh empty tree and swaps, so the moved-from object still owns a valid empty
// dictionary and every member keeps a non-null node_.
PropertyListDictionary::PropertyListDictionary(PropertyListDictionary&& other) noexcept
    : node_(std::make_unique<Node>(plist_new_dict())) {
    std::swap(node_, other.node_);
}
// Swapping hands this object's old tree to the moved-from one, which frees it when it is
// destroyed.
PropertyListDictionary& PropertyListDictionary::operator=(PropertyListDictionary&& other) noexcept {
    std::swap(node_, other.node_);
    return *this;
}

std::optional<PropertyListDictionary> PropertyListDictionary::fromData(const QByteArray& data) {
    // plist_from_bin takes a 32-bit length, so larger data is refused before the cast; the
    // structural check runs before libplist parses anything.
    if (data.size() > std::numeric_limits<int32_t>::max() ||
        !BinaryPropertyListCheck::isReadable(data))
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &root);
    if (!root)
        return std::nullopt;
    if (plist_get_node_type(root) != PLIST_DICT) {
        // A property list whose root is an array or scalar is freed and refused.
        plist_free(root);
        return std::nullopt;
    }
    // Text is repaired before the round trip, so the check below serializes exactly what later
    // writes will produce.
    normalizeText(root, 0);
    PropertyListDictionary result(std::make_unique<Node>(root));
    // libplist cannot write every tree it reads (duplicate keys, odd string objects) in a form it
    // reads back. Such a file counts as unreadable now rather than after the next rewrite has lost
    // every key in it.
    const QByteArray rewritten = result.toBinary();
    plist_t check = nullptr;
    if (BinaryPropertyListCheck::isReadable(rewritten))
        plist_from_bin(rewritten.constData(), static_cast<uint32_t>(rewritten.size()), &check);
    // Equal key counts show that no entry was lost by the rewrite; a root that parses to fewer
    // keys, or not at all, refuses the whole file.
    const bool readable = check && plist_get_node_type(check) == PLIST_DICT &&
                          plist_dict_get_size(check) == plist_dict_get_size(root);
    plist_free(check);
    if (!readable)
        return std::nullopt;
    return result;
}

// The buffer libplist allocates is copied into the QByteArray and then released through
// plist_to_bin_free.
QByteArray PropertyListDictionary::toBinary() const {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node_->plist, &bytes, &length);
    QByteArray result(bytes, static_cast<qsizetype>(length));
    plist_to_bin_free(bytes);
    return result;
}

QStringList PropertyListDictionary::keys() const {
    QStringList result;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node_->plist, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node_->plist, it, &key, &value);
        if (!key)
            break;
        result << keyOf(key);
    }
    std::free(it);
    return result;
}

// Keys are matched by their UTF-8 bytes, the form normalizeText gives every key read from data.
bool PropertyListDictionary::contains(const QString& key) const {
    return plist_dict_get_item(node_->plist, key.toUtf8().constData()) != nullptr;
}

std::optional<QString> PropertyListDictionary::string(const QString& key) const {
    plist_t item = plist_dict_get_item(node_->plist, key.toUtf8().constData());
    if (!item || plist_get_node_type(item) != PLIST_STRING)
        return std::nullopt;
    return stringOf(item);
}

std::optional<bool> PropertyListDictionary::boolean(const QString& key) const {
    plist_t item = plist_dict_get_item(node_->plist, key.toUtf8().constData());
    if (!item || plist_get_node_type(item) != PLIST_BOOLEAN)
        return std::nullopt;
    uint8_t value = 0;
    plist_get_bool_val(item, &value);
    return value != 0;
}

// All or nothing: an empty dictionary gives an empty map, but one value that is not a string makes
// the result empty rather than a partial map.
std::optional<StringDictionary> PropertyListDictionary::dictionary(const QString& key) const {
    plist_t item = plist_dict_get_item(node_->plist, key.toUtf8().constData());
    if (!item || plist_get_node_type(item) != PLIST_DICT)
        return std::nullopt;
    StringDictionary result;
    bool allStrings = true;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(item, &it);
    for (;;) {
        char* entryKey = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(item, it, &entryKey, &value);
        if (!entryKey)
            break;
        const QString name = keyOf(entryKey);
        if (plist_get_node_type(value) == PLIST_STRING)
            result.insert(name, stringOf(value));
        else
            allStrings = false;
    }
    std::free(it);
    if (!allStrings)
        return std::nullopt;
    return result;
}

QVariant PropertyListDictionary::value(const QString& key) const {
    plist_t item = plist_dict_get_item(node_->plist, key.toUtf8().constData());
    return item ? variantOf(item, 0) : QVariant();
}

void PropertyListDictionary::setString(const QString& key, const QString& value) {
    // plist_dict_set_item replaces any existing entry under the key, whatever its type.
    plist_dict_set_item(node_->plist, key.toUtf8().constData(),
                        plist_new_string(value.toUtf8().constData()));
}

void PropertyListDictionary::setBool(const QString& key, bool value) {
    plist_dict_set_item(node_->plist, key.toUtf8().constData(), plist_new_bool(value ? 1 : 0));
}

// The new dictionary is built completely before it is stored, and the outer dictionary then takes
// ownership of it.
void PropertyListDictionary::setDictionary(const QString& key, const StringDictionary& value) {
    plist_t dict = plist_new_dict();
    for (auto it = value.begin(); it != value.end(); ++it)
        plist_dict_set_item(dict, it.key().toUtf8().constData(),
                            plist_new_string(it.value().toUtf8().constData()));
    plist_dict_set_item(node_->plist, key.toUtf8().constData(), dict);
}

void PropertyListDictionary::remove(const QString& key) {
    // Removing a key that is absent does nothing.
    if (contains(key))
        plist_dict_remove_item(node_->plist, key.toUtf8().constData());
}

} // namespace plindo::host
