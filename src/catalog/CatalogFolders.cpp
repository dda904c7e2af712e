/*
 * Derives every folder the catalog uses from `Paths`. The program's own folders are fixed
 * sub-folders of the application-support folder, system folders are resolved through
 * Paths::system, and the agent's through Paths::home. It also creates the program's folders on
 * request and turns display names into file names.
 */
#include "catalog/CatalogFolders.h"

#include "platform/Paths.h"

#include <QDir>

namespace plindo {

QString CatalogFolders::appSupportDirectory() const {
    return paths_.applicationSupportDirectory() + QStringLiteral("/Plindo");
}
QString CatalogFolders::aerialsDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Aerials");
}
QString CatalogFolders::dynamicDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Dynamic");
}
QString CatalogFolders::postersDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Posters");
}
QString CatalogFolders::dropsDirectory() const {
    return appSupportDirectory() + QStringLiteral("/Drops");
}
QString CatalogFolders::desktopPicturesDirectory() const {
    return paths_.system(QStringLiteral("/System/Library/Desktop Pictures"));
}
QString CatalogFolders::systemWallpapersDirectory() const {
    return paths_.system(QStringLiteral("/System/Library/Wallpapers"));
}
QString CatalogFolders::legacyAerialResourcesDirectory() const {
    return paths_.system(QStringLiteral(
        "/System/Library/PrivateFrameworks/WallpaperAerialAssets.framework/Resources"));
}
QString CatalogFolders::appleAerialsDirectory() const {
    return paths_.home(QStringLiteral("Library/Application Support/com.apple.wallpaper/aerials"));
}
QString CatalogFolders::appleAerialVideosDirectory() const {
    return appleAerialsDirectory() + QStringLiteral("/videos");
}

// mkpath also creates missing parents and treats an existing folder as success, so repeated calls
// are harmless.
void CatalogFolders::makeDirectories() const {
    QDir root;
    for (const QString& folder :
         {appSupportDirectory(), aerialsDirectory(), dynamicDirectory(), postersDirectory()})
        root.mkpath(folder);
}

// Characters are replaced one for one, so only trimming changes the length. For example, "  a/b: c
// " becomes "a-b- c".
QString CatalogFolders::sanitized(const QString& name) {
    static const QString forbidden = QStringLiteral("/\\:?%*|\"<>");
    QString result = name;
    for (QChar& c : result) {
        if (forbidden.contains(c))
            c = QLatin1Char('-');
    }
    qsizetype start = 0;
    qsizetype end = result.size();
    // Besides space and tab, any Unicode space separator such as a no-break space counts as blank;
    // newlines do not.
    auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') ||
               c.category() == QChar::Separator_Space;
    };
    // start and end close in from both ends; when every character is blank they meet and the
    // result is empty.
    while (start < end && isBlank(result.at(start)))
        ++start;
    while (end > start && isBlank(result.at(end - 1)))
        --end;
    result = result.mid(start, end - start);
    // "." and ".." would name the folder itself or its parent when used as a folder name.
    if (result.isEmpty() || result == QLatin1String(".") || result == QLatin1String(".."))
        return QStringLiteral("wallpaper");
    return result;
}

} // namespace plindo
