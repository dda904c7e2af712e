// Listing the system wallpaper catalog of a large generated tree (1,000 stills, 100 dynamic
// pictures, 300 aerials): the scan against a plain recursive directory walk of the same folders,
// the cached listing against the scan, and what the scan reads. Image files are watched with
// inotify: the listing must open none of them, and the cached listing must touch nothing at all.

#include "BenchSupport.h"
#include "catalog/SystemWallpaperCatalog.h"
#include "formats/PropertyList.h"
#include "platform/Platform.h"
#include "platform/SystemInfo.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/inotify.h>
#include <unistd.h>

using namespace plindo;

namespace {

// Gives the catalog fixed answers (system version 26.1.0, user "bench", one preferred language, an
// empty applied message), so every run lists against the same system.
class BenchSystemInfo : public SystemInfo {
public:
    OperatingSystemVersion operatingSystemVersion() const override { return {26, 1, 0}; }
    QString userName() const override { return QStringLiteral("bench"); }
    QStringList preferredLanguages() const override { return {QStringLiteral("en-GB")}; }
    QString appliedMessage() const override { return {}; }
};

// Both are filled by write() for image files only: imageBytes is the denominator of the scan-bytes
// ratio, and imageFolders is the set of folders opensDuring watches, so generate() must run before
// any measurement.
qint64 imageBytes = 0;
QStringList imageFolders;

// Creates the parent folders first; a file that cannot be opened is left unwritten, while its size
// still counts towards imageBytes when isImage is set.
void write(const QString& path, const QByteArray& bytes, bool isImage = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    if (isImage) {
        imageBytes += bytes.size();
        const QString folder = QFileInfo(path).path();
        // A linear search keeps each folder once, so each one gets a single inotify watch.
        if (!imageFolders.contains(folder))
            imageFolders.append(folder);
    }
}

// Fills size / 4 random 32-bit words; every size passed here is a multiple of 4, so no byte stays
// uninitialised.
QByteArray noise(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Yields an empty array when the conversion fails, so the caller still writes a file.
QByteArray plistBytes(const QVariant& value, bool binary) {
    return (binary ? PropertyList::toBinary(value) : PropertyList::toXml(value))
        .value_or(QByteArray());
}

// Builds the whole tree under the temporary root. Pictures 0 to 699 are plain JPEGs in the desktop
// folder, and 700 to 999 each get their own ".wallpapers/Picture N" folder with a HEIC and a
// thumbnail PNG.
void generate(const host::HostPaths& paths, const SystemWallpaperCatalog& catalog) {
    const QString desktop = catalog.folders().desktopPicturesDirectory();
    QStringList order;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("Picture %1").arg(i);
        if (i < 700) {
            write(desktop + '/' + name + QStringLiteral(".jpg"), noise(16 * 1024), true);
        } else {
            const QString folder = desktop + QStringLiteral("/.wallpapers/") + name;
            write(folder + '/' + name + QStringLiteral(".heic"), noise(16 * 1024), true);
            write(folder + '/' + name + QStringLiteral(" Thumbnail.png"), noise(2048), true);
        }
        // The even pictures, 500 of them, also get a thumbnail in .thumbnails.
        if (i % 2 == 0)
            write(desktop + QStringLiteral("/.thumbnails/") + name + QStringLiteral(".heic"),
                  noise(2048), true);
        // The odd pictures go into the order list, 500 entries: i % 4 == 1 adds the bare name
        // ("Picture 1") and i % 4 == 3 adds it with ".jpg" ("Picture 3.jpg").
        if (i % 2 == 1)
            order.append(i % 4 == 1 ? name : name + QStringLiteral(".jpg"));
    }
    write(desktop + QStringLiteral("/.orderedPictures.plist"), plistBytes(order, false));
    write(catalog.folders().systemWallpapersDirectory() +
              QStringLiteral("/.default/DefaultAerial.heic"),
          noise(64 * 1024), true);

    // 100 dynamic pictures with zero-padded ids, e.g. i = 7 gives "DYN007". All of them get a
    // thumbnail and a manifest asset, the first 60 a .madesktop file (the odd ones among those
    // with a thumbnailPath), and the first 20 downloaded content.
    QVariantList assets;
    QVariantMap names;
    for (int i = 0; i < 100; ++i) {
        const QString id = QStringLiteral("DYN%1").arg(i, 3, 10, QLatin1Char('0'));
        names.insert(id, QStringLiteral("Dynamic %1").arg(i));
        write(desktop + QStringLiteral("/.thumbnails/") + id + QStringLiteral(".heic"), noise(2048),
              true);
        if (i < 60) {
            QVariantMap description{{QStringLiteral("mobileAssetID"), id}};
            if (i % 2)
                description.insert(QStringLiteral("thumbnailPath"),
                                   QStringLiteral("/System/Library/Desktop Pictures/.thumbnails/") +
                                       id + QStringLiteral(".heic"));
            write(desktop + '/' + id + QStringLiteral(".madesktop"),
                  plistBytes(description, false));
        }
        if (i < 20)
            write(catalog.dynamicDirectory() + QStringLiteral("/Dynamic %1/content.heic").arg(i),
                  noise(64 * 1024), true);
        assets.append(QVariantMap{
            {QStringLiteral("DesktopPictureID"), id},
            {QStringLiteral("__BaseURL"), QStringLiteral("https://127.0.0.1:8443/dynamic/")},
            {QStringLiteral("__RelativePath"), id + QStringLiteral(".zip")},
            {QStringLiteral("_DownloadSize"), 1000000 + i}});
    }
    write(
        paths.system(QStringLiteral("/System/Library/AssetsV2/com_apple_MobileAsset_DesktopPicture/"
                                    "com_apple_MobileAsset_DesktopPicture.xml")),
        plistBytes(QVariantMap{{QStringLiteral("Assets"), assets}}, false));

    // Ten categories with three subcategories each; preferredOrder runs backwards, so CAT-0 gets
    // 10 and CAT-9 gets 1.
    QJsonArray categories;
    for (int c = 0; c < 10; ++c) {
        QJsonArray subcategories;
        for (int s = 0; s < 3; ++s)
            subcategories.append(
                QJsonObject{{"id", QStringLiteral("SUB-%1-%2").arg(c).arg(s)},
                            {"localizedNameKey", QStringLiteral("SubKey%1_%2").arg(c).arg(s)}});
        categories.append(
            QJsonObject{{"id", QStringLiteral("CAT-%1").arg(c)},
                        {"localizedNameKey", QStringLiteral("AerialCategoryLandscapes")},
                        {"preferredOrder", 10 - c},
                        {"subcategories", subcategories}});
    }
    QJsonArray aerials;
    const QString aerialsFolder = catalog.appleAerialsDirectory();
    // 300 aerials, AERIAL-0000 to AERIAL-0299. i = 14 falls in CAT-4 and SUB-4-2. Every seventh
    // (43 of them) has a portrait variant, each one has a PNG thumbnail, and every sixth (50) has
    // a downloaded movie.
    for (int i = 0; i < 300; ++i) {
        const QString id = QStringLiteral("AERIAL-%1").arg(i, 4, 10, QLatin1Char('0'));
        QJsonObject asset{
            {"id", id},
            {"shotID", QStringLiteral("SHOT_%1_A").arg(i)},
            {"localizedNameKey", QStringLiteral("Name%1").arg(i)},
            {"url-4K-SDR-240FPS", QStringLiteral("https://127.0.0.1:8443/aerials/") + id + ".mov"},
            {"categories", QJsonArray{QStringLiteral("CAT-%1").arg(i % 10)}},
            {"subcategories", QJsonArray{QStringLiteral("SUB-%1-%2").arg(i % 10).arg(i % 3)}}};
        if (i % 7 == 0)
            asset.insert("variant", QJsonObject{{"orientation", "portrait"}});
        aerials.append(asset);
        names.insert(QStringLiteral("Name%1").arg(i), QStringLiteral("Aerial %1").arg(i));
        write(aerialsFolder + QStringLiteral("/thumbnails/") + id + ".png", noise(4096), true);
        if (i % 6 == 0)
            write(catalog.appleAerialVideosDirectory() + '/' + id + ".mov", noise(64 * 1024), true);
    }
    // The subcategory keys get names too, so every key used in the manifest resolves in the string
    // table.
    for (int c = 0; c < 10; ++c)
        for (int s = 0; s < 3; ++s)
            names.insert(QStringLiteral("SubKey%1_%2").arg(c).arg(s),
                         QStringLiteral("Region %1").arg(c));
    write(aerialsFolder + QStringLiteral("/manifest/entries.json"),
          QJsonDocument(QJsonObject{{"categories", categories}, {"assets", aerials}}).toJson());
    // The string table is written as a binary plist with one language, "en", holding every name
    // collected above.
    write(aerialsFolder + QStringLiteral("/manifest/TVIdleScreenStrings.bundle/Contents/Resources/"
                                         "Localizable.nocache.loctable"),
          plistBytes(QVariantMap{{QStringLiteral("en"), names}}, true));
}

// The bytes this process has read (rchar of /proc/self/io) as the file shows them, and with the
// read of the file itself, which the counter takes in only after it has been shown. What a piece of
// work reads is a later reading's `shown` less an earlier one's `withThisRead`; taking a fixed
// probe cost off instead is off by a byte whenever one of the file's numbers gains a digit.
struct BytesRead {
    // Both stay -1 when /proc/self/io cannot be opened or has no rchar line.
    qint64 shown = -1;
    qint64 withThisRead = -1;
};

// Reads the file in one unbuffered readAll and adds its length to the counter shown. Example:
// rchar 5000 in a 120-byte text gives {5000, 5120}.
BytesRead bytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray text = io.readAll();
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("rchar:")) {
            // Skips the six characters of "rchar:" and parses the rest as the count.
            const qint64 shown = line.mid(6).trimmed().toLongLong();
            return {shown, shown + text.size()};
        }
    }
    return {};
}

