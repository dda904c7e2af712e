/*
 * Tests the rewrite of the wallpaper store property list, reading every result back through
 * libplist rather than trusting the writer. activated() takes the existing store bytes, an asset
 * ID and a time. The tests expect binary output in which SystemDefault and AllSpacesAndDisplays
 * always hold the activation entry. An existing Displays dictionary has each of its keys replaced,
 * and Spaces entries get Default only where it existed and every display of their own. Unreadable
 * input, or input that is not a dictionary, yields a store with just the two top-level keys.
 * activeAssetID() must read the asset back from binary or XML stores and give nothing for garbage
 * or empty input.
 */
#include "live/WallpaperStoreActivation.h"

#include <QStringList>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <plist/plist.h>

namespace plindo {
namespace {

// Lets std::unique_ptr own a libplist node, so each tree built or parsed here is freed with
// plist_free when its handle goes out of scope.
struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using Plist = std::unique_ptr<void, PlistDeleter>;

// A fixed time, so the dates written into the store can be compared exactly.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const QString assetID = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// The root starts null, so a parse that produces nothing yields an empty handle, which the tests
// check with ASSERT_TRUE.
Plist parse(const QByteArray& bytes) {
    plist_t root = nullptr;
    plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    return Plist(root);
}

// Serialises a node to binary, copies the bytes into a QByteArray and releases the library's
// buffer.
QByteArray binary(plist_t node) {
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &data, &length);
    QByteArray out(data, length);
    plist_to_bin_free(data);
    return out;
}

// Walks the dictionary until the iterator yields a null key, freeing each key and then the
// iterator. The list is sorted so comparisons don't depend on the order libplist returns.
QStringList keys(plist_t dictionary) {
    QStringList out;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(dictionary, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dictionary, it, &key, &value);
        if (!key)
            break;
        out << QString::fromUtf8(key);
        std::free(key);
    }
    std::free(it);
    out.sort();
    return out;
}

// A missing or non-string node gives a placeholder text instead of failing, so a wrong type shows
// up as a mismatch in the assertion message.
QString string(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return QStringLiteral("<not a string>");
    char* text = nullptr;
    plist_get_string_val(node, &text);
    QString out = QString::fromUtf8(text);
    std::free(text);
    return out;
}

// Checks that `entry` is the activation entry for `assetID`, reading everything back through
// libplist, including the nested "Configuration" property list.
void expectActivationEntry(plist_t entry) {
    ASSERT_TRUE(entry);
    ASSERT_EQ(plist_get_node_type(entry), PLIST_DICT);
    // The expected key set must match exactly, so any extra key in the entry fails the test.
    EXPECT_EQ(keys(entry), (QStringList{"Linked", "Type"}));
    EXPECT_EQ(string(plist_dict_get_item(entry, "Type")), "linked");
    plist_t linked = plist_dict_get_item(entry, "Linked");
    EXPECT_EQ(keys(linked), (QStringList{"Content", "LastSet", "LastUse"}));
    for (const char* key : {"LastSet", "LastUse"}) {
        plist_t date = plist_dict_get_item(linked, key);
        ASSERT_EQ(plist_get_node_type(date), PLIST_DATE);
        int32_t sec = 0, usec = 0;
        plist_get_date_val(date, &sec, &usec);
        // Each stored date plus 978307200 seconds must equal the fixed Unix time, meaning the
        // stored seconds count from a later epoch; microseconds are not checked.
        EXPECT_EQ(qint64(sec) + 978307200, now.toSecsSinceEpoch()) << key;
    }
    plist_t content = plist_dict_get_item(linked, "Content");
    EXPECT_EQ(keys(content), (QStringList{"Choices"}));
    plist_t choices = plist_dict_get_item(content, "Choices");
    ASSERT_EQ(plist_array_get_size(choices), 1u);
    plist_t choice = plist_array_get_item(choices, 0);
    EXPECT_EQ(keys(choice), (QStringList{"Configuration", "Files", "Provider"}));
    EXPECT_EQ(string(plist_dict_get_item(choice, "Provider")),
              "com.apple.wallpaper.choice.aerials");
    plist_t files = plist_dict_get_item(choice, "Files");
    ASSERT_EQ(plist_get_node_type(files), PLIST_ARRAY);
    // Files must be present as an array and be empty.
    EXPECT_EQ(plist_array_get_size(files), 0u);
    plist_t configuration = plist_dict_get_item(choice, "Configuration");
    ASSERT_EQ(plist_get_node_type(configuration), PLIST_DATA);
    char* data = nullptr;
    uint64_t length = 0;
    plist_get_data_val(configuration, &data, &length);
    const QByteArray bytes(data, qsizetype(length));
    std::free(data);
    // The Configuration data is itself a binary property list, parsed here on its own and holding
    // only assetID.
    EXPECT_TRUE(bytes.startsWith("bplist00"));
    Plist config = parse(bytes);
    ASSERT_TRUE(config);
    EXPECT_EQ(keys(config.get()), (QStringList{"assetID"}));
    EXPECT_EQ(string(plist_dict_get_item(config.get(), "assetID")), assetID);
}

