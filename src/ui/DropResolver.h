#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QMimeData;

namespace plindo {

// Turns what was dropped on a preview into one file: a dragged file is used where it is (its path
// standardized, nothing copied); image or movie data without a file is written into the Drops
// folder as "drop-XXXXXXXX.<ext>". Anything else yields nothing. Only the first item counts.
class DropResolver {
public:
    explicit DropResolver(QString dropsDirectory) : dropsDirectory_(std::move(dropsDirectory)) {}

    std::optional<QUrl> resolve(const QMimeData& data) const;

    // The first of the offered types, in the offered order, that the type database knows and that
    // is an image or, failing that for the same entry, a movie, named as offered.
    struct PickedType {
        QString name;
        bool isMovie = false;
        QString preferredSuffix;
    };
    static std::optional<PickedType> pickDataType(const QStringList& formats);
    // The type's own extension, or "mov" for a movie and "png" for an image when it has none.
    static QString extensionFor(const QString& preferredSuffix, bool isMovie);

    // Writes the data atomically under a fresh name; none when the write fails.
    std::optional<QUrl> persist(const QByteArray& data, const QString& extension) const;

    // A file URL with "." and ".." resolved; symbolic links are kept.
    static QUrl standardizedFileURL(const QUrl& url);

private:
    QString dropsDirectory_;
};

} // namespace plindo
