/*
 * Checks how WallpaperCollection sorts system wallpapers into collections. forPicture reads a
 * picture's name, and forAerial reads an aerial's subcategory and category keys. currentRelease
 * turns the running system's major version into a release collection. Each case's raw value, id
 * and title are checked in list order. Two more tests check SystemWallpaperItem's kind names and
 * when an item counts as downloaded. The three parameterised suites feed tables of input and
 * expected collection through one assertion each, and the failure message names the input so a
 * failing row can be found.
 */
#include "catalog/WallpaperCollection.h"

#include "catalog/SystemWallpaperItem.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace plindo;
using C = WallpaperCollection;

namespace {

// One row of the forPicture table: the picture name as UTF-8 and the collection it must land in.
struct PictureCase {
    const char* name;
    C::Value expected;
};

class ForPicture : public testing::TestWithParam<PictureCase> {};

// Wraps the expected enum value in C, so the comparison uses the collection type that forPicture
// returns.
TEST_P(ForPicture, MapsNamePrefixes) {
    EXPECT_EQ(C::forPicture(QString::fromUtf8(GetParam().name)), C(GetParam().expected))
        << GetParam().name;
}

// The prefix is matched without regard to case ("sOnOmA Horizon" gives macOS14), but it must stand
// at the very start, so " Sonoma" with a leading space falls to more. The spelling must also match
// exactly: "Big Sur" gives bigSur, while "BigSur" gives more. Names such as "Macintosh", "iMac"
// and "Tahoe Day" fall through to more, and the empty name gives more too.
INSTANTIATE_TEST_SUITE_P(
    Names, ForPicture,
    testing::Values(
        PictureCase{"Sequoia Sunrise", C::macOS15}, PictureCase{"sOnOmA Horizon", C::macOS14},
        PictureCase{"SONOMA", C::macOS14}, PictureCase{"Ventura Graphic", C::macOS13},
        PictureCase{"Monterey Dark", C::macOS12}, PictureCase{"Big Sur Coastline", C::bigSur},
        PictureCase{"BigSur Coastline", C::more}, PictureCase{"Catalina Evening", C::catalina},
        PictureCase{"Mojave Day", C::mojave}, PictureCase{"Mac Blue", C::macColors},
        PictureCase{"iMac Purple", C::macColors}, PictureCase{"Macintosh", C::more},
        PictureCase{"iMac", C::more}, PictureCase{"Hello Green", C::macColors},
        PictureCase{"Tahoe Day", C::more}, PictureCase{"", C::more},
        PictureCase{" Sonoma", C::more}));

// An absent key (none) is a different input from an empty string, and the table uses both.
struct AerialCase {
    std::optional<QString> subcategory;
    std::optional<QString> category;
    C::Value expected;
};

class ForAerial : public testing::TestWithParam<AerialCase> {};

// The subcategory is read first, and only when it yields no release does the category decide. For
// example, "AerialSubcategoryTahoeDay" with a Cities category gives macOS26, not cities.
TEST_P(ForAerial, SubcategoryReleaseWinsThenCategory) {
    const auto& c = GetParam();
    EXPECT_EQ(C::forAerial(c.subcategory, c.category), C(c.expected))
        << c.subcategory.value_or("<none>").toStdString() << " / "
        << c.category.value_or("<none>").toStdString();
}

// A shared empty optional that stands for a key the aerial does not carry.
const std::optional<QString> none;
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Subcategory matching is case-sensitive here: "tahoe lake" yields no release, so its Space
// category decides. Category keys must match exactly: "aerialcategorycities" and
// "AerialCategoryMacColors" both give more, while "AerialCategoryMac" gives macColors. With
// neither key present the result is more.
INSTANTIATE_TEST_SUITE_P(
    Keys, ForAerial,
    testing::Values(AerialCase{s("AerialSubcategoryTahoeDay"), s("AerialCategoryCities"),
                               C::macOS26},
                    AerialCase{s("AerialSubcategoryTahoe"), none, C::macOS26},
                    AerialCase{s("tahoe lake"), s("AerialCategorySpace"), C::space},
                    AerialCase{s("SonomaGoldenGate"), s("AerialCategoryCities"), C::macOS27},
                    AerialCase{s("SequoiaSonoma"), none, C::macOS15},
                    AerialCase{s("Sonoma"), s("AerialCategoryLandscapes"), C::macOS14},
                    AerialCase{none, s("AerialCategoryCities"), C::cities},
                    AerialCase{none, s("aerialcategorycities"), C::more},
                    AerialCase{none, none, C::more},
                    AerialCase{none, s("AerialCategorySpace"), C::space},
                    AerialCase{s("Other"), s("AerialCategoryLandscapes"), C::landscapes},
                    AerialCase{s(""), s("AerialCategoryUnderwater"), C::underwater},
                    AerialCase{none, s("AerialCategoryMac"), C::macColors},
                    AerialCase{none, s("AerialCategoryMacColors"), C::more}));

// expected is nullopt where no collection must be returned for that version.
struct ReleaseCase {
    int major;
    int minor;
    std::optional<C::Value> expected;
};

class CurrentRelease : public testing::TestWithParam<ReleaseCase> {};

TEST_P(CurrentRelease, MapsMajorVersion) {
    test::FakeSystemInfo info;
    // Only major and minor vary in this table; the third component is always 0.
    info.version = {GetParam().major, GetParam().minor, 0};
    const auto release = C::currentRelease(info);
    // Compares whole optionals, so a wrong value and an unexpected nullopt both fail.
    if (GetParam().expected)
        EXPECT_EQ(release, std::optional<C>(*GetParam().expected));
    else
        EXPECT_FALSE(release.has_value());
}

// Only the major number counts: 15.7 and 15.0 both give macOS15. Majors 11 to 15, 26 and 27 are
// known. Majors 16, 25 and 28, and 10.15, give no release.
INSTANTIATE_TEST_SUITE_P(
    Versions, CurrentRelease,
    testing::Values(ReleaseCase{15, 7, C::macOS15}, ReleaseCase{26, 1, C::macOS26},
                    ReleaseCase{27, 0, C::macOS27}, ReleaseCase{11, 0, C::bigSur},
                    ReleaseCase{12, 6, C::macOS12}, ReleaseCase{13, 0, C::macOS13},
                    ReleaseCase{14, 2, C::macOS14}, ReleaseCase{16, 0, std::nullopt},
                    ReleaseCase{25, 0, std::nullopt}, ReleaseCase{10, 15, std::nullopt},
                    ReleaseCase{28, 0, std::nullopt}));

// Changing the fake's version between two calls changes the answer, so a test that edits the
// version after a first call still sees the new value.
TEST(CurrentReleaseRead, IsReadAgainOnEveryCall) {
    test::FakeSystemInfo info;
    info.version = {15, 0, 0};
    EXPECT_EQ(C::currentRelease(info), std::optional<C>(C::macOS15));
    info.version = {26, 0, 0};
    EXPECT_EQ(C::currentRelease(info), std::optional<C>(C::macOS26));
}

TEST(RawValue, RoundTripsEveryCaseInOrderAndRejectsOtherTexts) {
    // allCases must come back in exactly this order, newest release first, then the themed
    // collections, with more last.
    const QStringList expectedRaw{"macOS27", "macOS26",    "macOS15",  "macOS14",   "macOS13",
                                  "macOS12", "bigSur",     "catalina", "mojave",    "landscapes",
                                  "cities",  "underwater", "space",    "macColors", "more"};
    const QStringList expectedTitles{"macOS 27",   "Tahoe 26",    "Sequoia 15", "Sonoma 14",
                                     "Ventura 13", "Monterey 12", "Big Sur 11", "Catalina",
                                     "Mojave",     "Landscapes",  "Cities",     "Underwater",
                                     "Space",      "Mac Colors",  "More"};
    const auto all = C::allCases();
    ASSERT_EQ(all.size(), 15);
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].rawValue(), expectedRaw[i]);
        EXPECT_EQ(all[i].id(), expectedRaw[i]);
        EXPECT_EQ(all[i].title(), expectedTitles[i]);
        // Each raw value must parse back to the same case.
        EXPECT_EQ(C::fromRawValue(expectedRaw[i]), std::optional<C>(all[i]));
        // Titles are display text only: parsing a title such as "Big Sur 11" must fail.
        EXPECT_FALSE(C::fromRawValue(expectedTitles[i]).has_value());
    }
    // Parsing is exact: other casings, a trailing space and the empty string are all rejected.
    for (const char* text : {"Big Sur 11", "bigsur", "BigSur", "", "more ", "MORE"})
        EXPECT_FALSE(C::fromRawValue(QString::fromUtf8(text)).has_value()) << text;
    EXPECT_EQ(C::fromRawValue("bigSur"), std::optional<C>(C::bigSur));
}

