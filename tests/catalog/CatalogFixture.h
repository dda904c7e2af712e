/*
 * Builds, for each catalog test, a fake system tree under a TestPlatform root and a
 * SystemWallpaperCatalog over it. It also builds three scanners from the catalog's own folders, so
 * one kind of wallpaper can be scanned on its own. Helpers write the inputs the scanners read
 * (pictures, the order list, madesktop descriptions, the asset list, aerial manifests and name
 * tables) at the paths the catalog looks in. Static helpers pull ids and names out of a listing
 * and find an item by id. Members are built in declaration order, so host must come before
 * catalog, and catalog before folders and the scanners that use it.
 */
#pragma once

// A temporary system tree for catalog tests: the desktop-pictures folder, the asset list, the
// wallpaper agent's aerial folder and the program's own folders, all under a TestPlatform root.

#include "PlistFixture.h"
#include "catalog/AerialScanner.h"
#include "catalog/DynamicPictureScanner.h"
#include "catalog/StillPictureScanner.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "support/Fakes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace plindo::test {

class CatalogFixture : public testing::Test {
protected:
    TestPlatform host;
    SystemWallpaperCatalog catalog{host.platform};
    // The catalog's parts, over the same folders, for the scans one by one.
    const CatalogFolders& folders = catalog.folders();
    AerialScanner aerialScanner{folders, host.systemInfo};
    // Takes aerialScanner when it is built, so that member must stay declared above this one.
    DynamicPictureScanner dynamicScanner{folders, host.paths, aerialScanner};
    StillPictureScanner stillScanner{folders, host.systemInfo};

    QString desktopPictures() const { return folders.desktopPicturesDirectory(); }
    // host.paths.system turns the absolute system path into its place under the test root, so the
    // asset list is written inside the temporary tree.
    QString assetListPath() const {
        return host.paths.system(
            QStringLiteral("/System/Library/AssetsV2/com_apple_MobileAsset_DesktopPicture/"
                           "com_apple_MobileAsset_DesktopPicture.xml"));
    }
    // The name table and entries.json both go in this manifest folder inside the agent's aerial
    // folder.
    QString agentManifestFolder() const {
        return catalog.appleAerialsDirectory() + QStringLiteral("/manifest");
    }

    // Writes a small file (the catalog never reads image contents, so the bytes do not matter).
    void touch(const QString& path, const QByteArray& bytes = "image") { writeFile(path, bytes); }
    void picture(const QString& relative) { touch(desktopPictures() + '/' + relative); }
    void orderList(const QStringList& names) {
        writePlist(desktopPictures() + QStringLiteral("/.orderedPictures.plist"), QVariant(names));
    }
    void madesktop(const QString& fileName, const QVariantMap& description) {
        writePlist(desktopPictures() + '/' + fileName, description);
    }
    void assetList(const QVariantList& assets) {
        writePlist(assetListPath(), QVariantMap{{QStringLiteral("Assets"), assets}});
    }
    void manifest(const QString& folder, const QJsonObject& object) {
        writeFile(folder + QStringLiteral("/entries.json"),
                  QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
    // The table is keyed by language and then by asset id, as in the dynamic naming test; the
    // binary format and the nocache loctable path are defaults that a test can change to try other
    // layouts.
    void nameTable(const QString& manifestFolder, const QVariantMap& table,
                   PlistFormat format = PlistFormat::binary,
                   const QString& relative =
                       QStringLiteral("Contents/Resources/Localizable.nocache.loctable")) {
        writePlist(manifestFolder + QStringLiteral("/TVIdleScreenStrings.bundle/") + relative,
                   table, format);
    }

    static QStringList ids(const QList<SystemWallpaperItem>& items) {
        QStringList result;
        for (const auto& item : items)
            result.append(item.id);
        return result;
    }
    static QStringList names(const QList<SystemWallpaperItem>& items) {
        QStringList result;
        for (const auto& item : items)
            result.append(item.name);
        return result;
    }
    // Returns a pointer into the given list, valid only while that list lives; nullptr when no
    // item has the id, which tests check with ASSERT_TRUE before dereferencing.
    static const SystemWallpaperItem* find(const QList<SystemWallpaperItem>& items,
                                           const QString& id) {
        for (const auto& item : items) {
            if (item.id == id)
                return &item;
        }
        return nullptr;
    }
    static QUrl file(const QString& path) { return QUrl::fromLocalFile(path); }
};

} // namespace plindo::test