// Counts file opens in the watched folders while `work` runs: (image files, any file).
template <typename F> std::pair<int, int> opensDuring(F work) {
    // Watches are added before `work` and the queued events are drained only afterwards. The
    // descriptor is non-blocking, so the drain loop ends when read() finds the queue empty.
    // Watches are not recursive, which is why every image folder is added on its own.
    const int fd = inotify_init1(IN_NONBLOCK);
    for (const QString& folder : imageFolders)
        inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_OPEN);
    work();
    int images = 0;
    int files = 0;
    // Aligned so the bytes can be read in place as inotify_event headers.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (char* p = buffer; p < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            // Only events that carry a file name and are not about a directory count. Such an
            // event counts as a file, and as an image too when its lower-cased name ends in one of
            // the listed extensions.
            if (event->len > 0 && !(event->mask & IN_ISDIR)) {
                ++files;
                const QString name = QString::fromUtf8(event->name).toLower();
                for (const char* extension : {".heic", ".heif", ".jpg", ".jpeg", ".png", ".mov"})
                    if (name.endsWith(QLatin1String(extension)))
                        ++images;
            }
            // Each event is its fixed header followed by `len` bytes of name, so the next one
            // starts right after them.
            p += sizeof(inotify_event) + event->len;
        }
    }
    close(fd);
    return {images, files};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const host::HostRoot root(dir.path());
    host::HostPaths paths(root, QStringLiteral("bench"));
    BenchSystemInfo systemInfo;
    Platform platform;
    platform.paths = &paths;
    platform.systemInfo = &systemInfo;
    SystemWallpaperCatalog catalog(platform);
    generate(paths, catalog);

    // Anchor: walking the same folders recursively and stat-ing every entry, reading nothing.
    const QStringList roots{catalog.folders().desktopPicturesDirectory(),
                            catalog.folders().systemWallpapersDirectory(),
                            catalog.appleAerialsDirectory(), catalog.appSupportDirectory()};
    // The anchor's median over seven walks sets the scale for the scan ratio.
    std::vector<double> walks;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        qint64 entries = 0;
        for (const QString& folder : roots) {
            QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                it.next();
                // exists() makes every entry cost a stat, as the anchor intends; the count itself
                // is not printed.
                entries += it.fileInfo().exists() ? 1 : 0;
            }
        }
        walks.push_back(timer.nsecsElapsed() / 1e6);
    }

    std::vector<double> scans;
    qsizetype listed = 0;
    // items(true) is the scan being timed; `listed` keeps the size from the last run for the
    // report.
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        listed = catalog.items(true).size();
        scans.push_back(timer.nsecsElapsed() / 1e6);
    }
    const BytesRead before = bytesReadSoFar();
    // One further scan runs outside the timed runs, so watching opens and counting bytes does not
    // distort its timings.
    const auto [imageOpens, fileOpens] = opensDuring([&] { (void)catalog.items(true); });
    const qint64 scanBytes = bytesReadSoFar().shown - before.withThisRead;

    const int cachedCalls = 1000;
    QElapsedTimer timer;
    const BytesRead beforeCached = bytesReadSoFar();
    double cachedMs = 0;
    // The timer starts inside the watched work, so setting up the watches is not part of the
    // per-call time.
    const auto [cachedImageOpens, cachedFileOpens] = opensDuring([&] {
        timer.start();
        for (int i = 0; i < cachedCalls; ++i)
            (void)catalog.items(false);
        // The total is spread over the calls: 2 ms for 1000 calls gives 0.002 ms, printed as 2.00
        // us.
        cachedMs = double(timer.nsecsElapsed()) / 1e6 / cachedCalls;
    });
    const qint64 cachedBytes = bytesReadSoFar().shown - beforeCached.withThisRead;

    const double walk = bench::median(walks);
    const double scan = bench::median(scans);
    std::printf(
        "listed %lld entries; directory walk %.2f ms; scan %.2f ms; cached listing %.2f us\n",
        static_cast<long long>(listed), walk, scan, cachedMs * 1000);
    std::printf("scan read %lld bytes (image files hold %lld bytes); opened %d files, %d of them "
                "images; cached listing read %lld bytes and opened %d files\n",
                static_cast<long long>(scanBytes), static_cast<long long>(imageBytes), fileOpens,
                imageOpens, static_cast<long long>(cachedBytes), cachedFileOpens);
    bench::printRatio("catalog_scan_vs_directory_walk", scan / walk, "report", 7);
    // A target of 0.01 means one cached listing may cost at most a hundredth of a scan.
    bench::printRatio("catalog_cached_vs_scan", cachedMs / scan, "<= 0.01", 7);
    // The scan may read at most 5% of the bytes the image files hold; reading manifests and plists
    // stays far below that.
    bench::printRatio("catalog_scan_bytes_vs_image_bytes", double(scanBytes) / double(imageBytes),
                      "<= 0.05 (no image data read)");
    bench::printRatio("catalog_scan_image_files_opened", imageOpens, "0");
    // Image opens are also counted among the file opens, so the sum only tells zero from nonzero,
    // which is what the target asks.
    bench::printRatio("catalog_cached_files_opened", cachedFileOpens + cachedImageOpens, "0");
    bench::printRatio("catalog_cached_bytes_read", double(cachedBytes), "0");
    return 0;
}
