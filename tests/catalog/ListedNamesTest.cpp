// Which listed item a chosen file is, or was made from, and so the name a caption shows.
#include "catalog/ListedNames.h"

#include "catalog/CatalogFolders.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace plindo {
namespace {

// Builds an item; one built without content has no local picture URL, like an aerial not
// downloaded yet.
SystemWallpaperItem item(SystemWallpaperItem::Kind kind, QString id, QString name,
                         std::optional<QString> content = std::nullopt) {
    SystemWallpaperItem made;
    made.kind = kind;
    made.id = std::move(id);
    made.name = std::move(name);
    if (content)
        made.localContentURL = QUrl::fromLocalFile(*content);
    return made;
}

TEST(ListedNames, NameTheFileOfAnItemAndWhatWasMadeFromIt) {
    test::TestPlatform host;
    const CatalogFolders folders(host.paths);
    // This aerial has no local file in the list, yet its row expects the file downloaded later
    // into the aerial folder as ID.mov to map to it.
    const QString aerialID = "25B9D212-A8CC-4A4E-9C4B-3B4A5E6F7A8B";
    const QString aerials = folders.appleAerialVideosDirectory();
    const QString still = "/System/Library/Desktop Pictures/Lake 1.jpg";
    const QList<SystemWallpaperItem> items{
        item(SystemWallpaperItem::Kind::aerial, aerialID, "Tahoe Day"),
        item(SystemWallpaperItem::Kind::aerial, "568B1F3E-0000-4000-8000-000000000001",
             "Kelp Forest", aerials + "/568B1F3E-0000-4000-8000-000000000001.mov"),
        item(SystemWallpaperItem::Kind::dynamic, "dynamic-DynSonomaHills", "Sonoma Hills"),
        item(SystemWallpaperItem::Kind::staticImage, "static-Lake 1.jpg", "Lake One", still),
        item(SystemWallpaperItem::Kind::staticImage, "static-x.jpg", "", "/pics/unnamed.jpg"),
    };
    struct Row {
        const char* what;
        QString file;
        std::optional<QString> name;
    };
    // Each row expects the name of the item that the file is, or was made from. That covers its
    // own content, a poster named after its identifier in the posters folder, or a dynamic picture
    // unpacked into a folder named after it under the dynamic folder. The same file names
    // elsewhere, an item with an empty name and an unlisted file all give no name.
    const Row rows[] = {
        {"an aerial downloaded after the listing", aerials + "/" + aerialID + ".mov", "Tahoe Day"},
        {"the poster frame of an aerial",
         folders.postersDirectory() + "/568B1F3E-0000-4000-8000-000000000001-poster.png",
         "Kelp Forest"},
        {"an aerial's own file", aerials + "/568B1F3E-0000-4000-8000-000000000001.mov",
         "Kelp Forest"},
        {"a dynamic picture's unpacked content",
         folders.dynamicDirectory() + "/Sonoma Hills/content.heic", "Sonoma Hills"},
        {"a still", still, "Lake One"},
        {"a poster-like name outside the posters folder",
         "/tmp/568B1F3E-0000-4000-8000-000000000001-poster.png", std::nullopt},
        {"content of a folder that is not the dynamic folder", "/tmp/Sonoma Hills/content.heic",
         std::nullopt},
        {"an item without a name", "/pics/unnamed.jpg", std::nullopt},
        {"a file of the person's own", "/home/me/holiday.jpg", std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(listedNameOf(items, folders, QUrl::fromLocalFile(row.file)), row.name)
            << row.what;
    // No items, or a non-file URL whose last part matches a still, give no name.
    EXPECT_EQ(listedNameOf({}, folders, QUrl::fromLocalFile(still)), std::nullopt);
    EXPECT_EQ(listedNameOf(items, folders, QUrl("https://example.com/Lake 1.jpg")), std::nullopt);
}

} // namespace
} // namespace plindo
