// The demo system tree behind `plindo-host init --demo`: desktop pictures with the system's order
// list, thumbnails and ".wallpapers" folders, dynamic pictures known from ".madesktop" files and
// the desktop-picture asset list, the default picture, and the wallpaper agent's aerial manifest
// with its name table and thumbnails. Everything is drawn here; what must be fetched on demand is
// listed in ".plindo-host/demo-downloads.json" for the demo download server, which makes the
// media on first start.

#include "HostTools.h"
#include "formats/PropertyList.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace plindo::host {

namespace {

// The origin of every download link written below. The demo server announces this address so the
// host can route it to whichever port the server took.
const QString kServer = QStringLiteral("https://127.0.0.1:8443");

// A text-free landscape: sky gradient, a sun or moon, layered hills or waves.
QImage landscape(int width, int height, quint32 seed) {
    // Deterministic for a seed, so running init again draws the same pictures.
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int hue = int(random.bounded(360));
    // One picture in four is a night scene, with a darker sky and darker hills.
    const bool night = random.bounded(4) == 0;
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv(hue, night ? 160 : 120, night ? 60 : 230));
    sky.setColorAt(0.7, QColor::fromHsv((hue + 30) % 360, night ? 120 : 70, night ? 110 : 250));
    p.fillRect(image.rect(), sky);

    // The radius is 5–10% of the height. The disc is drawn over a glow three times as wide that
    // fades to full transparency.
    const double sunRadius = height * (0.05 + 0.05 * random.generateDouble());
    const QPointF sun(width * (0.15 + 0.7 * random.generateDouble()),
                      height * (0.15 + 0.25 * random.generateDouble()));
    QRadialGradient glow(sun, sunRadius * 3);
    glow.setColorAt(0, QColor(255, 250, 220, 200));
    glow.setColorAt(1, QColor(255, 250, 220, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(sun, sunRadius * 3, sunRadius * 3);
    p.setBrush(QColor(255, 248, 230));
    p.drawEllipse(sun, sunRadius, sunRadius);

    // Three to five ridges, each drawn over the ones before it, from 50% of the height downwards.
    const int layers = 3 + int(random.bounded(3));
    for (int layer = 0; layer < layers; ++layer) {
        // For example, with 4 layers the bases sit at 50%, 61.25%, 72.5% and 83.75% of the height.
        const double base = height * (0.5 + 0.45 * layer / layers);
        const double amplitude = height * (0.04 + 0.08 * random.generateDouble());
        const double frequency = 1.0 + 3.0 * random.generateDouble();
        const double phase = 6.28 * random.generateDouble();
        QPainterPath ridge;
        ridge.moveTo(0, height);
        // The step is width/64 but at least 4 pixels. Each point adds a second, faster sine at 40%
        // of the amplitude, so the ridges are not plain waves.
        for (int x = 0; x <= width; x += std::max(4, width / 64)) {
            const double t = double(x) / width;
            ridge.lineTo(x, base - amplitude * std::sin(t * frequency * 6.28 + phase) -
                                amplitude * 0.4 * std::sin(t * frequency * 17.0 + phase * 2));
        }
        ridge.lineTo(width, height);
        ridge.closeSubpath();
        // Each nearer ridge is 30 darker and night takes 60 more, clamped to 20..255. For example,
        // the fifth ridge at night would be -10 and becomes 20.
        const int value = std::clamp(170 - 30 * layer - (night ? 60 : 0), 20, 255);
        p.setBrush(QColor::fromHsv((hue + 180 + 15 * layer) % 360, 80 + 25 * layer, value));
        p.drawPath(ridge);
    }
    p.end();
    return image;
}

// A flat colour field with soft circles, like the system's "colours" pictures.
QImage colourField(int width, int height, QColor colour, quint32 seed) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A diagonal gradient from a lighter to a darker shade of the colour, then six circles with
    // alpha 70 at random sizes and places.
    QLinearGradient base(0, 0, width, height);
    base.setColorAt(0, colour.lighter(130));
    base.setColorAt(1, colour.darker(140));
    p.fillRect(image.rect(), base);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        QColor c = colour.lighter(100 + int(random.bounded(60)));
        c.setAlpha(70);
        p.setBrush(c);
        const double r = height * (0.2 + 0.4 * random.generateDouble());
        p.drawEllipse(QPointF(width * random.generateDouble(), height * random.generateDouble()), r,
                      r);
    }
    p.end();
    return image;
}

