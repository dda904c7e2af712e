/*
 * Tests how the fixture's aerialScanner turns a JSON manifest of aerial videos and their
 * categories into SystemWallpaperItem entries, along with the name tables that give those entries
 * display names. A manifest in the agent folder is read in preference to one in the legacy
 * resources folder. Each test writes manifests, name tables or empty placeholder files into the
 * fixture's folders and then calls items(); several tests rewrite the files and call it again,
 * seeing the new contents each time. AerialManifest::titleCased and AerialNameTable's language
 * choice and decoding are also exercised on their own.
 */
#include "CatalogFixture.h"
#include "catalog/AerialManifest.h"
#include "catalog/AerialNameTable.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

using namespace plindo;
using namespace plindo::test;

namespace {

// Builds an asset that passes every check: an id plus an https address under the 4K-SDR-240FPS
// key. Keys in extra are merged in and replace same-named keys.
QJsonObject video(const QString& id, const QJsonObject& extra = {}) {
    QJsonObject object{{"id", id},
                       {"url-4K-SDR-240FPS", "https://127.0.0.1:8443/aerials/" + id + ".mov"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

class AerialCatalog : public CatalogFixture {
protected:
    QString legacy() const { return folders.legacyAerialResourcesDirectory(); }
    // Writes the assets and categories as the manifest in the agent folder.
    void agentManifest(const QJsonArray& assets, const QJsonArray& categories = {}) {
        manifest(agentManifestFolder(),
                 QJsonObject{{"assets", assets}, {"categories", categories}});
    }
};

// With no manifest there is no directory and there are no items. The legacy manifest is used while
// it is alone, and once an agent manifest exists it wins even though the legacy one is still
// there.
TEST_F(AerialCatalog, AgentManifestIsReadBeforeTheLegacyOne) {
    EXPECT_FALSE(aerialScanner.aerialManifestDirectory().has_value());
    EXPECT_TRUE(aerialScanner.items().isEmpty());

    manifest(legacy(), QJsonObject{{"assets", QJsonArray{video("LEGACY")}}});
    EXPECT_EQ(aerialScanner.aerialManifestDirectory(), std::optional<QString>(legacy()));
    EXPECT_EQ(ids(aerialScanner.items()), QStringList{"LEGACY"});

    agentManifest({video("AGENT")});
    EXPECT_EQ(aerialScanner.aerialManifestDirectory(),
              std::optional<QString>(agentManifestFolder()));
    EXPECT_EQ(ids(aerialScanner.items()), QStringList{"AGENT"});
}

TEST_F(AerialCatalog, OnlyHttpsAddressesAndUsableRecordsAreListed) {
    // Only the lowercase https scheme passes, so "HTTPS" is dropped too. A record is also dropped
    // if the 4K key is missing, its address does not parse, its value is not a string, its id is
    // missing, or its id contains "../". The kept records keep manifest order.
    agentManifest({
        video("OK"),
        QJsonObject{{"id", "HTTP"}, {"url-4K-SDR-240FPS", "http://127.0.0.1/a.mov"}},
        QJsonObject{{"id", "UPPER"}, {"url-4K-SDR-240FPS", "HTTPS://127.0.0.1/a.mov"}},
        QJsonObject{{"id", "FTP"}, {"url-4K-SDR-240FPS", "ftp://127.0.0.1/a.mov"}},
        QJsonObject{{"id", "NOURL"}, {"url-1080-SDR", "https://127.0.0.1/a.mov"}},
        QJsonObject{{"id", "BADURL"}, {"url-4K-SDR-240FPS", "https://[::1/a.mov"}},
        QJsonObject{{"id", "NUMBER"}, {"url-4K-SDR-240FPS", 5}},
        QJsonObject{{"url-4K-SDR-240FPS", "https://127.0.0.1/noid.mov"}},
        video("../escape"),
        video("OK2"),
    });
    const auto aerials = aerialScanner.items();
    EXPECT_EQ(ids(aerials), (QStringList{"OK", "OK2"}));
    ASSERT_FALSE(aerials.isEmpty());
    EXPECT_EQ(aerials[0].kind, SystemWallpaperItem::Kind::aerial);
    ASSERT_TRUE(aerials[0].download.has_value());
    EXPECT_EQ(aerials[0].download->remoteURL, QUrl("https://127.0.0.1:8443/aerials/OK.mov"));
    EXPECT_FALSE(aerials[0].download->isZip);
    EXPECT_FALSE(aerials[0].download->expectedSize.has_value());
    EXPECT_FALSE(aerials[0].isDownloaded());
}

// An asset is dropped if the own category appears anywhere in its category list, whether first or
// later.
TEST_F(AerialCatalog, OwnCategoryIsLeftOutWhereverItIsListed) {
    const QString own = SystemWallpaperCatalog::plindoAerialCategoryID();
    EXPECT_EQ(own, "KA000000-0000-4000-8000-000000000001");
    agentManifest({video("FIRST", {{"categories", QJsonArray{own}}}),
                   video("SECOND", {{"categories", QJsonArray{"CAT", own}}}),
                   video("KEPT", {{"categories", QJsonArray{"CAT"}}})},
                  {QJsonObject{{"id", "CAT"}}, QJsonObject{{"id", own}}});
    EXPECT_EQ(ids(aerialScanner.items()), QStringList{"KEPT"});
}

TEST_F(AerialCatalog, AssetsAreOrderedByTheirFirstCategorysRank) {
    // A category's rank is its integer preferredOrder, or else its position in the list, and a
    // category without an id is skipped. Assets sort by their first category's rank, and equal
    // ranks keep asset order: POS0 and ZERO both rank 0 and POS0 comes first. MID has rank 3 from
    // its position. Assets without a known first category come last in asset order.
    agentManifest(
        {video("NOCAT"), video("LATE1", {{"categories", QJsonArray{"LATE"}}}),
         video("POS0", {{"categories", QJsonArray{"POS0"}}}),
         video("EMPTY", {{"categories", QJsonArray{}}}),
         video("ZERO", {{"categories", QJsonArray{"ZERO", "LATE"}}}),
         video("UNKNOWN", {{"categories", QJsonArray{"UNKNOWN"}}}),
         video("LATE2", {{"categories", QJsonArray{"LATE"}}}),
         video("MID", {{"categories", QJsonArray{"MID"}}})},
        {QJsonObject{{"id", "POS0"}},                         // rank 0 by position
         QJsonObject{{"id", "LATE"}, {"preferredOrder", 10}}, // rank 10
         QJsonObject{{"id", "ZERO"}, {"preferredOrder", 0}},  // rank 0, ties with POS0
         QJsonObject{{"id", "MID"}, {"preferredOrder", "x"}}, // not an integer: position 3
         QJsonObject{{"preferredOrder", -5}}});               // no id: skipped
    EXPECT_EQ(ids(aerialScanner.items()),
              (QStringList{"POS0", "ZERO", "MID", "LATE1", "LATE2", "NOCAT", "EMPTY", "UNKNOWN"}));
}

// Ranks anywhere in the 64-bit range are read exactly; fractions and numbers beyond the range
// count as missing, so the category ranks by its position.
TEST_F(AerialCatalog, RanksAreReadOverTheWhole64BitRange) {
    struct Category {
        const char* id;
        const char* preferredOrder; // as written in the file
    };
    const Category categories[] = {
        {"MAX", "9223372036854775807"},
        {"MIN", "-9223372036854775808"},
        {"A", "9007199254740993"},
        {"B", "9007199254740992"}, // 2^53 + 1 and 2^53
        {"NEG", "-10000000000000000"},
        {"FRACTION", "6.5"}, // rank: position 5
        {"HUGE", "1e19"},    // rank: position 6
    };
    // The manifest is written as raw text, so each preferredOrder reaches the reader exactly as
    // the string in the table.
    QByteArray json = R"({"assets": [)";
    for (const Category& c : categories)
        json += QByteArrayLiteral(R"({"id": ")") + c.id +
                R"(", "url-4K-SDR-240FPS": "https://127.0.0.1/a.mov", "categories": [")" + c.id +
                R"("]},)";
    // NOCAT closes the asset array, which lets every category's asset above end with a comma.
    json += R"({"id": "NOCAT", "url-4K-SDR-240FPS": "https://127.0.0.1/a.mov"}], "categories": [)";
    for (const Category& c : categories)
        json += QByteArrayLiteral(R"({"id": ")") + c.id + R"(", "preferredOrder": )" +
                c.preferredOrder + (&c == &categories[std::size(categories) - 1] ? "}" : "},");
    json += "]}";
    writeFile(agentManifestFolder() + "/entries.json", json);
    // B sorts before A only if 2^53 and 2^53 + 1 are read as different integers. FRACTION and HUGE
    // take their positions, 5 and 6.
    EXPECT_EQ(ids(aerialScanner.items()),
              (QStringList{"MIN", "NEG", "FRACTION", "HUGE", "B", "A", "MAX", "NOCAT"}));
}

// Names come from the loctable and from each "<language>.lproj/Localizable.nocache.strings",
// the loctable winning where both name a key.
TEST_F(AerialCatalog, NamesComeFromTheLoctableAndTheStringsFiles) {
    struct Case {
        const char* what;
        QVariantMap loctable; // language to names; empty: no loctable
        QVariantMap strings;  // language to names, one strings file each
        QString layout;       // where the resources are inside the bundle
        QStringList languages;
        QStringList expected;
    };
    const QString contents = "Contents/Resources/";
    // The third case prefers German, so names come from the de strings file only, and B has no
    // entry there and falls back to its id. An empty layout puts the files at the top of the
    // bundle.
    const Case cases[] = {
        {"strings only",
         {},
         {{"en", QVariantMap{{"K", "Kelp"}, {"K2", "Kauai"}}}},
         contents,
         {"en-US"},
         {"Kelp", "Kauai"}},
        {"loctable wins, strings fill in",
         {{"en", QVariantMap{{"K", "Kelp table"}}}},
         {{"en", QVariantMap{{"K", "Kelp strings"}, {"K2", "Kauai strings"}}}},
         contents,
         {"en-US"},
         {"Kelp table", "Kauai strings"}},
        {"a language only the strings have",
         {{"en", QVariantMap{{"K", "Kelp"}}}},
         {{"de", QVariantMap{{"K", "Seetang"}}}},
         contents,
         {"de-DE"},
         {"Seetang", "B"}},
        {"top-level layout",
         {},
         {{"fr", QVariantMap{{"K2", "Kauaï"}}}},
         "",
         {"fr"},
         {"A", "Kauaï"}},
    };
    agentManifest(
        {video("A", {{"localizedNameKey", "K"}}), video("B", {{"localizedNameKey", "K2"}})});
    const QString bundle = agentManifestFolder() + "/TVIdleScreenStrings.bundle/";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty bundle so that files from the previous case do not carry
        // over.
        QDir(bundle).removeRecursively();
        host.systemInfo.languages = c.languages;
        if (!c.loctable.isEmpty())
            writePlist(bundle + c.layout + "Localizable.nocache.loctable", c.loctable);
        for (auto it = c.strings.begin(); it != c.strings.end(); ++it)
            writePlist(bundle + c.layout + it.key() + ".lproj/Localizable.nocache.strings",
                       it.value(), PlistFormat::binary);
        EXPECT_EQ(names(aerialScanner.items()), c.expected);
    }
}

// Strings files may also be old-style text, in UTF-16 with a byte-order mark or in UTF-8.
TEST_F(AerialCatalog, TextStringsFilesInEitherEncodingNameTheAerials) {
    agentManifest({video("A", {{"shotID", "a_shot"}, {"localizedNameKey", "K"}}),
                   video("B", {{"shotID", "b_shot"}, {"localizedNameKey", "K2"}})});
    const QString folder =
        agentManifestFolder() + "/TVIdleScreenStrings.bundle/Contents/Resources/en.lproj";
    ASSERT_TRUE(QDir().mkpath(folder));
    // The text format has comments, quoted keys and values, and backslash-escaped quotes, and it
    // includes a non-ASCII character to test the decoding.
    const QString text = QStringLiteral("/* Aerials */\n\"K\" = \"Kelp \\\"Forest\\\"\";\n"
                                        "\"K2\" = \"Kaua\u00ef\";\n");
    const struct {
        const char* what;
        QStringEncoder::Encoding encoding;
    } cases[] = {{"UTF-16 with a mark", QStringEncoder::Utf16LE}, {"UTF-8", QStringEncoder::Utf8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both encodings are written with a byte-order mark, and the file is truncated each time
        // so that the second case replaces the first.
        QStringEncoder encoder(c.encoding, QStringEncoder::Flag::WriteBom);
        QFile file(folder + "/Localizable.nocache.strings");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encoder.encode(text));
        file.close();
        EXPECT_EQ(names(aerialScanner.items()),
                  (QStringList{"Kelp \"Forest\"", QStringLiteral("Kaua\u00ef")}));
    }
}

TEST_F(AerialCatalog, DisplayNamesComeFromTheTableElseTheTitleCasedShotId) {
    // The name comes from the table by localizedNameKey. If the key is missing there, the string
    // shotID is title-cased with underscores as spaces and runs collapsed, so
    // GOLDEN_GATE__BRIDGE_001 gives "Golden Gate Bridge 001". Without a string shotID, the id is
    // used.
    agentManifest({video("A", {{"shotID", "GOLDEN_GATE__BRIDGE_001"}}),
                   video("B", {{"shotID", "x"}, {"localizedNameKey", "NAME_B"}}),
                   video("C", {{"shotID", "y_z"}, {"localizedNameKey", "MISSING"}}), video("D"),
                   video("E", {{"shotID", 7}})});
    nameTable(agentManifestFolder(), {{"en", QVariantMap{{"NAME_B", "Bora Bora"}, {"NUM", 5}}}});
    EXPECT_EQ(names(aerialScanner.items()),
              (QStringList{"Golden Gate Bridge 001", "Bora Bora", "Y Z", "D", "E"}));
}

TEST(TitleCased, CapitalisesEachWord) {
    // Words are split at spaces only, so "mIxEd-CASE" becomes "Mixed-case". Surrounding spaces are
    // trimmed, inner runs collapse to one space, and non-ASCII letters change case too.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"HELLO  WORLD", "Hello World"},
                 {" a ", "A"},
                 {"", ""},
                 {"éCLAIR über", "Éclair Über"},
                 {"mIxEd-CASE", "Mixed-case"}};
    for (const auto& c : cases)
        EXPECT_EQ(AerialManifest::titleCased(QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << c.in;
}

TEST_F(AerialCatalog, CollectionsComeFromSubcategoryAndCategoryKeys) {
    // The subcategory's name key decides first: SUB_T gives the Tahoe collection. SUB_X has no
    // key, so LAND falls back to its first category's key. CITY's first category is CITY.
    // DROPPED's later keyless record and NONE's missing categories both lead to the catch-all
    // collection.
    agentManifest(
        {video("TAHOE",
               {{"categories", QJsonArray{"LAND"}}, {"subcategories", QJsonArray{"SUB_T"}}}),
         video("LAND",
               {{"categories", QJsonArray{"LAND"}}, {"subcategories", QJsonArray{"SUB_X"}}}),
         video("DROPPED", {{"categories", QJsonArray{"DROPPED"}}}),
         video("CITY", {{"categories", QJsonArray{"CITY", "LAND"}}}), video("NONE")},
        {QJsonObject{{"id", "LAND"},
                     {"localizedNameKey", "AerialCategoryLandscapes"},
                     {"subcategories",
                      QJsonArray{QJsonObject{{"id", "SUB_T"},
                                             {"localizedNameKey", "AerialSubcategoryTahoe"}},
                                 QJsonObject{{"id", "SUB_X"}}}}},
         QJsonObject{{"id", "CITY"}, {"localizedNameKey", "AerialCategoryCities"}},
         QJsonObject{{"id", "DROPPED"}, {"localizedNameKey", "AerialCategorySpace"}},
         // A later record of the same id without a name key forgets the earlier key.
         QJsonObject{{"id", "DROPPED"}}});
    const auto aerials = aerialScanner.items();
    EXPECT_EQ(find(aerials, "TAHOE")->collection, WallpaperCollection::macOS26);
    EXPECT_EQ(find(aerials, "LAND")->collection, WallpaperCollection::landscapes);
    EXPECT_EQ(find(aerials, "CITY")->collection, WallpaperCollection::cities);
    EXPECT_EQ(find(aerials, "DROPPED")->collection, WallpaperCollection::more);
    EXPECT_EQ(find(aerials, "NONE")->collection, WallpaperCollection::more);
}

TEST_F(AerialCatalog, VariantsGetTheSubcategoryPrefixAndPortraitSuffix) {
    const QJsonArray categories{QJsonObject{
        {"id", "C"},
        {"subcategories", QJsonArray{QJsonObject{{"id", "S"}, {"localizedNameKey", "SUB"}}}}}};
    auto sub = [](const QJsonObject& extra) {
        QJsonObject object{{"subcategories", QJsonArray{"S"}}, {"categories", QJsonArray{"C"}}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            object.insert(it.key(), it.value());
        return object;
    };
    // Only an asset with a JSON-object variant gets the subcategory name as a prefix. The prefix
    // is skipped when the name already contains it in any letter case, as "Lake TAHOE Night"
    // shows. A portrait orientation adds "(Portrait)". A string variant or no variant leaves the
    // plain name.
    agentManifest(
        {video("PORTRAIT_HAS", sub({{"localizedNameKey", "N1"},
                                    {"variant", QJsonObject{{"orientation", "portrait"}}}})),
         video("PLAIN_VARIANT", sub({{"localizedNameKey", "N2"}, {"variant", QJsonObject{}}})),
         video("PORTRAIT_NEW", sub({{"localizedNameKey", "N2"},
                                    {"variant", QJsonObject{{"orientation", "portrait"}}}})),
         video("LANDSCAPE", sub({{"localizedNameKey", "N2"},
                                 {"variant", QJsonObject{{"orientation", "landscape"}}}})),
         video("NOT_VARIANT", sub({{"localizedNameKey", "N2"}})),
         video("BAD_VARIANT", sub({{"localizedNameKey", "N2"}, {"variant", "portrait"}}))},
        categories);
    nameTable(
        agentManifestFolder(),
        {{"en", QVariantMap{{"SUB", "Tahoe"}, {"N1", "Lake TAHOE Night"}, {"N2", "Evening"}}}});
    EXPECT_EQ(names(aerialScanner.items()),
              (QStringList{"Lake TAHOE Night (Portrait)", "Tahoe Evening",
                           "Tahoe Evening (Portrait)", "Tahoe Evening", "Evening", "Evening"}));
}

TEST_F(AerialCatalog, LocalVideosAndThumbnailsAreFound) {
    // Among local videos, the app's own aerials folder wins over the agent's folder, and only
    // ".mov" files count there. Thumbnails come from the own thumbnails folder first, then the
    // legacy folder. A downloaded asset keeps its download source.
    agentManifest({video("OWN"), video("AGENT"), video("BOTH"), video("REMOTE")});
    touch(catalog.aerialsDirectory() + "/OWN.mov");
    touch(catalog.appleAerialVideosDirectory() + "/AGENT.mp4");
    touch(catalog.aerialsDirectory() + "/BOTH.mov");
    touch(catalog.appleAerialVideosDirectory() + "/BOTH.mov");
    touch(catalog.aerialsDirectory() + "/REMOTE.mp4"); // only ".mov" counts in the own folder
    touch(catalog.appleAerialsDirectory() + "/thumbnails/OWN.png");
    touch(legacy() + "/OWN.png");
    touch(legacy() + "/AGENT.png");

    const auto aerials = aerialScanner.items();
    const auto* own = find(aerials, "OWN");
    const auto* agent = find(aerials, "AGENT");
    const auto* both = find(aerials, "BOTH");
    const auto* remote = find(aerials, "REMOTE");
    ASSERT_TRUE(own && agent && both && remote);
    EXPECT_EQ(own->localContentURL,
              std::optional<QUrl>(file(catalog.aerialsDirectory() + "/OWN.mov")));
    EXPECT_EQ(agent->localContentURL,
              std::optional<QUrl>(file(catalog.appleAerialVideosDirectory() + "/AGENT.mov")));
    EXPECT_EQ(both->localContentURL,
              std::optional<QUrl>(file(catalog.aerialsDirectory() + "/BOTH.mov")));
    EXPECT_FALSE(remote->localContentURL.has_value());
    EXPECT_TRUE(own->download.has_value()) << "the source stays even when downloaded";
    EXPECT_EQ(own->thumbnailURL,
              std::optional<QUrl>(file(catalog.appleAerialsDirectory() + "/thumbnails/OWN.png")));
    EXPECT_EQ(agent->thumbnailURL, std::optional<QUrl>(file(legacy() + "/AGENT.png")));
    EXPECT_FALSE(remote->thumbnailURL.has_value());
    EXPECT_TRUE(QDir(catalog.postersDirectory()).exists()) << "a usable manifest makes the folders";
}

TEST_F(AerialCatalog, MalformedManifestsGiveNothing) {
    // Nothing is listed for unparsable text, a non-object top level, non-array assets, non-object
    // entries, a missing assets key, or an empty file. A non-array categories value, written next,
    // is ignored and the assets still list.
    for (const QByteArray& bytes :
         {QByteArray("{"), QByteArray("[]"), QByteArray("{\"assets\": {}}"),
          QByteArray("{\"assets\": [1]}"), QByteArray("{}"), QByteArray("")}) {
        writeFile(agentManifestFolder() + "/entries.json", bytes);
        EXPECT_TRUE(aerialScanner.items().isEmpty()) << bytes.toStdString();
    }
    writeFile(
        agentManifestFolder() + "/entries.json",
        R"({"assets": [{"id": "A", "url-4K-SDR-240FPS": "https://h/a.mov"}], "categories": 5})");
    EXPECT_EQ(ids(aerialScanner.items()), QStringList{"A"});
}

struct LanguageCase {
    QStringList preferred;
    QStringList tableLanguages;
    // An empty expected string means namesForLanguages should return no names at all.
    const char* expected; // the language whose table is used, or "" for none
};

class NameTableLanguages : public testing::TestWithParam<LanguageCase> {};

TEST_P(NameTableLanguages, FallBackInOrder) {
    QVariantMap table;
    for (const QString& language : GetParam().tableLanguages)
        table.insert(language, QVariantMap{{"KEY", language}});
    const auto names = AerialNameTable::namesForLanguages(table, GetParam().preferred);
    if (*GetParam().expected)
        EXPECT_EQ(names.value("KEY"), QString::fromUtf8(GetParam().expected));
    else
        EXPECT_TRUE(names.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameTableLanguages,
    testing::Values(LanguageCase{{"en-GB", "fr"}, {"en-GB", "en_GB", "en", "de"}, "en_GB"},
                    LanguageCase{{"en-GB"}, {"en-GB", "en", "de"}, "en"},
                    LanguageCase{{"en-GB"}, {"en-GB", "de"}, "de"},
                    LanguageCase{{"en-GB"}, {"en-GB", "zh", "fr"}, "en-GB"}, // first by code point
                    LanguageCase{{"pt-BR"}, {"pt", "en"}, "pt"},
                    LanguageCase{{"zh-Hans-CN"}, {"zh_Hans_CN", "zh"}, "zh_Hans_CN"},
                    LanguageCase{{}, {"en", "de"}, "en"}, LanguageCase{{"-"}, {"en", "de"}, "en"},
                    LanguageCase{{"fr"}, {"ja", "de"}, "de"}, LanguageCase{{"fr"}, {}, ""}));

TEST(NameTable, LanguageDictionariesMayBeStoredAsPropertyListData) {
    // A language's dictionary may be a map or bytes holding a property list. French bytes that do
    // not parse are skipped and English is used instead, and non-string values inside are dropped.
    const QVariantMap table{
        {"fr", QByteArray("not a plist")},
        {"en", plistBytes(QVariantMap{{"KEY", "from data"}, {"N", 1}}, PlistFormat::binary)}};
    const auto names = AerialNameTable::namesForLanguages(table, {"fr-FR"});
    EXPECT_EQ(names.value("KEY"), "from data");
    EXPECT_EQ(names.size(), 1) << "non-string values are dropped";

    // dictionaryTable accepts only a map or property-list data that decodes to a map, even an
    // empty one. A string, a null value or a list gives nullopt.
    EXPECT_FALSE(AerialNameTable::dictionaryTable(QVariant(QString("text"))).has_value());
    EXPECT_FALSE(AerialNameTable::dictionaryTable(QVariant()).has_value());
    EXPECT_FALSE(AerialNameTable::dictionaryTable(plistBytes(QVariantList{1})).has_value());
    EXPECT_TRUE(AerialNameTable::dictionaryTable(QVariantMap{}).has_value());
}

// A name table may sit at the bundle's top level in XML or under Contents/Resources in binary
// form. Overwriting the Contents/Resources table with garbage leaves the asset named by its id.
TEST_F(AerialCatalog, NameTableIsFoundInEitherBundleLayoutInEitherFormat) {
    agentManifest({video("A", {{"localizedNameKey", "K"}})});
    host.systemInfo.languages = {"en-GB"};
    nameTable(agentManifestFolder(), {{"en", QVariantMap{{"K", "Top level XML"}}}},
              PlistFormat::xml, "Localizable.nocache.loctable");
    EXPECT_EQ(names(aerialScanner.items()), QStringList{"Top level XML"});
    nameTable(agentManifestFolder(), {{"en_GB", QVariantMap{{"K", "Contents binary"}}}});
    EXPECT_EQ(names(aerialScanner.items()), QStringList{"Contents binary"});
    writeFile(agentManifestFolder() +
                  "/TVIdleScreenStrings.bundle/Contents/Resources/Localizable.nocache.loctable",
              "garbage");
    EXPECT_EQ(names(aerialScanner.items()), QStringList{"A"});
}

} // namespace
