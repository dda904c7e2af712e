/*
 * Tests the byte-to-byte functions of AerialManifestWriter. inserted() takes the existing manifest
 * bytes and one Asset and returns new bytes, while containsAsset() and videoPath() read such bytes
 * back. The helpers build an Asset with fixed video and thumbnail paths under a fake home, parse
 * inserted output, and pick out the assets tagged with the writer's category. The tests cover
 * broken input, the exact JSON objects written, the output layout, keeping foreign entries,
 * replacing an earlier registration, and shape checks on lookups.
 */
#include "live/AerialManifestWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace plindo {
namespace {

// The writer's category and subcategory IDs as QStrings, so they compare directly with JSON string
// values.
const QString category = QString::fromLatin1(AerialManifestWriter::categoryID);
const QString subcategory = QString::fromLatin1(AerialManifestWriter::subcategoryID);

// Asset fields in order are the ID, video path, thumbnail path and display name. The paths contain
// a space, so tests can see it percent-encoded in the file URLs.
AerialManifestWriter::Asset asset(const QString& id) {
    return {
        id, QStringLiteral("/Users/t/Library/Application Support/aerials/videos/") + id + ".mov",
        QStringLiteral("/Users/t/Library/Application Support/aerials/thumbnails/") + id + ".png",
        QStringLiteral("Beach #1")};
}

// Records a test failure when inserted() returns no bytes; otherwise parses the bytes as a JSON
// object.
QJsonObject insert(const QByteArray& existing, const QString& id) {
    const std::optional<QByteArray> out = AerialManifestWriter::inserted(existing, asset(id));
    EXPECT_TRUE(out);
    return QJsonDocument::fromJson(*out).object();
}

// Keeps only assets whose categories array lists the writer's category; an asset whose categories
// member is not an array contributes nothing.
QJsonArray plindoAssets(const QJsonObject& manifest) {
    QJsonArray out;
    for (const QJsonValue& a : manifest.value("assets").toArray()) {
        if (a.toObject().value("categories").toArray().contains(category))
            out.append(a);
    }
    return out;
}

TEST(AerialManifestWriter, missingOrBrokenManifestStartsFresh) {
    // An empty input, truncated JSON, an array root and a string root must all be treated as
    // having no manifest.
    for (const QByteArray& existing :
         {QByteArray(), QByteArray("{not json"), QByteArray("[1,2]"), QByteArray("\"text\"")}) {
        const QJsonObject manifest = insert(existing, "ID-1");
        // keys() comes back sorted, so this demands exactly these three members and nothing else.
        EXPECT_EQ(manifest.keys(), (QStringList{"assets", "categories", "version"}));
        EXPECT_EQ(manifest.value("version").toInt(), 1);
        ASSERT_EQ(manifest.value("categories").toArray().size(), 1);
        ASSERT_EQ(manifest.value("assets").toArray().size(), 1);
    }
}

TEST(AerialManifestWriter, writesTheExactObjects) {
    const QJsonObject manifest = insert({}, "ID-1");
    // The space in "Application Support" becomes %20 in the file URL.
    const QString thumb =
        "file:///Users/t/Library/Application%20Support/aerials/thumbnails/ID-1.png";
    const QJsonObject expectedSub{{"id", subcategory},
                                  {"localizedNameKey", "Plindo"},
                                  {"localizedDescriptionKey", "Plindo custom wallpaper"},
                                  {"preferredOrder", 0},
                                  {"previewImage", thumb},
                                  {"representativeAssetID", "ID-1"}};
    const QJsonObject expectedCategory{{"id", category},
                                       {"localizedNameKey", "Plindo"},
                                       {"localizedDescriptionKey", "Plindo custom wallpaper"},
                                       {"preferredOrder", 999},
                                       {"representativeAssetID", "ID-1"},
                                       {"previewImage", thumb},
                                       {"subcategories", QJsonArray{expectedSub}}};
    const QJsonObject expectedAsset{
        {"id", "ID-1"},
        {"localizedNameKey", "Beach #1"},
        {"accessibilityLabel", "Beach #1"},
        {"shotID", "PLINDO_CUSTOM"},
        {"showInTopLevel", true},
        {"includeInShuffle", true},
        {"preferredOrder", 0},
        {"categories", QJsonArray{category}},
        {"subcategories", QJsonArray{subcategory}},
        {"url-4K-SDR-240FPS",
         "file:///Users/t/Library/Application%20Support/aerials/videos/ID-1.mov"},
        {"previewImage", thumb},
        {"pointsOfInterest", QJsonObject{{"0", "PLINDO_0"}}}};
    // Whole objects are compared, so any extra or missing member fails the test, not just a wrong
    // value.
    EXPECT_EQ(manifest.value("categories").toArray().at(0).toObject(), expectedCategory);
    EXPECT_EQ(manifest.value("assets").toArray().at(0).toObject(), expectedAsset);
}

TEST(AerialManifestWriter, prettyPrintedWithSortedKeys) {
    const std::optional<QByteArray> out =
        AerialManifestWriter::inserted(R"({"zeta": 1, "alpha": {"b": 1, "a": 2}})", asset("ID-1"));
    ASSERT_TRUE(out);
    const QString text = QString::fromUtf8(*out);
    // Four-space indentation, and keys sorted even inside nested objects ("a" before "b").
    EXPECT_TRUE(text.contains("\n    \"alpha\": {\n        \"a\": 2,\n        \"b\": 1\n    },"))
        << qPrintable(text);
    // Top-level keys are sorted too, so the inserted "assets" and "categories" sit between "alpha"
    // and "zeta".
    EXPECT_LT(text.indexOf("\"alpha\""), text.indexOf("\"assets\""));
    EXPECT_LT(text.indexOf("\"categories\""), text.indexOf("\"zeta\""));
}

TEST(AerialManifestWriter, keepsOtherMembersCategoriesAndAssets) {
    // The writer's own category sits in the middle with a stale "old" member. Asset B lists that
    // category next to OTHER, and C's categories member is a string.
    const QByteArray existing = R"({
        "version": 7, "localizationVersion": "x",
        "categories": [{"id": "OTHER"}, {"id": ")" +
                                category.toUtf8() + R"(", "old": true}, {"id": "LAST"}],
        "assets": [{"id": "A", "categories": ["OTHER"]},
                   {"id": "B", "categories": ["OTHER", ")" +
                                category.toUtf8() + R"("]},
                   {"id": "C", "categories": "not an array"}]
    })";
    const QJsonObject manifest = insert(existing, "ID-2");
    // Unrelated top-level members, including a version other than 1, pass through unchanged.
    EXPECT_EQ(manifest.value("version").toInt(), 7);
    EXPECT_EQ(manifest.value("localizationVersion").toString(), "x");
    const QJsonArray categories = manifest.value("categories").toArray();
    ASSERT_EQ(categories.size(), 3);
    EXPECT_EQ(categories.at(0).toObject().value("id"), "OTHER");
    EXPECT_EQ(categories.at(1).toObject().value("id"), category); // replaced in place
    EXPECT_FALSE(categories.at(1).toObject().contains("old"));
    EXPECT_EQ(categories.at(2).toObject().value("id"), "LAST");
    // Asset IDs in output order, so the check also shows the new asset is appended after the kept
    // ones.
    QStringList ids;
    for (const QJsonValue& a : manifest.value("assets").toArray())
        ids << a.toObject().value("id").toString();
    // B lists Plindo's category among others and goes; C's odd shape is kept.
    EXPECT_EQ(ids, (QStringList{"A", "C", "ID-2"}));
}

