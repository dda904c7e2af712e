/*
 * Keeps a copy of the wallpaper package, carried in the binary's Qt resources, where Plasma loads
 * it. files reads the carried copy; searchFolders lists the user folder then each system data
 * folder; loadedFolder picks the first with package metadata. ensureInstalled compares that folder
 * byte for byte with the carried copy and, when they differ, builds a fresh folder beside the user
 * one and swaps it in by renames.
 */
#include "platform/plasma/PlasmaWallpaperPackage.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace plindo::desktop {

namespace {

const QString resourceRoot = QStringLiteral(":/plasma/com.plindo.video");

QString relativeFolder() {
    return QStringLiteral("/plasma/wallpapers/") + PlasmaWallpaperPackage::id;
}

// Every carried file must exist with the same bytes; extra files in the folder do not count, and
// an empty map holds for any folder.
bool holds(const QString& folder, const QMap<QString, QByteArray>& files) {
    for (auto file = files.begin(); file != files.end(); ++file) {
        QFile onDisk(folder + u'/' + file.key());
        if (!onDisk.open(QIODevice::ReadOnly) || onDisk.readAll() != file.value())
            return false;
    }
    return true;
}

// Writes the package into `folder`, which exists and is empty.
bool writeInto(const QString& folder, const QMap<QString, QByteArray>& files) {
    // Files get owner read-write and read for group and others, set outright so the result does
    // not depend on the umask; folders add the execute bits so they can be entered.
    const QFile::Permissions readable =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions enterable =
        readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    for (auto file = files.begin(); file != files.end(); ++file) {
        const QString path = folder + u'/' + file.key();
        // Folders for nested files are made as needed, e.g. a/b for a file keyed a/b/c.
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        QFile out(path);
        // A short write or a failed flush counts as failure, so a half-written package is never
        // reported as written.
        if (!out.open(QIODevice::WriteOnly) || out.write(file.value()) != file.value().size() ||
            !out.flush() || !out.setPermissions(readable))
            return false;
    }
    // Folder permissions are set only after every file is in place, the top folder last.
    QDirIterator folders(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext())
        if (!QFile::setPermissions(folders.next(), enterable))
            return false;
    return QFile::setPermissions(folder, enterable);
}

} // namespace

PlasmaWallpaperPackage::PlasmaWallpaperPackage(QString userDataHome, QStringList systemDataDirs)
    : userDataHome_(std::move(userDataHome)), systemDataDirs_(std::move(systemDataDirs)) {}

PlasmaWallpaperPackage PlasmaWallpaperPackage::forSession() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    // The first GenericDataLocation is the user's writable one; the rest are the system folders in
    // their order.
    const QString home = folders.isEmpty() ? QString() : folders.takeFirst();
    return PlasmaWallpaperPackage(home, folders);
}

QMap<QString, QByteArray> PlasmaWallpaperPackage::files() {
    QMap<QString, QByteArray> files;
    QDirIterator it(resourceRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName().mid(resourceRoot.size() + 1), file.readAll());
    }
    return files;
}

QString PlasmaWallpaperPackage::userFolder() const {
    return userDataHome_ + relativeFolder();
}

QStringList PlasmaWallpaperPackage::searchFolders() const {
    QStringList folders{userFolder()};
    for (const QString& dataDir : systemDataDirs_)
        folders.append(dataDir + relativeFolder());
    return folders;
}

QString PlasmaWallpaperPackage::loadedFolder() const {
    for (const QString& folder : searchFolders())
        if (QFileInfo::exists(folder + QStringLiteral("/metadata.json")) ||
            QFileInfo::exists(folder + QStringLiteral("/metadata.desktop")))
            return folder;
    return {};
}

bool PlasmaWallpaperPackage::loadsOurs() const {
    const QString folder = loadedFolder();
    return !folder.isEmpty() && holds(folder, files());
}

Result<QString> PlasmaWallpaperPackage::ensureInstalled() const {
    const QMap<QString, QByteArray> ours = files();
    if (ours.isEmpty())
        return Error::platform(QStringLiteral("This copy of Plindo carries no Plasma wallpaper."));
    // When the loaded package, user or system, already matches, nothing is written and that folder
    // is returned.
    if (const QString loaded = loadedFolder(); !loaded.isEmpty() && holds(loaded, ours))
        return loaded;

    const QString target = userFolder();
    const QString parent = QFileInfo(target).path();
    const Error failed = Error::platform(
        QStringLiteral("Plindo couldn't install its movie wallpaper for Plasma into %1.")
            .arg(parent));
    if (!QDir().mkpath(parent))
        return failed;
    // The new package grows beside the old one and takes its place by renames.
    QTemporaryDir fresh(parent + QStringLiteral("/.") + id + QStringLiteral("-new-XXXXXX"));
    if (!fresh.isValid() || !writeInto(fresh.path(), ours))
        return failed;
    QTemporaryDir old(parent + QStringLiteral("/.") + id + QStringLiteral("-old-XXXXXX"));
    const bool replacing = QFileInfo::exists(target);
    if (replacing) {
        // The temporary dir only reserves a unique name: it is removed and the old package renamed
        // into its place, and `old` deletes it when it goes out of scope.
        if (!old.isValid() || !QDir().rmdir(old.path()) || !QDir().rename(target, old.path()))
            return failed;
    }
    if (!QDir().rename(fresh.path(), target)) {
        // When the swap fails, the old package is renamed back so the target is not left missing.
        if (replacing)
            QDir().rename(old.path(), target);
        return failed;
    }
    // The fresh folder now sits at target; auto-removal is switched off so its destructor leaves
    // that path alone.
    fresh.setAutoRemove(false);
    return target;
}

} // namespace plindo::desktop
