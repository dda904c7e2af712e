/*
 * Keeps a defaults-store dictionary as a libplist tree, so that values of every type survive a
 * read and a write unchanged, with typed accessors for strings, booleans and string-to-string
 * dictionaries. The tree sits in a Node behind node_. Every constructor and both assignments leave
 * node_ set, so the methods dereference it without checks. fromData reads binary bytes, refuses a
 * root that is not a dictionary, rewrites all text to valid UTF-8 and then proves the result
 * survives its own binary round trip. The setters replace entries in place, and toBinary
 * serialises the current tree.
 */
#include "formats/PropertyListDictionary.h"

#include "formats/BinaryPropertyListCheck.h"
#include "formats/PlistVariant.h"

#include <QDateTime>
#include <cstdlib>

namespace plindo {

// Wraps the handle so that the header can forward-declare the tree's owner without including
// libplist.
struct PropertyListDictionary::Node {
    explicit Node(plist_t p) : handle(p) {}
    plist_t get() const { return handle.get(); }
    PlistHandle handle;
};

namespace {

QString stringOf(plist_t node) {
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
}

// Takes ownership of a key string that libplist allocated, and frees it after copying.
QString keyOf(char* key) {
    QString result = QString::fromUtf8(key);
    std::free(key);
    return result;
}

// Makes every key and string valid UTF-8, as the rest of the program sees them. libplist keeps the
// bytes it read, and writes text that is not UTF-8 in a form it cannot read back: without this, one
// stray byte in a foreign value would make the next rewrite of the store unreadable.
void normalizeText(plist_t node, int depth) {
    // Past depth 512 the subtree is left as it was read. This bounds the recursion here, since
    // fromData reads with unlimited depth.
    if (depth > 512)
        return;
    // Decoding replaces bad bytes, so the re-encoded bytes are UTF-8; the comparisons below
    // rewrite only text that changed.
    auto fixed = [](const QByteArray& raw) { return QString::fromUtf8(raw).toUtf8(); };
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        const QByteArray raw(text, static_cast<qsizetype>(length));
        const QByteArray valid = fixed(raw);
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
        // Keys are collected first and changed afterwards, because removing and re-adding entries
        // during the walk would disturb the iterator.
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
                // The value is copied before the entry is removed, because removal frees the old
                // value; the copy then goes in under the repaired key.
                value = plist_copy(value);
                plist_dict_remove_item(node, key.constData());
                plist_dict_set_item(node, valid.constData(), value);
            }
            // Recursion continues into the value whether or not its key was repaired.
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
PropertyListDictionary::PropertyListDictionary(const PropertyListDictionary& other)
    : node_(std::make_unique<Node>(plist_copy(other.node_->get()))) {}
PropertyListDictionary& PropertyListDictionary::operator=(const PropertyListDictionary& other) {
    if (this != &other)
        node_ = std::make_unique<Node>(plist_copy(other.node_->get()));
    return *this;
}
// Moving leaves the source holding a new empty dictionary, so neither object ends up without a
// tree.
PropertyListDictionary::PropertyListDictionary(PropertyListDictionary&& other) noexcept
    : node_(std::make_unique<Node>(plist_new_dict())) {
    std::swap(node_, other.node_);
}
PropertyListDictionary& PropertyListDictionary::operator=(PropertyListDictionary&& other) noexcept {
    // Swapping hands this object's old tree to the source, which frees it when it is destroyed.
    std::swap(node_, other.node_);
    return *this;
}

std::optional<PropertyListDictionary> PropertyListDictionary::fromData(const QByteArray& data) {
    // Depth is unlimited here; normalizeText caps its own recursion.
    PlistHandle root = PlistVariant::readBinary(data, BinaryPropertyListCheck::unlimitedDepth);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return std::nullopt;
    normalizeText(root.get(), 0);
    // The entry count after normalisation, compared with the count after the round trip below.
    const uint32_t size = plist_dict_get_size(root.get());
    PropertyListDictionary result(std::make_unique<Node>(root.release()));
    // libplist cannot write every tree it reads (duplicate keys, odd string objects) in a form it
    // reads back. Such a file counts as unreadable now rather than after the next rewrite has lost
    // every key in it.
    const PlistHandle check =
        PlistVariant::readBinary(result.toBinary(), BinaryPropertyListCheck::unlimitedDepth);
    // A tree whose rewrite reads back as something other than a dictionary, or with a different
    // number of entries, is refused before the caller can store it.
    const bool readable = check && plist_get_node_type(check.get()) == PLIST_DICT &&
                          plist_dict_get_size(check.get()) == size;
    if (!readable)
        return std::nullopt;
    return result;
}

QByteArray PropertyListDictionary::toBinary() const {
    // A tree that libplist cannot write gives empty bytes.
    return PlistVariant::binary(node_->get()).value_or(QByteArray());
}

QStringList PropertyListDictionary::keys() const {
    QStringList result;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node_->get(), &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node_->get(), it, &key, &value);
        if (!key)
            break;
        result << keyOf(key);
    }
    std::free(it);
    return result;
}