// The colour a "colours" picture is named after ("Hello Orange" is orange), or nothing for a
// picture whose name names no colour.
std::optional<QColor> namedColour(const QString& name) {
    // Hues for the colour words. Only the name's last word is compared, exactly and
    // case-sensitively.
    static const struct {
        const char* word;
        int hue;
    } colours[] = {{"Blue", 215}, {"Purple", 275}, {"Green", 125}, {"Yellow", 50}, {"Orange", 28}};
    // Only names with one of the three tested prefixes qualify; any other name stays a landscape
    // even if it ends in a colour word.
    if (!name.startsWith(QLatin1String("Mac ")) && !name.startsWith(QLatin1String("iMac ")) &&
        !name.startsWith(QLatin1String("Hello ")))
        return std::nullopt;
    const QString word = name.section(QLatin1Char(' '), -1);
    for (const auto& colour : colours) {
        if (word == QLatin1String(colour.word))
            return QColor::fromHsv(colour.hue, 190, 220);
    }
    return std::nullopt;
}

// Creates the parent folder of a file path and returns whether it exists afterwards.
bool ensureFolder(const QString& file) {
    return QDir().mkpath(QFileInfo(file).path());
}

// The file is replaced only when every byte was written; otherwise the uncommitted save is dropped
// and any old file stays. No failure is reported.
void writeBytes(const QString& path, const QByteArray& bytes) {
    ensureFolder(path);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        file.commit();
}

// A .png name in any case gets PNG at the default quality; any other name gets JPEG at quality 82.
void saveImage(const QImage& image, const QString& path) {
    ensureFolder(path);
    const bool png = path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
    image.save(path, png ? "PNG" : "JPEG", png ? -1 : 82);
}

// Returns empty bytes when the conversion yields no value. writeBytes then commits an empty file,
// since zero of zero bytes counts as fully written.
QByteArray plistBytes(const QVariant& value, bool binary) {
    return (binary ? PropertyList::toBinary(value) : PropertyList::toXml(value))
        .value_or(QByteArray());
}

// HEIC files are written by the `vips` command line (libheif), several at once; a picture whose
// conversion fails is simply left out, as a system without that thumbnail would be. Each run
// costs the encoder's start-up (about half a second), so the demo keeps to a handful.
class HeicBatch {
public:
    // Waiting in the destructor body, before scratch_ is destroyed, keeps the temporary PNGs in
    // place until every vips run has finished with them.
    ~HeicBatch() { wait(); }
    // Starts the conversion at once, so that it runs while the rest is drawn.
    void add(const QImage& image, const QString& heicPath) {
        // Numbered names keep the inputs of concurrent runs apart. If the PNG cannot be saved or
        // the folder made, that conversion is silently skipped.
        const QString png = scratch_.filePath(QString::number(++count_) + QStringLiteral(".png"));
        if (!image.save(png, "PNG") || !ensureFolder(heicPath))
            return;
        // Not waited for here; running_ owns the process until wait().
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("vips"),
                       {QStringLiteral("copy"), png, heicPath + QStringLiteral("[Q=60]")});
        running_.push_back(std::move(process));
    }
    // Waits up to 60 s per process and ignores the results, so a failed run simply leaves no HEIC
    // file. It can be called again; the list is emptied.
    void wait() {
        for (auto& process : running_)
            process->waitForFinished(60000);
        running_.clear();
    }

private:
    QTemporaryDir scratch_;
    int count_ = 0;
    std::vector<std::unique_ptr<QProcess>> running_;
};

// A name-based version-5 UUID in one fixed namespace, upper-case and without braces. The same key
// always yields the same id, which lets assets refer to their category and subcategory by
// recomputing it from the key.
QString uuidFor(const QString& name) {
    static const QUuid space =
        QUuid::fromString(QStringLiteral("{6f3b8a8e-3c2a-4d8e-9d7a-5b1f0c2e9a11}"));
    return QUuid::createUuidV5(space, name).toString(QUuid::WithoutBraces).toUpper();
}

// One still picture of the desktop folder.
struct Still {
    const char* name;
    const char* file;      // file name, with its extension
    const char* subfolder; // ".wallpapers" sub-folder, or nullptr for the top folder
    bool heicThumbnail;
};