// Each kind's raw value, its title and parsing back from the raw value; parsing from a title
// ("Still") or a shortened raw value ("static") is refused.
TEST(Kind, RawValuesTitlesAndParsing) {
    using K = SystemWallpaperItem::Kind;
    const struct {
        K kind;
        const char* raw;
        const char* title;
    } cases[] = {{K::aerial, "aerial", "Aerial"},
                 {K::dynamic, "dynamic", "Dynamic"},
                 {K::staticImage, "staticImage", "Still"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SystemWallpaperItem::rawValue(c.kind), c.raw);
        EXPECT_EQ(SystemWallpaperItem::title(c.kind), c.title);
        EXPECT_EQ(SystemWallpaperItem::kindFromRawValue(c.raw), std::optional<K>(c.kind));
    }
    EXPECT_FALSE(SystemWallpaperItem::kindFromRawValue("Still").has_value());
    EXPECT_FALSE(SystemWallpaperItem::kindFromRawValue("static").has_value());
}

// Download info alone does not make an item downloaded. Setting localContentURL does, and it keeps
// doing so after the download info is removed.
TEST(Item, IsDownloadedGoesByLocalFileOnly) {
    SystemWallpaperItem item;
    item.download = SystemWallpaperItem::DownloadInfo{QUrl("https://127.0.0.1/x.zip"), true, 5};
    EXPECT_FALSE(item.isDownloaded());
    item.localContentURL = QUrl::fromLocalFile("/tmp/x.heic");
    EXPECT_TRUE(item.isDownloaded());
    item.download.reset();
    EXPECT_TRUE(item.isDownloaded());
}

} // namespace