// Uses EXPECT rather than ASSERT because the helper returns a value, and returns the parsed result
// for the caller to inspect.
Plist activate(const QByteArray& existing) {
    const std::optional<QByteArray> written =
        WallpaperStoreActivation::activated(existing, assetID, now);
    EXPECT_TRUE(written);
    EXPECT_TRUE(written->startsWith("bplist00"));
    return parse(*written);
}

// The three inputs are no bytes, plain text, and a valid binary plist whose root is an array. Each
// must be treated as having no store.
TEST(WallpaperStoreActivation, emptyOrUnreadableStoreGetsExactlyTheTwoTopLevelKeys) {
    Plist array(plist_new_array());
    for (const QByteArray& existing :
         {QByteArray(), QByteArray("not a property list at all"), binary(array.get())}) {
        Plist store = activate(existing);
        ASSERT_TRUE(store);
        EXPECT_EQ(keys(store.get()), (QStringList{"AllSpacesAndDisplays", "SystemDefault"}));
        expectActivationEntry(plist_dict_get_item(store.get(), "SystemDefault"));
        expectActivationEntry(plist_dict_get_item(store.get(), "AllSpacesAndDisplays"));
    }
}

TEST(WallpaperStoreActivation, existingDisplayKeysAreReplacedAndNoneAdded) {
    Plist store(plist_new_dict());
    plist_t displays = plist_new_dict();
    plist_dict_set_item(displays, "Main", plist_new_string("old"));
    // A display's old value is replaced whatever its type, here a boolean.
    plist_dict_set_item(displays, "37D8832A-2D66-02CA-B9F7-8F30A301B230", plist_new_bool(0));
    plist_dict_set_item(store.get(), "Displays", displays);
    // A top-level key that the rewrite does not use must come back with its value, 7, unchanged.
    plist_dict_set_item(store.get(), "Other", plist_new_uint(7));

    Plist out = activate(binary(store.get()));
    // Displays is kept and filled, but no display key is added beyond the two that existed.
    EXPECT_EQ(keys(out.get()),
              (QStringList{"AllSpacesAndDisplays", "Displays", "Other", "SystemDefault"}));
    plist_t written = plist_dict_get_item(out.get(), "Displays");
    EXPECT_EQ(keys(written), (QStringList{"37D8832A-2D66-02CA-B9F7-8F30A301B230", "Main"}));
    expectActivationEntry(plist_dict_get_item(written, "Main"));
    expectActivationEntry(plist_dict_get_item(written, "37D8832A-2D66-02CA-B9F7-8F30A301B230"));
    uint64_t other = 0;
    plist_get_uint_val(plist_dict_get_item(out.get(), "Other"), &other);
    EXPECT_EQ(other, 7u);
}

