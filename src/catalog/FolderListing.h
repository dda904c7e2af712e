#pragma once

#include <QCollator>
#include <QDir>
#include <QFileInfoList>
#include <QSet>
#include <QString>

namespace plindo {

// How the scanners read folders: every failure gives an empty answer, never an error.
class FolderListing {
public:
    // The entries of a folder, hidden ones included; empty when it cannot be listed. Sorted by
    // name so that listings do not depend on the file system's own order.
    static QFileInfoList entries(const QString& folder, QDir::Filters filters);
    // The files of a folder whose lowercased extension is a picture's (heic, heif, jpg, jpeg, png).
    static QFileInfoList images(const QString& folder);
    // The file names of a folder's files, for lookups that would otherwise probe file by file.
    static QSet<QString> fileNames(const QString& folder);

    static bool isPictureExtension(const QString& extension);
    // The last path component without its extension (the text after the last dot, with the dot).
    static QString withoutExtension(const QString& fileName);
    static QString extensionOf(const QString& fileName);
    static bool fileExists(const QString& path);
    // Finder order: the user's locale, numbers compared by value, letter case ignored.
    static QCollator finderOrder();
};

} // namespace plindo
