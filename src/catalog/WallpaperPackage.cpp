/*
 * Reads a wallpaper package's display name from its JSON metadata and picks which of its image
 * files to show. Files named "<width>x<height>" are ranked first by whether they are landscape and
 * then by pixel area; if no name has that form, the first file in the list is used.
 */
#include "catalog/WallpaperPackage.h"

#include "catalog/FolderListing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace plindo {

std::optional<QString> WallpaperPackage::nameFromMetadata(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue name =
        document.object().value(QStringLiteral("KPlugin")).toObject().value(QStringLiteral("Name"));
    if (!name.isString() || name.toString().trimmed().isEmpty())
        return std::nullopt;
    return name.toString().trimmed();
}

QString WallpaperPackage::bestImage(const QStringList& fileNames) {
    static const QRegularExpression size(QStringLiteral("^([0-9]{1,6})x([0-9]{1,6})$"));
    QString best;
    // Landscape first, then area; a later name wins nothing on a tie.
    std::pair<bool, qint64> bestRank{false, -1};
    for (const QString& fileName : fileNames) {
        const auto match = size.match(FolderListing::withoutExtension(fileName));
        if (!match.hasMatch())
            continue;
        const qint64 width = match.captured(1).toLongLong();
        const qint64 height = match.captured(2).toLongLong();
        // Pairs compare the landscape flag before the area. So 1920x1080, ranked (true, 2073600),
        // beats 2160x3840, ranked (false, 8294400). Because bestRank starts at (false, -1), even
        // "0x0" wins over no match.
        const std::pair<bool, qint64> rank{width >= height, width * height};
        if (rank > bestRank) {
            bestRank = rank;
            best = fileName;
        }
    }
    // No name had the size form, so list order decides.
    if (best.isEmpty() && !fileNames.isEmpty())
        return fileNames.first();
    return best;
}

} // namespace plindo
