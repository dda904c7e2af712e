/*
 * Collects the still pictures installed under a list of share roots in two passes. The first pass
 * reads every root's GNOME background lists and wallpaper packages, and the second walks every
 * root's "backgrounds" folder. A single Listing carries state through both passes: a set of
 * canonical paths that keeps any picture from being listed twice, whatever source, root or link
 * reaches it, and the items grouped under their collection title. This order of passes is
 * required, because a picture a list or package already claimed, including its dark variant and
 * other sizes, is then not listed again as a loose file. At the end the collections are sorted by
 * title in Finder order.
 */
#include "catalog/InstalledStillsScanner.h"

#include "catalog/FolderListing.h"
#include "catalog/GnomeBackgroundList.h"
#include "catalog/WallpaperPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace plindo {

namespace {

// How deep below "backgrounds" pictures are looked for; deeper folders (and loops) are not walked.
constexpr int maximumDepth = 8;

// The bytes of a small file; none when it cannot be read or is larger than `limit`.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
    // A file whose reported size is above `limit` is refused before any of it is read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return std::nullopt;
    return file.read(limit + 1);
}

class Listing {
public:
    // The root that entries' identifiers are relative to.
    void setRoot(const QString& root) { root_ = root; }

    // Adds a picture unless it was listed already (by any source, through any link to it).
    void add(const QString& collection, const QString& name, const QString& picture,
             const QString& thumbnail) {
        // The first source to reach a picture keeps it, with its collection and name; later
        // sources and other roots are ignored for it.
        if (!claim(picture))
            return;
        SystemWallpaperItem item;
        // Identifiers are relative to the current root when the picture lies inside it. With root
        // "/usr/share", "/usr/share/backgrounds/a.png" gives "static-backgrounds/a.png", while
        // "/opt/x.png" (relative "../../opt/x.png") gives "static-/opt/x.png".
        const QString relative = QDir(root_).relativeFilePath(picture);
        item.id = QStringLiteral("static-") +
                  (relative.startsWith(QLatin1String("..")) ? picture : relative);
        item.name = name;
        item.kind = SystemWallpaperItem::Kind::staticImage;
        item.collection = WallpaperCollection::named(collection);
        item.thumbnailURL = QUrl::fromLocalFile(thumbnail);
        item.localContentURL = QUrl::fromLocalFile(picture);
        // A title seen again from another source or root joins the existing group instead of
        // starting a new one.
        if (!groups_.contains(collection))
            order_.append(collection);
        groups_[collection].append(std::move(item));
    }
    // Marks a picture as listed; false when it was already.
    bool claim(const QString& picture) {
        // canonicalFilePath resolves links and is empty for a missing file, so a missing picture
        // can be neither claimed nor added.
        const QString canonical = QFileInfo(picture).canonicalFilePath();
        if (canonical.isEmpty() || claimed_.contains(canonical))
            return false;
        claimed_.insert(canonical);
        return true;
    }
    bool isClaimed(const QString& picture) const {
        return claimed_.contains(QFileInfo(picture).canonicalFilePath());
    }

    QList<SystemWallpaperItem> items() const {
        QStringList titles = order_;
        const QCollator collator = FolderListing::finderOrder();
        // A stable sort keeps titles that the collator rates equal, such as titles differing only
        // in letter case, in the order in which they first appeared.
        std::stable_sort(titles.begin(), titles.end(), [&](const QString& a, const QString& b) {
            return collator.compare(a, b) < 0;
        });
        QList<SystemWallpaperItem> all;
        // Within each collection, items keep the order in which they were added.
        for (const QString& title : titles)
            all.append(groups_.value(title));
        return all;
    }

private:
    QString root_;
    QSet<QString> claimed_;
    QStringList order_;
    QHash<QString, QList<SystemWallpaperItem>> groups_;
};

// A path written in a background list: one naming the system's share folder is read under `root`
// when the picture is there (a list and its pictures are installed side by side), else as written.
QString underRoot(const QString& root, const QString& path) {
    // With root "/home/u/.local/share", the path "/usr/share/backgrounds/a.jpg" maps to
    // "/home/u/.local/share/backgrounds/a.jpg" when that file exists. Otherwise the path is kept
    // as written. A relative or empty path gives an empty string, which isPictureFile rejects.
    static const QLatin1String systemShare("/usr/share/");
    if (path.startsWith(systemShare)) {
        const QString mapped = root + QLatin1Char('/') + path.mid(systemShare.size());
        if (FolderListing::fileExists(mapped))
            return mapped;
    }
    return QDir::isAbsolutePath(path) ? path : QString();
}

bool isPictureFile(const QString& path) {
    // The picture test is by extension only, and the path must also be an existing regular file.
    return !path.isEmpty() && InstalledStillsScanner::isPicture(QFileInfo(path).fileName()) &&
           FolderListing::fileExists(path);
}

