/*
 * Saves a QImage as a PNG file named after a hash of its pixels and its size, in one folder under
 * one prefix, and tells whether a path is one of those files. save turns a null image into one
 * black pixel, makes the folder if needed, writes the file only when no file has that name yet,
 * and then removes the folder's other prefixed PNGs unless keepOlder is set.
 */
#include "platform/desktop/SavedPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace plindo::desktop {

Result<QString> SavedPictures::save(const QImage& image, bool keepOlder) const {
    QImage shown = image;
    if (shown.isNull()) {
        shown = QImage(1, 1, QImage::Format_RGB32);
        shown.fill(Qt::black);
    }
    // The name comes from the pixel bytes plus the width and height, for example prefix + 16 hex
    // digits + "-1920x1080.png", so saving the same picture twice finds the same file.
    const size_t hash = qHashBits(shown.constBits(), size_t(shown.sizeInBytes()));
    const QString name = prefix_ + QStringLiteral("%1-%2x%3.png")
                                       .arg(quint64(hash), 16, 16, QLatin1Char('0'))
                                       .arg(shown.width())
                                       .arg(shown.height());
    QDir folder(folder_);
    if (!folder.mkpath(QStringLiteral(".")))
        return Error::platform(QStringLiteral("Plindo can't make its folder ") + folder_);
    const QString path = folder.filePath(name);
    // An existing file with that name already holds these pixels, so it is not written again;
    // QSaveFile commits the file only once the writing is done.
    if (!QFileInfo::exists(path)) {
        QSaveFile file(path);
        QImageWriter writer(&file, "png");
        // The lightest compression: the file is read once by the desktop, and writing it runs on
        // the main thread.
        writer.setQuality(90);
        if (!file.open(QIODevice::WriteOnly) || !writer.write(shown) || !file.commit())
            return Error::platform(QStringLiteral("Plindo can't save the desktop picture in ") +
                                   folder_);
    }
    if (keepOlder)
        return path;
    // Only files matching the prefix and ".png" are removed.
    for (const QString& old : folder.entryList({prefix_ + QStringLiteral("*.png")}, QDir::Files))
        if (old != name)
            folder.remove(old);
    return path;
}

bool SavedPictures::holds(const QString& file) const {
    const QFileInfo info(file);
    // The file must lie directly in the folder, not in a subfolder, and only its name is checked
    // against the prefix.
    return info.absolutePath() == QFileInfo(folder_).absoluteFilePath() &&
           info.fileName().startsWith(prefix_);
}

} // namespace plindo::desktop
