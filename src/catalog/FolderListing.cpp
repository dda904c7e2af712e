/*
 * Folder-reading helpers for the scanners built on QDir and QFileInfo; any missing or unreadable
 * folder simply yields an empty result.
 */
#include "catalog/FolderListing.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

namespace plindo {

QFileInfoList FolderListing::entries(const QString& folder, QDir::Filters filters) {
    QDir dir(folder);
    if (!dir.exists())
        return {};
    // Hidden and System are always added, so dot files are listed; NoDotAndDotDot keeps "." and
    // ".." out whatever the caller passes.
    return dir.entryInfoList(filters | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

bool FolderListing::isPictureExtension(const QString& extension) {
    static const QStringList extensions{QStringLiteral("heic"), QStringLiteral("heif"),
                                        QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                        QStringLiteral("png")};
    // The comparison is done in lowercase, so "PNG" and "Jpeg" match.
    return extensions.contains(extension.toLower());
}

QFileInfoList FolderListing::images(const QString& folder) {
    QFileInfoList images;
    for (const QFileInfo& entry : entries(folder, QDir::Files)) {
        if (isPictureExtension(extensionOf(entry.fileName())))
            images.append(entry);
    }
    return images;
}

QSet<QString> FolderListing::fileNames(const QString& folder) {
    QSet<QString> names;
    for (const QFileInfo& entry : entries(folder, QDir::Files))
        names.insert(entry.fileName());
    return names;
}

QString FolderListing::withoutExtension(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a.tar.gz" gives "a.tar", ".hidden" gives an empty name, and a
    // name without a dot comes back whole.
    return dot < 0 ? fileName : fileName.left(dot);
}

QString FolderListing::extensionOf(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz", "name." gives an empty extension, and a name without a dot gives a
    // null string.
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QCollator FolderListing::finderOrder() {
    // The "C" locale has no collation rules (it would compare code points and ignore numbers), so
    // English rules stand in for it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    // Numeric mode puts "img2" before "img10", which a plain comparison of characters would
    // reverse.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool FolderListing::fileExists(const QString& path) {
    // False for folders as well as for missing paths.
    return QFileInfo(path).isFile();
}

} // namespace plindo
