#include "live/WallpaperStoreActivation.h"

#include "platform/BinaryPropertyListCheck.h"

#include <cstdlib>
#include <limits>
#include <memory>
#include <plist/plist.h>

namespace plindo {

namespace {

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// Seconds between 1 January 1970 and 1 January 2001, the epoch of property-list dates.
constexpr qint64 referenceDateOffset = 978307200;

bool isType(plist_t node, plist_type type) {
    return node != nullptr && plist_get_node_type(node) == type;
}

// The member `key` of `node` when `node` is a dictionary, else null.
plist_t dictItem(plist_t node, const char* key) {
    return isType(node, PLIST_DICT) ? plist_dict_get_item(node, key) : nullptr;
}

Plist parseBinary(const QByteArray& bytes) {
    // libplist aborts on some binary lists; such a file counts as unreadable.
    if (!BinaryPropertyListCheck::isReadable(bytes))
        return nullptr;
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    return Plist(root);
}

std::optional<QByteArray> toBinary(plist_t node);

// Parses XML or binary property-list bytes; null when they are not a property list. An XML list
// is passed through the binary form so that the same NUL check covers it.
Plist parse(const QByteArray& bytes) {
    if (bytes.size() < 8 || bytes.size() > std::numeric_limits<int32_t>::max())
        return nullptr;
    if (bytes.startsWith("bplist"))
        return parseBinary(bytes);
    plist_t root = nullptr;
    plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &root);
    Plist xml(root);
    if (!xml)
        return nullptr;
    const std::optional<QByteArray> binary = toBinary(xml.get());
    return binary ? parseBinary(*binary) : nullptr;
}

std::optional<QByteArray> toBinary(plist_t node) {
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &data, &length);
    if (data == nullptr || length == 0)
        return std::nullopt;
    QByteArray out(data, qsizetype(length));
    plist_to_bin_free(data);
    return out;
}

plist_t newDate(const QDateTime& when) {
    const qint64 ms = when.toMSecsSinceEpoch() - referenceDateOffset * 1000;
    qint64 seconds = ms / 1000;
    qint64 micros = (ms % 1000) * 1000;
    if (micros < 0) {
        micros += 1'000'000;
        seconds -= 1;
    }
    return plist_new_date(int32_t(seconds), int32_t(micros));
}

Plist activationEntry(const QByteArray& configuration, const QDateTime& now) {
    plist_t choice = plist_new_dict();
    plist_dict_set_item(choice, "Provider",
                        plist_new_string(WallpaperStoreActivation::aerialsProvider));
    plist_dict_set_item(choice, "Files", plist_new_array());
    plist_dict_set_item(choice, "Configuration",
                        plist_new_data(configuration.constData(), uint64_t(configuration.size())));
    plist_t choices = plist_new_array();
    plist_array_append_item(choices, choice);
    plist_t content = plist_new_dict();
    plist_dict_set_item(content, "Choices", choices);

    plist_t linked = plist_new_dict();
    plist_dict_set_item(linked, "Content", content);
    plist_dict_set_item(linked, "LastSet", newDate(now));
    plist_dict_set_item(linked, "LastUse", newDate(now));

    plist_t entry = plist_new_dict();
    plist_dict_set_item(entry, "Type", plist_new_string("linked"));
    plist_dict_set_item(entry, "Linked", linked);
    return Plist(entry);
}

// Sets every existing key of `dictionary` to a copy of `entry`; no key is added.
void replaceEveryValue(plist_t dictionary, plist_t entry) {
    QList<QByteArray> keys;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, it, &key, &value);
        if (key == nullptr)
            break;
        keys.append(QByteArray(key));
        std::free(key);
    }
    std::free(it);
    for (const QByteArray& key : keys)
        plist_dict_set_item(dictionary, key.constData(), plist_copy(entry));
}

} // namespace

namespace {
std::optional<QByteArray> activate(plist_t root, const QByteArray& config, const QDateTime& now);
} // namespace