bool PropertyListDictionary::contains(const QString& key) const {
    // Keys are looked up by their UTF-8 bytes, the same form in which normalizeText and the
    // setters store them.
    return plist_dict_get_item(node_->get(), key.toUtf8().constData()) != nullptr;
}

std::optional<QString> PropertyListDictionary::string(const QString& key) const {
    plist_t item = plist_dict_get_item(node_->get(), key.toUtf8().constData());
    if (!item || plist_get_node_type(item) != PLIST_STRING)
        return std::nullopt;
    return stringOf(item);
}

std::optional<bool> PropertyListDictionary::boolean(const QString& key) const {
    plist_t item = plist_dict_get_item(node_->get(), key.toUtf8().constData());
    if (!item || plist_get_node_type(item) != PLIST_BOOLEAN)
        return std::nullopt;
    uint8_t value = 0;
    plist_get_bool_val(item, &value);
    return value != 0;
}

std::optional<QMap<QString, QString>> PropertyListDictionary::dictionary(const QString& key) const {
    plist_t item = plist_dict_get_item(node_->get(), key.toUtf8().constData());
    if (!item || plist_get_node_type(item) != PLIST_DICT)
        return std::nullopt;
    QMap<QString, QString> result;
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
        // Any value that is not a string makes the whole result nothing; the walk still runs to
        // the end, so every key is freed.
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
    plist_t item = plist_dict_get_item(node_->get(), key.toUtf8().constData());
    // A value that is too deep, too large or of a type that cannot be converted gives an invalid
    // QVariant, the same as a missing key.
    return item ? PlistVariant::toVariant(item).value_or(QVariant()) : QVariant();
}

void PropertyListDictionary::setString(const QString& key, const QString& value) {
    // Replaces any existing value under the key, whatever its type.
    plist_dict_set_item(node_->get(), key.toUtf8().constData(),
                        plist_new_string(value.toUtf8().constData()));
}

void PropertyListDictionary::setBool(const QString& key, bool value) {
    plist_dict_set_item(node_->get(), key.toUtf8().constData(), plist_new_bool(value ? 1 : 0));
}

void PropertyListDictionary::setDictionary(const QString& key,
                                           const QMap<QString, QString>& value) {
    // The inner dictionary is handed to the store, which then owns it.
    plist_t dict = plist_new_dict();
    for (auto it = value.begin(); it != value.end(); ++it)
        plist_dict_set_item(dict, it.key().toUtf8().constData(),
                            plist_new_string(it.value().toUtf8().constData()));
    plist_dict_set_item(node_->get(), key.toUtf8().constData(), dict);
}

void PropertyListDictionary::remove(const QString& key) {
    // Checked first, so removing a missing key does nothing.
    if (contains(key))
        plist_dict_remove_item(node_->get(), key.toUtf8().constData());
}

} // namespace plindo