// One dynamic picture. When hasMadesktop is false, only the asset list names it.
struct Dynamic {
    const char* id;
    const char* name;
    bool hasMadesktop;
    bool pngThumbnail; // thumbnailPath to a PNG; otherwise the system's ".heic" thumbnail
};

// One aerial of the manifest; its id is uuidFor(key).
struct Aerial {
    const char* key;  // name key, also what the id is derived from
    const char* name; // English display name ("" = no name key: the shot id is shown)
    const char* shotID;
    const char* category; // category key
    const char* subcategory;
    const char* variant; // nullptr, "" (a variant), or "portrait"
};

} // namespace

// Writes the demo tree under rootPath and then the download list for the demo server. Each drawn
// picture takes the next seed, so the tree comes out the same on every run.
void generateDemoSystem(const QString& rootPath) {
    const HostRoot root(rootPath);
    HostState state(root);
    // The user whose home receives the aerial files: the stored user, or else the default one.
    QString user = state.read().value(QStringLiteral("user")).toString();
    if (user.isEmpty())
        user = HostState::defaults().value(QStringLiteral("user")).toString();
    const HostPaths paths(root, user);
    const QString desktop = paths.system(QStringLiteral("/System/Library/Desktop Pictures"));
    HeicBatch heic;
    QJsonArray downloads;

    // Incremented before each picture, so every dynamic thumbnail, still and aerial scene gets its
    // own fixed seed.
    quint32 seed = 1;
    constexpr int kWidth = 1280;
    constexpr int kHeight = 800;

    // The default picture: the aerial default of a new system, and the still every display shows
    // until someone chooses another, as on a new Mac.
    const QString defaultStill = desktop + QStringLiteral("/Sequoia Sunrise.jpg");
    // Stored as a fully encoded file URL, so spaces become %20. A failure is only warned about,
    // and the tree is still written.
    const Result<QJsonObject> recorded = state.update([&](QJsonObject& s) {
        s.insert(QStringLiteral("defaultWallpaper"),
                 QUrl::fromLocalFile(defaultStill).toString(QUrl::FullyEncoded));
    });
    if (!recorded)
        qWarning("plindo-host: the default wallpaper was not recorded: %s",
                 qPrintable(recorded.error().localizedDescription()));
    // The default aerial uses its own fixed seed, independent of the running seed.
    heic.add(
        landscape(kWidth, kHeight, 4242),
        paths.system(QStringLiteral("/System/Library/Wallpapers/.default/DefaultAerial.heic")));

    // Dynamic pictures: named through the aerial name table, fetched as archives.
    static const Dynamic dynamics[] = {
        {"DynSonomaHills", "Sonoma Hills", true, true},
        {"DynVenturaWaves", "Ventura Waves", true, true},
        {"DynMontereyBay", "Monterey Bay", true, true}, // hidden by the still of the same name
        {"DynBigSurCliffs", "Big Sur Cliffs", true, true},
        {"DynCatalinaShore", "Catalina Shore", false, false},
        {"DynMojaveDunes", "Mojave Dunes", true, true},
        {"DynSolarGradients", "Solar Gradients", false, false},
    };
    // assets feeds the asset-list XML; dynamicNames seeds the English name table.
    QVariantList assets;
    QVariantMap dynamicNames;
    for (const Dynamic& dynamic : dynamics) {
        ++seed;
        const QString id = QString::fromUtf8(dynamic.id);
        const QString name = QString::fromUtf8(dynamic.name);
        dynamicNames.insert(id, name);
        const QImage thumbnail = landscape(320, 200, seed);
        const QString pngThumbnail =
            QStringLiteral("/System/Library/Desktop Pictures/.thumbnails/") + id +
            QStringLiteral(".png");
        // The PNG path is built system-relative because the .madesktop records it that way. The
        // HEIC thumbnail goes straight into the thumbnails folder and is absent if vips fails.
        if (dynamic.pngThumbnail)
            saveImage(thumbnail, paths.system(pngThumbnail));
        else
            heic.add(thumbnail,
                     desktop + QStringLiteral("/.thumbnails/") + id + QStringLiteral(".heic"));
        if (dynamic.hasMadesktop) {
            // An XML property list. thumbnailPath is added only for PNG thumbnails.
            QVariantMap description{{QStringLiteral("mobileAssetID"), id}};
            if (dynamic.pngThumbnail)
                description.insert(QStringLiteral("thumbnailPath"), pngThumbnail);
            writeBytes(desktop + QLatin1Char('/') + name + QStringLiteral(".madesktop"),
                       plistBytes(description, false));
        }
        // __BaseURL plus __RelativePath gives kServer/dynamic/ID.zip, the same path as the
        // download entry below.
        assets.append(QVariantMap{
            {QStringLiteral("DesktopPictureID"), id},
            {QStringLiteral("__BaseURL"), kServer + QStringLiteral("/dynamic/")},
            {QStringLiteral("__RelativePath"), id + QStringLiteral(".zip")},
            {QStringLiteral("AssetType"), QStringLiteral("com.apple.MobileAsset.DesktopPicture")}});
        // With prepareZip's defaults, each archive holds the picture at 1280x720 and a 480x270
        // JPEG preview.
        downloads.append(QJsonObject{
            {QStringLiteral("path"), QStringLiteral("/dynamic/") + id + QStringLiteral(".zip")},
            {QStringLiteral("kind"), QStringLiteral("zip")},
            {QStringLiteral("pictures"),
             QJsonArray{QStringLiteral("AssetData/") + id + QStringLiteral(".heic"),
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("AssetData/") + id +
                                                                 QStringLiteral("-preview.jpg")},
                                    {QStringLiteral("width"), 480}}}}});
    }
    // Written once after the loop and lists every dynamic, whether or not it has a .madesktop.
    writeBytes(
        paths.system(QStringLiteral("/System/Library/AssetsV2/com_apple_MobileAsset_DesktopPicture/"
                                    "com_apple_MobileAsset_DesktopPicture.xml")),
        plistBytes(QVariantMap{{QStringLiteral("Assets"), assets}}, false));

    // Still pictures.
    static const Still stills[] = {
        {"Sequoia Sunrise", "Sequoia Sunrise.jpg", nullptr, true},
        {"Sequoia Forest", "Sequoia Forest.jpg", nullptr, false},
        {"Sonoma Horizon", "Sonoma Horizon.jpg", "Sonoma Horizon", true},
        {"Sonoma Dunes", "Sonoma Dunes.jpg", nullptr, false},
        {"Ventura Graphic", "Ventura Graphic.png", nullptr, false},
        {"Ventura Coast", "Ventura Coast.jpg", nullptr, false},
        {"Monterey Bay", "Monterey Bay.jpg", nullptr, false},
        {"Monterey Dark", "Monterey Dark.jpg", "Monterey Dark", false},
        {"Big Sur Coastline", "Big Sur Coastline.jpg", nullptr, false},
        {"Big Sur Road", "Big Sur Road.jpg", nullptr, false},
        {"Catalina Evening", "Catalina Evening.jpg", nullptr, false},
        {"Catalina Island", "Catalina Island.jpg", nullptr, false},
        {"Mojave Day", "Mojave Day.jpg", nullptr, false},
        {"Mojave Day", "Mojave Day.jpg", "Mojave Day", false}, // the sub-folder's copy wins
        {"Mojave Night", "Mojave Night.jpg", nullptr, false},
        {"Mac Blue", "Mac Blue.png", nullptr, false},
        {"Mac Purple", "Mac Purple.png", nullptr, false},
        {"iMac Green", "iMac Green.png", nullptr, false},
        {"iMac Yellow", "iMac Yellow.png", nullptr, false},
        {"Hello Orange", "Hello Orange.png", nullptr, false},
        {"Lake 1", "Lake 1.jpg", nullptr, false},
        {"Lake 2", "Lake 2.jpg", nullptr, false},
        {"Lake 10", "Lake 10.jpg", nullptr, false},
        {"Peaks", "Peaks.jpg", nullptr, false},
        {"Meadow", "Meadow.jpg", "Meadow", false},
        {"Desert Dusk", "Desert Dusk.jpg", nullptr, false},
        {"Ocean Calm", "Ocean Calm.jpg", nullptr, false},
        {"Aurora", "Aurora.jpg", nullptr, false},
        {"Tahoe Dawn", "Tahoe Dawn.jpg", nullptr, false},
        {"Valley Fog", "Valley Fog.jpg", nullptr, false},
        {"Glacier", "Glacier.jpg", nullptr, false},
    };
    // Names that namedColour recognises get a colour field; all others get a landscape.
    for (const Still& still : stills) {
        ++seed;
        const QString name = QString::fromUtf8(still.name);
        const std::optional<QColor> colour = namedColour(name);
        const QImage image =
            colour ? colourField(kWidth, kHeight, *colour, seed) : landscape(kWidth, kHeight, seed);
        // The two "Mojave Day" entries land in different folders with different seeds, so the two
        // copies differ.
        const QString folder = still.subfolder ? desktop + QStringLiteral("/.wallpapers/") +
                                                     QString::fromUtf8(still.subfolder)
                                               : desktop;
        saveImage(image, folder + QLatin1Char('/') + QString::fromUtf8(still.file));
        // A 1280x800 picture scaled to fit 320x200 comes out at exactly 320x200.
        if (still.subfolder) // the system keeps a small copy beside it, which is never listed
            saveImage(image.scaled(320, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                      folder + QLatin1Char('/') + name + QStringLiteral(" Thumbnail.png"));
        // HEIC thumbnails are named after the picture's name, without its file extension.
        if (still.heicThumbnail)
            heic.add(image.scaled(320, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation),
                     desktop + QStringLiteral("/.thumbnails/") + name + QStringLiteral(".heic"));
    }
    // The system's display order: some names with, some without their extension; the rest
    // follows in Finder order.
    writeBytes(
        desktop + QStringLiteral("/.orderedPictures.plist"),
        plistBytes(
            QStringList{QStringLiteral("Sequoia Sunrise.jpg"), QStringLiteral("Sequoia Forest"),
                        QStringLiteral("Sonoma Horizon.jpg"), QStringLiteral("Sonoma Dunes"),
                        QStringLiteral("Ventura Graphic.png"), QStringLiteral("Ventura Coast"),
                        QStringLiteral("Monterey Bay"), QStringLiteral("Monterey Dark.jpg"),
                        QStringLiteral("Big Sur Coastline"), QStringLiteral("Big Sur Road"),
                        QStringLiteral("Catalina Evening"), QStringLiteral("Catalina Island"),
                        QStringLiteral("Mojave Day"), QStringLiteral("Mojave Night"),
                        QStringLiteral("DynSonomaHills"), QStringLiteral("DynVenturaWaves")},
            false));

    // Aerials: the agent's manifest, its name table and thumbnails.
    struct Category {
        const char* key;
        const char* name;
        int preferredOrder; // -1: none (ranked by position)
        QStringList subcategories;
    };
    const Category categories[] = {
        {"AerialCategoryLandscapes",
         "Landscapes",
         1,
         {QStringLiteral("AerialSubcategoryTahoe"), QStringLiteral("AerialSubcategorySequoia"),
          QStringLiteral("AerialSubcategorySonoma"), QStringLiteral("AerialSubcategoryYosemite")}},
        {"AerialCategoryCities",
         "Cities",
         2,
         {QStringLiteral("AerialSubcategoryGoldenGate"),
          QStringLiteral("AerialSubcategoryNewYork")}},
        {"AerialCategoryUnderwater", "Underwater", 3, {}},
        {"AerialCategorySpace", "Earth", 0, {}},
        {"AerialCategoryMac", "Mac", -1, {}},
    };
    static const Aerial aerials[] = {
        {"AerialNameTahoeDay", "Tahoe Day", "TAHOE_DAY_A001", "AerialCategoryLandscapes",
         "AerialSubcategoryTahoe", nullptr},
        {"AerialNameTahoeEvening", "Evening", "TAHOE_EVENING_A002", "AerialCategoryLandscapes",
         "AerialSubcategoryTahoe", ""},
        {"AerialNameTahoeDayPortrait", "Tahoe Day", "TAHOE_DAY_P001", "AerialCategoryLandscapes",
         "AerialSubcategoryTahoe", "portrait"},
        {"AerialNameSequoiaGrove", "Sequoia Grove", "SEQ_GROVE_001", "AerialCategoryLandscapes",
         "AerialSubcategorySequoia", nullptr},
        {"AerialNameSonomaValley", "Sonoma Valley", "SNM_VALLEY_002", "AerialCategoryLandscapes",
         "AerialSubcategorySonoma", nullptr},
        {"AerialNameYosemiteFalls", "", "YOSEMITE_FALLS_A014", "AerialCategoryLandscapes",
         "AerialSubcategoryYosemite", nullptr},
        {"AerialNameGoldenGateFog", "Golden Gate Fog", "SF_GG_FOG_003", "AerialCategoryCities",
         "AerialSubcategoryGoldenGate", nullptr},
        {"AerialNameNewYorkNight", "New York Night", "NY_NIGHT_A008", "AerialCategoryCities",
         "AerialSubcategoryNewYork", nullptr},
        {"AerialNameKelpForest", "Kelp Forest", "UW_KELP_001", "AerialCategoryUnderwater", nullptr,
         nullptr},
        {"AerialNameReefShallows", "", "UW_REEF_SHALLOWS_B2", "AerialCategoryUnderwater", nullptr,
         nullptr},
        {"AerialNameEarthAurora", "Aurora Over Earth", "ISS_AURORA_0042", "AerialCategorySpace",
         nullptr, nullptr},
        {"AerialNameEarthSunrise", "Sunrise Over Earth", "ISS_SUNRISE_0007", "AerialCategorySpace",
         nullptr, nullptr},
        {"AerialNameMacBlue", "Blue Drift", "MAC_BLUE_01", "AerialCategoryMac", nullptr, nullptr},
        {"AerialNameMacPurple", "Purple Drift", "MAC_PURPLE_01", "AerialCategoryMac", nullptr,
         nullptr},
    };

    // English starts from the dynamic names, so one table serves both dynamics and aerials. German
    // gets only the category names and one aerial name below.
    QVariantMap english = dynamicNames;
    QVariantMap german;
    QJsonArray categoryList;
    for (const Category& category : categories) {
        const QString key = QString::fromUtf8(category.key);
        // The category id is uuidFor(key), which matches what each aerial's categories array
        // computes from its category key.
        QJsonObject object{
            {QStringLiteral("id"), uuidFor(key)},
            {QStringLiteral("localizedNameKey"), key},
            {QStringLiteral("localizedDescriptionKey"), key + QStringLiteral("Description")}};
        // A negative order leaves the key out.
        if (category.preferredOrder >= 0)
            object.insert(QStringLiteral("preferredOrder"), category.preferredOrder);
        QJsonArray subcategories;
        for (const QString& sub : category.subcategories) {
            subcategories.append(QJsonObject{{QStringLiteral("id"), uuidFor(sub)},
                                             {QStringLiteral("localizedNameKey"), sub}});
            // Strips the prefix, so AerialSubcategoryTahoe gives Tahoe; the two run-together names
            // get a space.
            const QString shortName = sub.mid(QStringLiteral("AerialSubcategory").size());
            english.insert(sub, shortName == QLatin1String("GoldenGate")
                                    ? QStringLiteral("Golden Gate")
                                : shortName == QLatin1String("NewYork") ? QStringLiteral("New York")
                                                                        : shortName);
        }
        object.insert(QStringLiteral("subcategories"), subcategories);
        categoryList.append(object);
        english.insert(key, QString::fromUtf8(category.name));
        german.insert(key, QString::fromUtf8(category.name));
    }

    const QString aerialsFolder =
        paths.home(QStringLiteral("Library/Application Support/com.apple.wallpaper/aerials"));
    QJsonArray assetList;
    // Becomes each asset's preferredOrder, 0 to 13 in table order. It is already incremented when
    // the thumbnail check below runs.
    int index = 0;
    for (const Aerial& aerial : aerials) {
        ++seed;
        const QString key = QString::fromUtf8(aerial.key);
        const QString id = uuidFor(key);
        // Only the "portrait" variant swaps the scene, thumbnail and movie dimensions.
        const bool portrait =
            aerial.variant && QLatin1String(aerial.variant) == QLatin1String("portrait");
        // The movie URL names the asset id, which is also the download path added below.
        QJsonObject object{
            {QStringLiteral("id"), id},
            {QStringLiteral("shotID"), QString::fromUtf8(aerial.shotID)},
            {QStringLiteral("accessibilityLabel"), QString::fromUtf8(aerial.name)},
            {QStringLiteral("url-4K-SDR-240FPS"),
             kServer + QStringLiteral("/aerials/") + id + QStringLiteral(".mov")},
            {QStringLiteral("categories"), QJsonArray{uuidFor(QString::fromUtf8(aerial.category))}},
            {QStringLiteral("includeInShuffle"), true},
            {QStringLiteral("pointsOfInterest"), QJsonObject{}},
            {QStringLiteral("preferredOrder"), index++},
        };
        // An empty name gets no name key and no table entry, which leaves accessibilityLabel
        // empty.
        if (*aerial.name) {
            object.insert(QStringLiteral("localizedNameKey"), key);
            english.insert(key, QString::fromUtf8(aerial.name));
        }
        if (aerial.subcategory)
            object.insert(QStringLiteral("subcategories"),
                          QJsonArray{uuidFor(QString::fromUtf8(aerial.subcategory))});
        // nullptr adds no variant key. An empty string adds an empty variant object, and
        // "portrait" adds one with the orientation.
        if (aerial.variant) {
            QJsonObject variant;
            if (portrait)
                variant.insert(QStringLiteral("orientation"), QStringLiteral("portrait"));
            object.insert(QStringLiteral("variant"), variant);
        }
        assetList.append(object);
        // The movie is a slow pan over a larger drawing of the tile's own picture, so what
        // plays looks like the tile it was chosen from.
        const QImage scene = portrait ? landscape(720, 1280, seed) : landscape(1280, 720, seed);
        // The full-size scene is kept in the state directory; the download's scene field points
        // prepareVideo at it.
        const QString scenePath =
            root.stateDirectory() + QStringLiteral("/demo-scenes/") + id + QStringLiteral(".png");
        saveImage(scene, scenePath);
        // index is post-incremented, so this skips the tenth aerial, the one with preferredOrder 9
        // (UW_REEF_SHALLOWS_B2).
        if (index != 10) // one aerial without a thumbnail, as happens on a fresh system
            saveImage(scene.scaled(portrait ? QSize(180, 320) : QSize(320, 180),
                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                      aerialsFolder + QStringLiteral("/thumbnails/") + id + QStringLiteral(".png"));
        // Every movie lasts 6 s: 540x960 for portrait and 960x540 otherwise, panning across the
        // saved scene.
        downloads.append(QJsonObject{
            {QStringLiteral("path"), QStringLiteral("/aerials/") + id + QStringLiteral(".mov")},
            {QStringLiteral("kind"), QStringLiteral("video")},
            {QStringLiteral("seconds"), 6},
            {QStringLiteral("width"), portrait ? 540 : 960},
            {QStringLiteral("height"), portrait ? 960 : 540},
            {QStringLiteral("scene"), scenePath}});
    }
    // initialAssetCount is the number of assets written.
    const QJsonObject manifest{{QStringLiteral("version"), 1},
                               {QStringLiteral("localizationVersion"), QStringLiteral("17.0")},
                               {QStringLiteral("initialAssetCount"), assetList.size()},
                               {QStringLiteral("categories"), categoryList},
                               {QStringLiteral("assets"), assetList}};
    writeBytes(aerialsFolder + QStringLiteral("/manifest/entries.json"),
               QJsonDocument(manifest).toJson(QJsonDocument::Indented));
    // The name table: English as a dictionary, German stored as embedded property-list data.
    german.insert(QStringLiteral("AerialNameTahoeDay"), QStringLiteral("Tahoe am Tag"));
    // plistBytes is applied twice here, so a failed inner conversion leaves an empty de value
    // instead of stopping the write.
    writeBytes(aerialsFolder +
                   QStringLiteral("/manifest/TVIdleScreenStrings.bundle/Contents/Resources/"
                                  "Localizable.nocache.loctable"),
               plistBytes(QVariantMap{{QStringLiteral("en"), english},
                                      {QStringLiteral("de"), plistBytes(german, true)}},
                          true));
    // Only the folder is made; no movie is written here.
    QDir().mkpath(aerialsFolder + QStringLiteral("/videos"));

    // Lets every HEIC conversion end before the function finishes; the destructor would also wait.
    heic.wait();

    // Written last, after every scene file has been saved, so each scene path the list names
    // already exists.
    const QByteArray list = QJsonDocument(downloads).toJson(QJsonDocument::Indented);
    writeBytes(root.stateDirectory() + QStringLiteral("/demo-downloads.json"), list);
}

} // namespace plindo::host