std::optional<QByteArray> WallpaperStoreActivation::configuration(const QString& assetID) {
    Plist dictionary(plist_new_dict());
    plist_dict_set_item(dictionary.get(), "assetID",
                        plist_new_string(assetID.toUtf8().constData()));
    return toBinary(dictionary.get());
}

std::optional<QByteArray> WallpaperStoreActivation::activated(const QByteArray& existingStore,
                                                              const QString& assetID,
                                                              const QDateTime& now) {
    const std::optional<QByteArray> config = configuration(assetID);
    if (!config)
        return std::nullopt;

    Plist store = parse(existingStore);
    if (!isType(store.get(), PLIST_DICT))
        store.reset(plist_new_dict());
    std::optional<QByteArray> written = activate(store.get(), *config, now);
    // libplist reads some damaged stores (duplicate keys, odd string objects) that it then cannot
    // write back in a form that reads the same. Such a store counts as unreadable.
    if (written && activeAssetID(*written) == assetID)
        return written;
    Plist empty(plist_new_dict());
    return activate(empty.get(), *config, now);
}

namespace {

std::optional<QByteArray> activate(plist_t root, const QByteArray& config, const QDateTime& now) {

    Plist entry = activationEntry(config, now);
    plist_dict_set_item(root, "SystemDefault", plist_copy(entry.get()));
    plist_dict_set_item(root, "AllSpacesAndDisplays", plist_copy(entry.get()));

    // Child nodes are edited in place: libplist containers own their children, so there is nothing
    // to store back.
    plist_t displays = plist_dict_get_item(root, "Displays");
    if (isType(displays, PLIST_DICT))
        replaceEveryValue(displays, entry.get());

    plist_t spaces = plist_dict_get_item(root, "Spaces");
    if (isType(spaces, PLIST_DICT)) {
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(spaces, &it);
        for (;;) {
            char* key = nullptr;
            plist_t space = nullptr;
            plist_dict_next_item(spaces, it, &key, &space);
            if (key == nullptr)
                break;
            std::free(key);
            if (!isType(space, PLIST_DICT))
                continue;
            if (plist_dict_get_item(space, "Default") != nullptr)
                plist_dict_set_item(space, "Default", plist_copy(entry.get()));
            plist_t spaceDisplays = plist_dict_get_item(space, "Displays");
            if (isType(spaceDisplays, PLIST_DICT))
                replaceEveryValue(spaceDisplays, entry.get());
        }
        std::free(it);
    }
    return toBinary(root);
}

} // namespace

std::optional<QString> WallpaperStoreActivation::activeAssetID(const QByteArray& store) {
    Plist root = parse(store);
    if (!isType(root.get(), PLIST_DICT))
        return std::nullopt;
    plist_t linked = dictItem(dictItem(root.get(), "SystemDefault"), "Linked");
    plist_t choices = dictItem(dictItem(linked, "Content"), "Choices");
    if (!isType(choices, PLIST_ARRAY) || plist_array_get_size(choices) == 0)
        return std::nullopt;
    plist_t choice = plist_array_get_item(choices, 0);
    plist_t provider = dictItem(choice, "Provider");
    plist_t configuration = dictItem(choice, "Configuration");
    if (!isType(provider, PLIST_STRING) || !isType(configuration, PLIST_DATA))
        return std::nullopt;
    char* providerText = nullptr;
    plist_get_string_val(provider, &providerText);
    const bool aerial = providerText != nullptr && qstrcmp(providerText, aerialsProvider) == 0;
    std::free(providerText);
    if (!aerial)
        return std::nullopt;

    char* data = nullptr;
    uint64_t length = 0;
    plist_get_data_val(configuration, &data, &length);
    const QByteArray bytes(data, qsizetype(length));
    std::free(data);
    Plist config = parse(bytes);
    plist_t assetID = dictItem(config.get(), "assetID");
    if (!isType(assetID, PLIST_STRING))
        return std::nullopt;
    char* text = nullptr;
    plist_get_string_val(assetID, &text);
    QString result = QString::fromUtf8(text);
    std::free(text);
    return result;
}

} // namespace plindo