void addBackgroundLists(Listing& listing, const QString& root) {
    for (const QFileInfo& file : FolderListing::entries(
             root + QStringLiteral("/gnome-background-properties"), QDir::Files)) {
        if (FolderListing::extensionOf(file.fileName()).toLower() != QLatin1String("xml"))
            continue;
        // A list that is too large or does not parse is skipped whole.
        const auto bytes = readSmallFile(file.filePath(), GnomeBackgroundList::maximumFileSize);
        const auto wallpapers = bytes ? GnomeBackgroundList::parse(*bytes) : std::nullopt;
        if (!wallpapers)
            continue;
        // The collection is titled after the list's file name: "xfce-blue.xml" gives "Xfce Blue".
        const QString collection =
            InstalledStillsScanner::readableName(FolderListing::withoutExtension(file.fileName()));
        for (const GnomeBackgroundList::Wallpaper& wallpaper : *wallpapers) {
            const QString light = underRoot(root, wallpaper.filename);
            if (!isPictureFile(light))
                continue; // a slide show, "(none)" or a picture that is not there
            const QString dark = underRoot(root, wallpaper.filenameDark);
            const QString name =
                wallpaper.name.isEmpty()
                    ? InstalledStillsScanner::readableName(
                          FolderListing::withoutExtension(QFileInfo(light).fileName()))
                    : wallpaper.name;
            listing.add(collection, name, light, light);
            // The dark picture is claimed without being listed, so that the backgrounds walk does
            // not show it as a separate entry.
            if (isPictureFile(dark))
                listing.claim(dark);
        }
    }
}

void addPackages(Listing& listing, const QString& root) {
    for (const QFileInfo& package :
         FolderListing::entries(root + QStringLiteral("/wallpapers"), QDir::Dirs)) {
        const QString folder = package.filePath();
        QString name = package.fileName();
        const QString metadata = folder + QStringLiteral("/metadata.json");
        // A package whose metadata exists but is unreadable or has no name is skipped entirely;
        // without metadata, the folder's own name is used.
        if (QFileInfo::exists(metadata)) {
            const auto bytes = readSmallFile(metadata, WallpaperPackage::maximumMetadataSize);
            const auto named = bytes ? WallpaperPackage::nameFromMetadata(*bytes) : std::nullopt;
            if (!named)
                continue;
            name = *named;
        }
        const QString images = folder + QStringLiteral("/contents/images");
        QStringList fileNames;
        for (const QFileInfo& image : FolderListing::entries(images, QDir::Files))
            if (InstalledStillsScanner::isPicture(image.fileName()))
                fileNames.append(image.fileName());
        const QString best = WallpaperPackage::bestImage(fileNames);
        if (best.isEmpty())
            continue;
        const QString picture = images + QLatin1Char('/') + best;
        const QString screenshot = folder + QStringLiteral("/contents/screenshot.png");
        // The package name serves as both its collection and its entry name; the screenshot is
        // used as the thumbnail only when it exists.
        listing.add(name, name, picture,
                    FolderListing::fileExists(screenshot) ? screenshot : picture);
        // The other sizes and the dark variants are the same wallpaper.
        for (const QString& sizes : {images, folder + QStringLiteral("/contents/images_dark")})
            for (const QFileInfo& image : FolderListing::entries(sizes, QDir::Files))
                listing.claim(image.filePath());
    }
}

void addBackgroundsFolder(Listing& listing, const QString& folder, const QString& collection,
                          int depth, QSet<QString>& visited) {
    // Canonical paths stop loops made through links, and `depth` caps the walk: the "backgrounds"
    // folder is depth 0 and its sub-folders go no deeper than 8.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (depth > maximumDepth || canonical.isEmpty() || visited.contains(canonical))
        return;
    visited.insert(canonical);
    for (const QFileInfo& entry : FolderListing::entries(folder, QDir::AllEntries)) {
        if (entry.isDir()) {
            // Only top-level sub-folders start a collection; deeper folders inherit it, so
            // "backgrounds/ubuntu-art/2020/x.png" lands in "Ubuntu Art".
            const QString sub =
                depth == 0 ? InstalledStillsScanner::readableName(entry.fileName()) : collection;
            addBackgroundsFolder(listing, entry.filePath(), sub, depth + 1, visited);
        } else if (isPictureFile(entry.filePath()) && !listing.isClaimed(entry.filePath())) {
            listing.add(collection,
                        InstalledStillsScanner::readableName(
                            FolderListing::withoutExtension(entry.fileName())),
                        entry.filePath(), entry.filePath());
        }
    }
}

} // namespace

bool InstalledStillsScanner::isPicture(const QString& fileName) {
    const QString extension = FolderListing::extensionOf(fileName).toLower();
    // This test accepts more formats than FolderListing's picture test: webp, svg and jxl also
    // count.
    return FolderListing::isPictureExtension(extension) || extension == QLatin1String("webp") ||
           extension == QLatin1String("svg") || extension == QLatin1String("jxl");
}

QString InstalledStillsScanner::readableName(const QString& text) {
    QString spaced = text;
    spaced.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    // SkipEmptyParts collapses runs of blanks; text made only of blanks, "-" and "_" leaves no
    // words and is returned unchanged.
    QStringList words = spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word.at(0).toUpper();
    return words.isEmpty() ? text : words.join(QLatin1Char(' '));
}

QList<SystemWallpaperItem> InstalledStillsScanner::items() const {
    Listing listing;
    // The lists and packages claim their pictures first, so that the backgrounds folders they
    // live in do not list them again.
    for (const QString& root : shareRoots_) {
        listing.setRoot(root);
        addBackgroundLists(listing, root);
        addPackages(listing, root);
    }
    for (const QString& root : shareRoots_) {
        listing.setRoot(root);
        // `visited` is renewed for each root, so a folder reachable from two roots is walked
        // twice, yet each of its pictures is still listed only once through the shared claims.
        QSet<QString> visited;
        addBackgroundsFolder(listing, root + QStringLiteral("/backgrounds"),
                             QStringLiteral("Backgrounds"), 0, visited);
    }
    return listing.items();
}

} // namespace plindo
