/*
 * Holds the open panel's state for QML. open records the side that asked and shows the panel.
 * finish hides it and, when a file came back, emits chosen for that side. folder and filters say
 * where the panel starts and what it lists.
 */
#include "ui/OpenPanelModel.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace plindo {

OpenPanelModel::OpenPanelModel(const Paths* paths, QObject* parent)
    : QObject(parent), paths_(paths) {}

QUrl OpenPanelModel::folder() const {
    if (!paths_)
        return QUrl::fromLocalFile(QDir::homePath());
    const QString pictures = paths_->picturesDirectory();
    // The home folder is used whenever the pictures path is not an existing directory.
    return QUrl::fromLocalFile(QFileInfo(pictures).isDir() ? pictures : paths_->homeDirectory());
}

QStringList OpenPanelModel::filters() {
    QStringList patterns;
    // Each glob pattern of every "image/" and "video/" type is added once, then sorted into a
    // single filter string.
    for (const QMimeType& type : QMimeDatabase().allMimeTypes()) {
        if (!type.name().startsWith(QLatin1String("image/")) &&
            !type.name().startsWith(QLatin1String("video/")))
            continue;
        for (const QString& pattern : type.globPatterns())
            if (!patterns.contains(pattern))
                patterns << pattern;
    }
    patterns.sort();
    return {QStringLiteral("Images and movies (%1)").arg(patterns.join(QLatin1Char(' ')))};
}

void OpenPanelModel::open(ImportTarget target) {
    target_ = target;
    isOpen_ = true;
    emit changed();
}

void OpenPanelModel::finish(const QUrl& file) {
    isOpen_ = false;
    emit changed();
    // A cancel only reports the panel closing; target_ keeps the last side until the next open.
    if (!file.isEmpty())
        emit chosen(target_, file);
}

} // namespace plindo
