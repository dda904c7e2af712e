/*
 * Reads the desktop-pictures folder's hidden side files: ".thumbnails" holds a HEIC thumbnail per
 * picture, and ".orderedPictures.plist" gives a display order. orderedByAppleListing merges that
 * order with a locale-aware sort of the remaining names.
 */
#include "catalog/DesktopPicturesFolder.h"

#include "catalog/FolderListing.h"
#include "formats/PropertyList.h"

#include <QHash>
#include <QVariant>
#include <algorithm>

namespace plindo {

std::optional<QUrl> DesktopPicturesFolder::stillThumbnail(const QString& name) const {
    const QString path = folders_.desktopPicturesDirectory() + QStringLiteral("/.thumbnails/") +
                         name + QStringLiteral(".heic");
    if (!FolderListing::fileExists(path))
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

// The order list is read again on each call. A missing list, a non-array, or an array with any
// non-string entry is ignored entirely, and then every name is sorted in Finder order.
QStringList DesktopPicturesFolder::orderedByAppleListing(const QStringList& names) const {
    QHash<QString, qsizetype> rank;
    const auto order = PropertyList::readFile(folders_.desktopPicturesDirectory() +
                                              QStringLiteral("/.orderedPictures.plist"));
    if (order && order->typeId() == QMetaType::QVariantList) {
        const QVariantList entries = order->toList();
        const bool allStrings = std::all_of(entries.begin(), entries.end(), [](const QVariant& v) {
            return v.typeId() == QMetaType::QString;
        });
        if (allStrings) {
            // Each entry is ranked by its position with the extension dropped, so "Sonoma.heic"
            // ranks as "Sonoma". A name listed twice keeps its first position.
            for (qsizetype position = 0; position < entries.size(); ++position) {
                QString entry = entries.at(position).toString();
                // The extension belongs to the last path component only.
                const qsizetype slash = entry.lastIndexOf(QLatin1Char('/'));
                const qsizetype dot = entry.lastIndexOf(QLatin1Char('.'));
                if (dot > slash)
                    entry.truncate(dot);
                if (!rank.contains(entry))
                    rank.insert(entry, position);
            }
        }
    }

    // Finder order follows the user's locale.
    const QCollator finder = FolderListing::finderOrder();
    QStringList sorted = names;
    // Ranked names come before unranked ones. Collation ties fall back to code-unit comparison, so
    // the order is fully determined.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const QString& a, const QString& b) {
        const auto ra = rank.constFind(a);
        const auto rb = rank.constFind(b);
        const bool rankedA = ra != rank.constEnd();
        const bool rankedB = rb != rank.constEnd();
        if (rankedA && rankedB)
            return *ra < *rb;
        if (rankedA != rankedB)
            return rankedA;
        const int order = finder.compare(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    return sorted;
}

} // namespace plindo