TEST(AerialManifestWriter, secondRegistrationReplacesTheFirst) {
    // The first output is fed back in as the existing manifest for the second insert.
    const std::optional<QByteArray> first = AerialManifestWriter::inserted({}, asset("ID-1"));
    const QJsonObject manifest = insert(*first, "ID-2");
    const QJsonArray assets = plindoAssets(manifest);
    ASSERT_EQ(assets.size(), 1);
    EXPECT_EQ(assets.at(0).toObject().value("id"), "ID-2");
    const QJsonArray categories = manifest.value("categories").toArray();
    ASSERT_EQ(categories.size(), 1);
    // The category's representative asset and preview image move to the newer asset.
    EXPECT_EQ(categories.at(0).toObject().value("representativeAssetID"), "ID-2");
    EXPECT_TRUE(categories.at(0).toObject().value("previewImage").toString().endsWith("ID-2.png"));
}

TEST(AerialManifestWriter, membersOfTheWrongShapeCountAsEmpty) {
    // Categories mixes a number with an object, and assets is an object rather than an array.
    const QJsonObject manifest =
        insert(R"({"categories": [1, {"id": "X"}], "assets": {"id": "A"}})", "ID-1");
    // Each member ends with a single entry, so neither the mixed categories array nor the
    // object-valued assets member is merged into the result.
    EXPECT_EQ(manifest.value("categories").toArray().size(), 1);
    EXPECT_EQ(manifest.value("assets").toArray().size(), 1);
}

TEST(AerialManifestWriter, containsAssetIgnoresCaseAndNeedsTheRightShape) {
    const QByteArray manifest = *AerialManifestWriter::inserted({}, asset("ABCDEF-1"));
    // The lookup ignores case: the lowercase and upper-case forms of the ID both match.
    EXPECT_TRUE(AerialManifestWriter::containsAsset(manifest, "abcdef-1"));
    EXPECT_TRUE(AerialManifestWriter::containsAsset(manifest, "ABCDEF-1"));
    EXPECT_FALSE(AerialManifestWriter::containsAsset(manifest, "ABCDEF-2"));
    // Unparsable bytes never contain an asset.
    EXPECT_FALSE(AerialManifestWriter::containsAsset("{bad", "ABCDEF-1"));
    // "X" is present, but the array also holds a bare number, and the lookup then fails.
    EXPECT_FALSE(AerialManifestWriter::containsAsset(R"({"assets": [{"id": "X"}, 3]})", "X"));
    // A numeric id does not match the string "5".
    EXPECT_FALSE(AerialManifestWriter::containsAsset(R"({"assets": [{"id": 5}]})", "5"));
}

TEST(AerialManifestWriter, agentFindsTheVideoPath) {
    const QByteArray manifest = *AerialManifestWriter::inserted({}, asset("ID-1"));
    // Found by a lowercase ID, and returned as a plain path, not the file URL stored in the
    // manifest.
    EXPECT_EQ(AerialManifestWriter::videoPath(manifest, "id-1"),
              "/Users/t/Library/Application Support/aerials/videos/ID-1.mov");
    EXPECT_FALSE(AerialManifestWriter::videoPath(manifest, "ID-2"));
}

} // namespace
} // namespace plindo
