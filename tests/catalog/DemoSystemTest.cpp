/*
 * Checks the demo system that host::generateDemoSystem writes into a temporary folder. The catalog
 * must find every kind of wallpaper there with existing files and loopback https sources, each
 * picture must have the format its extension names, and the colour pictures must have the hues
 * their names give. The demo's download list must also serve every item still to be fetched. The
 * tree is generated once and shared by the suite, while each test builds its own root, state,
 * system info, paths, platform and catalog over it, in that member order, since each is built from
 * earlier ones.
 */
#include "HostTools.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"
#include "platform/standin/HostSystemInfo.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plindo;

namespace {

// The first bytes of a file, to tell its real format from its name.
QByteArray head(const QString& path, int size = 16) {
    // An unreadable file gives empty bytes, which then fail whichever format check applies.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
}

class DemoSystem : public testing::Test {
protected:
    // Runs once before the suite's first test; directory is static so that the per-test members
    // below can read its path when they are built.
    static void SetUpTestSuite() {
        directory = new QTemporaryDir;
        host::generateDemoSystem(directory->path());
    }
    static void TearDownTestSuite() {
        delete directory;
        directory = nullptr;
    }
    static QTemporaryDir* directory;

    host::HostRoot root{directory->path()};
    host::HostState state{root};
    host::HostSystemInfo systemInfo{state};
    host::HostPaths paths{root, systemInfo.userName()};
    // Platform holds pointers to paths and systemInfo, so those members must be declared above it
    // and must outlive the catalog built from it.
    Platform platform = [this] {
        Platform p;
        p.paths = &paths;
        p.systemInfo = &systemInfo;
        return p;
    }();
    SystemWallpaperCatalog catalog{platform};
};

QTemporaryDir* DemoSystem::directory = nullptr;

TEST_F(DemoSystem, ListsEveryKindWithThumbnailsAndHttpsSources) {
    const auto items = catalog.items(true);
    QHash<SystemWallpaperItem::Kind, int> counts;
    QSet<QString> ids;
    for (const auto& item : items) {
        ++counts[item.kind];
        EXPECT_FALSE(ids.contains(item.id)) << item.id.toStdString();
        ids.insert(item.id);
        if (item.thumbnailURL) {
            EXPECT_TRUE(QFile::exists(item.thumbnailURL->toLocalFile())) << item.id.toStdString();
        }
        if (item.localContentURL) {
            EXPECT_TRUE(QFile::exists(item.localContentURL->toLocalFile()))
                << item.id.toStdString();
        }
        if (item.download) {
            // Downloads must already use https on the loopback host, matching the rewrite the
            // catalog applies to asset-list addresses.
            EXPECT_EQ(item.download->remoteURL.scheme(), "https");
            EXPECT_EQ(item.download->remoteURL.host(), "127.0.0.1");
        }
    }
    // Lower bounds: each kind must be present in at least these numbers.
    EXPECT_GE(counts[SystemWallpaperItem::Kind::staticImage], 24);
    EXPECT_GE(counts[SystemWallpaperItem::Kind::dynamic], 4);
    EXPECT_GE(counts[SystemWallpaperItem::Kind::aerial], 10);
    QSet<WallpaperCollection::Value> collections;
    for (const auto& item : items)
        collections.insert(item.collection.value());
    EXPECT_GE(collections.size(), 10) << "the demo fills most collections";
}

TEST_F(DemoSystem, EveryPictureIsInTheFormatItsNameSays) {
    qint64 total = 0;
    QDirIterator it(directory->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        total += it.fileInfo().size();
        const QString extension = it.fileInfo().suffix().toLower();
        const QByteArray bytes = head(path);
        if (extension == "heic") {
            // A HEIC file starts with a four-byte box size followed by the ftyp box and the heic
            // brand, hence the offset of 4. PNG and JPEG are checked by their standard leading
            // signatures.
            EXPECT_EQ(bytes.mid(4, 8), "ftypheic") << path.toStdString();
        } else if (extension == "png") {
            EXPECT_TRUE(bytes.startsWith("\x89PNG")) << path.toStdString();
        } else if (extension == "jpg") {
            EXPECT_TRUE(bytes.startsWith("\xFF\xD8\xFF")) << path.toStdString();
        }
    }
    // The whole generated tree, every file included, must stay under 30 MiB.
    EXPECT_LT(total, 30 * 1024 * 1024);
}

TEST_F(DemoSystem, ColourPicturesLookLikeTheirNames) {
    const struct {
        const char* file;
        // hsvHue is in degrees from 0 to 359; saturation runs from 0 to 255, so the bound of 80
        // rules out greyish means.
        int hueFrom, hueTo; // the hue range people call that colour
    } cases[] = {
        {"Mac Blue.png", 195, 245},  {"Mac Purple.png", 255, 295}, {"iMac Green.png", 90, 150},
        {"iMac Yellow.png", 40, 65}, {"Hello Orange.png", 15, 40},
    };
    const QString folder = paths.system("/System/Library/Desktop Pictures");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QImage image(folder + '/' + QString::fromLatin1(c.file));
        ASSERT_FALSE(image.isNull());
        // The picture's mean colour, by scaling it down to one pixel.
        const QColor mean =
            image.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixelColor(0, 0);
        EXPECT_GE(mean.hsvHue(), c.hueFrom) << mean.name().toStdString();
        EXPECT_LE(mean.hsvHue(), c.hueTo) << mean.name().toStdString();
        EXPECT_GE(mean.hsvSaturation(), 80) << mean.name().toStdString();
    }
}

TEST_F(DemoSystem, DownloadListCoversEveryEntryThatIsNotOnDisk) {
    // The file is a JSON array of objects, each naming a served path, a kind of video or zip, and
    // for zips the pictures inside.
    QFile file(root.stateDirectory() + "/demo-downloads.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> served;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject download = value.toObject();
        served.insert(download.value("path").toString());
        const QString kind = download.value("kind").toString();
        EXPECT_TRUE(kind == "video" || kind == "zip") << kind.toStdString();
        if (kind == "zip") {
            EXPECT_FALSE(download.value("pictures").toArray().isEmpty());
        }
    }
    int remote = 0;
    for (const auto& item : catalog.items(true)) {
        // Items with no download, or already on disk, need no entry in the list.
        if (!item.download || item.isDownloaded())
            continue;
        ++remote;
        EXPECT_TRUE(served.contains(item.download->remoteURL.path())) << item.id.toStdString();
        // Every remote address names port 8443, and only dynamic pictures come as zips.
        EXPECT_EQ(item.download->remoteURL.port(), 8443);
        EXPECT_EQ(item.download->isZip, item.kind == SystemWallpaperItem::Kind::dynamic);
    }
    EXPECT_GT(remote, 0);
}

} // namespace