// S1 had a Default, so only that is replaced. S2 had none, so none is added, but its displays are
// replaced and Keep survives. S3 is not a dictionary and passes through untouched.
TEST(WallpaperStoreActivation, spacesGetDefaultOnlyWhereItExistedAndEveryDisplay) {
    Plist store(plist_new_dict());
    plist_t spaces = plist_new_dict();
    plist_t withDefault = plist_new_dict();
    plist_dict_set_item(withDefault, "Default", plist_new_string("old"));
    plist_t withoutDefault = plist_new_dict();
    plist_t spaceDisplays = plist_new_dict();
    plist_dict_set_item(spaceDisplays, "A", plist_new_string("old"));
    plist_dict_set_item(spaceDisplays, "B", plist_new_dict());
    plist_dict_set_item(withoutDefault, "Displays", spaceDisplays);
    plist_dict_set_item(withoutDefault, "Keep", plist_new_string("me"));
    plist_dict_set_item(spaces, "S1", withDefault);
    plist_dict_set_item(spaces, "S2", withoutDefault);
    plist_dict_set_item(spaces, "S3", plist_new_string("not a space"));
    plist_dict_set_item(store.get(), "Spaces", spaces);

    Plist out = activate(binary(store.get()));
    plist_t written = plist_dict_get_item(out.get(), "Spaces");
    EXPECT_EQ(keys(written), (QStringList{"S1", "S2", "S3"}));
    plist_t s1 = plist_dict_get_item(written, "S1");
    EXPECT_EQ(keys(s1), (QStringList{"Default"}));
    expectActivationEntry(plist_dict_get_item(s1, "Default"));
    plist_t s2 = plist_dict_get_item(written, "S2");
    EXPECT_EQ(keys(s2), (QStringList{"Displays", "Keep"}));
    EXPECT_EQ(string(plist_dict_get_item(s2, "Keep")), "me");
    plist_t s2Displays = plist_dict_get_item(s2, "Displays");
    EXPECT_EQ(keys(s2Displays), (QStringList{"A", "B"}));
    expectActivationEntry(plist_dict_get_item(s2Displays, "A"));
    expectActivationEntry(plist_dict_get_item(s2Displays, "B"));
    EXPECT_EQ(string(plist_dict_get_item(written, "S3")), "not a space");
}

// Displays as an array and Spaces as a string are copied through exactly, since only dictionaries
// are rewritten.
TEST(WallpaperStoreActivation, nonDictionaryDisplaysAndSpacesAreKeptUnchanged) {
    Plist store(plist_new_dict());
    plist_t displays = plist_new_array();
    plist_array_append_item(displays, plist_new_string("x"));
    plist_dict_set_item(store.get(), "Displays", displays);
    plist_dict_set_item(store.get(), "Spaces", plist_new_string("nope"));

    Plist out = activate(binary(store.get()));
    plist_t writtenDisplays = plist_dict_get_item(out.get(), "Displays");
    ASSERT_EQ(plist_get_node_type(writtenDisplays), PLIST_ARRAY);
    EXPECT_EQ(plist_array_get_size(writtenDisplays), 1u);
    EXPECT_EQ(string(plist_array_get_item(writtenDisplays, 0)), "x");
    EXPECT_EQ(string(plist_dict_get_item(out.get(), "Spaces")), "nope");
}

TEST(WallpaperStoreActivation, storeWithANulInsideAKeyCountsAsUnreadable) {
    // {"Disp\0lays": {"Main": "x"}, "Other": "keep"}: libplist would abort on the key.
    const QByteArray hostile(
        "\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x06\x59\x44\x69\x73\x70\x00\x6c\x61"
        "\x79\x73\x55\x4f\x74\x68\x65\x72\xd1\x04\x05\x54\x4d\x61\x69\x6e\x51\x78\x54\x6b\x65"
        "\x65\x70\x08\x0d\x17\x1d\x20\x25\x27\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00"
        "\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x2c",
        83);
    // The key check alone is not enough: the result must fall back to the fresh two-key store, and
    // activeAssetID must find nothing in the same bytes.
    Plist store = activate(hostile);
    ASSERT_TRUE(store);
    EXPECT_EQ(keys(store.get()), (QStringList{"AllSpacesAndDisplays", "SystemDefault"}));
    EXPECT_FALSE(WallpaperStoreActivation::activeAssetID(hostile));
}

// Uses an empty existing store, then converts the same tree to XML to show that activeAssetID
// accepts either encoding.
TEST(WallpaperStoreActivation, agentReadsBackTheActivatedAssetFromXmlOrBinaryStores) {
    const std::optional<QByteArray> store = WallpaperStoreActivation::activated({}, assetID, now);
    ASSERT_TRUE(store);
    EXPECT_EQ(WallpaperStoreActivation::activeAssetID(*store), assetID);

    Plist parsed = parse(*store);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(parsed.get(), &xml, &length);
    const QByteArray xmlStore(xml, length);
    plist_to_xml_free(xml);
    EXPECT_EQ(WallpaperStoreActivation::activeAssetID(xmlStore), assetID);

    EXPECT_FALSE(WallpaperStoreActivation::activeAssetID(QByteArray("garbage")));
    EXPECT_FALSE(WallpaperStoreActivation::activeAssetID(QByteArray()));
}

} // namespace
} // namespace plindo
