/*
 * Reads and writes the screen locker's wallpaper entries by running kreadconfig5 and kwriteconfig5
 * through the ToolRunner, one process per entry, and announces a change over D-Bus when the write
 * tool cannot. Public methods take the mutex and then call readLocked, writeEntry and notify,
 * which expect it held; QMutex is not recursive, so those helpers must never call the public ones.
 * readLocked keeps its last result and reuses it while the file's modification time is unchanged,
 * and write drops it after changing anything. written_ holds what Plindo last wrote, and
 * outsideChoice compares the current read against it.
 */
#include "platform/plasma/KScreenLockerConfig.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFileInfo>
#include <QHash>
#include <QMutexLocker>

namespace plindo::desktop {

namespace {

using ChangedKeys = QHash<QString, QByteArrayList>;

const QStringList greeter{QStringLiteral("Greeter")};
const QString pluginKey = QStringLiteral("WallpaperPlugin");

// The groups holding a plugin's entries: for example, plugin "x" gives Greeter, Wallpaper, x,
// General.
QStringList generalOf(const QString& plugin) {
    return {QStringLiteral("Greeter"), QStringLiteral("Wallpaper"), plugin,
            QStringLiteral("General")};
}

// Each group becomes its own --group option, in order, so the groups above give "--file
// kscreenlockerrc --group Greeter --group Wallpaper --group x --group General".
QStringList groupArguments(const QStringList& groups) {
    QStringList arguments{QStringLiteral("--file"), KScreenLockerConfig::file};
    for (const QString& group : groups)
        arguments << QStringLiteral("--group") << group;
    return arguments;
}

// Used when the tool could not be run at all, as opposed to running and failing; only the
// program's file name is shown.
Error missingTool(const QString& tool) {
    return Error::platform(QStringLiteral("Plindo can't reach the lock screen's settings: KDE's "
                                          "%1 is missing (package libkf5config-bin).")
                               .arg(QFileInfo(tool).fileName()));
}

// A missing file yields a null QDateTime, which equals another null one, so a read cached while
// the file was missing stays valid until the file appears.
QDateTime modifiedAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

KScreenLockerConfig::KScreenLockerConfig(ToolRunner& tools, QString configHome, QDBusConnection bus)
    : tools_(tools), configHome_(std::move(configHome)), bus_(std::move(bus)) {
    // Registering both types lets a QVariant carry them, so notify can marshal the change map into
    // a D-Bus signal.
    qDBusRegisterMetaType<QByteArrayList>();
    qDBusRegisterMetaType<ChangedKeys>();
}

Result<QString> KScreenLockerConfig::readEntry(const QStringList& groups, const QString& key,
                                               const QString& fallback) const {
    QStringList arguments = groupArguments(groups);
    // With --default, the tool prints the fallback when the key is absent instead of failing.
    arguments << QStringLiteral("--key") << key << QStringLiteral("--default") << fallback;
    const Result<ToolOutput> output = tools_.run(readTool, arguments);
    if (!output)
        return missingTool(readTool);
    if (output->status != 0)
        return Error::platform(QStringLiteral("kreadconfig5 couldn't read the lock screen's "
                                              "settings: ") +
                               QString::fromUtf8(output->standardError).trimmed());
    // Only one trailing newline is removed, so "foo\n" becomes "foo" and any other whitespace in
    // the value is kept.
    QString value = QString::fromUtf8(output->standardOutput);
    if (value.endsWith(QLatin1Char('\n')))
        value.chop(1);
    return value;
}

Result<PlasmaWallpaper> KScreenLockerConfig::readLocked() const {
    const QDateTime modified = modifiedAt(path());
    // A cached read is reused only when the modification time matches the one recorded with it; a
    // failed read is never cached, so the next call runs the tools again.
    if (cached_ && cachedAt_ == modified)
        return *cached_;
    // With no WallpaperPlugin entry, the tool prints the image plugin as the fallback.
    const Result<QString> plugin = readEntry(greeter, pluginKey, PlasmaWallpaper::imagePlugin);
    if (!plugin)
        return plugin.error();
    PlasmaWallpaper wallpaper{plugin.value(), {}, {}, {}};
    const QStringList general = generalOf(wallpaper.plugin);
    // Reads one key of the plugin's General group and turns it into a URL; the first failing read
    // ends readLocked with its error.
    const auto entry = [&](const QString& key, QUrl& into) -> Result<void> {
        const Result<QString> value = readEntry(general, key, {});
        if (!value)
            return value.error();
        into = PlasmaWallpaper::urlOfEntry(value.value());
        return Result<void>::success();
    };
    // Entries are read only for the image and video plugins; any other plugin comes back with
    // image, movie and poster left empty.
    if (wallpaper.plugin == PlasmaWallpaper::imagePlugin) {
        if (Result<void> read = entry(QStringLiteral("Image"), wallpaper.image); !read)
            return read.error();
    } else if (wallpaper.plugin == PlasmaWallpaper::videoPlugin) {
        for (auto [key, into] : {std::pair{QStringLiteral("Movie"), &wallpaper.movie},
                                 std::pair{QStringLiteral("Poster"), &wallpaper.poster}})
            if (Result<void> read = entry(key, *into); !read)
                return read.error();
    }
    // The modification time was taken before the tools ran, so a change made during the read makes
    // the next call read again.
    cached_ = wallpaper;
    cachedAt_ = modified;
    return wallpaper;
}

Result<PlasmaWallpaper> KScreenLockerConfig::read() const {
    QMutexLocker lock(&mutex_);
    return readLocked();
}

std::optional<PlasmaWallpaper> KScreenLockerConfig::written() const {
    QMutexLocker lock(&mutex_);
    return written_;
}

std::optional<QUrl> KScreenLockerConfig::outsideChoice() const {
    QMutexLocker lock(&mutex_);
    // Nothing is reported until write has stored a value in written_.
    if (!written_)
        return std::nullopt;
    const Result<PlasmaWallpaper> current = readLocked();
    // A failed read counts as no outside choice.
    if (!current || current.value() == *written_)
        return std::nullopt;
    return current->shownFile();
}

QString KScreenLockerConfig::problem() {
    QMutexLocker lock(&mutex_);
    for (const QString& tool : {readTool, writeTool}) {
        const Result<ToolOutput> help = tools_.run(tool, {QStringLiteral("--help")});
        // Only a failure to run counts as missing; the exit status of --help is not checked.
        if (!help)
            return missingTool(tool).localizedDescription();
        // The write tool's help also says whether it accepts --notify, which refreshes the answer
        // toolNotifies keeps.
        if (tool == writeTool)
            toolNotifies_ = help->standardOutput.contains("--notify");
    }
    return {};
}

Result<void> KScreenLockerConfig::write(const PlasmaWallpaper& wallpaper) {
    QMutexLocker lock(&mutex_);
    const Result<PlasmaWallpaper> current = readLocked();
    // Writing the value already in place changes no entries, but it still records the value as
    // Plindo's, so outsideChoice stops reporting it.
    if (current && current.value() == wallpaper) {
        written_ = wallpaper;
        return Result<void>::success();
    }
    const QStringList general = generalOf(wallpaper.plugin);
    QStringList keys;
    // Entries are put back only when at least one was written and the earlier read succeeded;
    // their results are ignored, because the original error is the one returned. The cache is
    // dropped either way, since the file may now differ from it.
    const auto failed = [&](const Result<void>& written) {
        // The locker still draws its previous plugin; when that is this plugin, its entries were
        // just changed and go back as they were.
        if (!keys.isEmpty() && current && current->plugin == wallpaper.plugin)
            for (const auto& [key, value] : current->entries())
                (void)writeEntry(general, key, value);
        cached_.reset();
        return written;
    };
    // keys collects each entry written, for both the rollback and the change signal.
    for (const auto& [key, value] : wallpaper.entries()) {
        if (Result<void> written = writeEntry(general, key, value); !written)
            return failed(written);
        keys << key;
    }
    if (Result<void> written = writeEntry(greeter, pluginKey, wallpaper.plugin); !written)
        return failed(written);
    written_ = wallpaper;
    cached_.reset();
    // Without --notify support the signals are sent here: one for the plugin's General group
    // listing the keys written, and one for Greeter with WallpaperPlugin.
    if (!toolNotifies()) {
        notify(general, keys);
        notify(greeter, {pluginKey});
    }
    return Result<void>::success();
}

Result<void> KScreenLockerConfig::writeEntry(const QStringList& groups, const QString& key,
                                             const QString& value) {
    QStringList arguments = groupArguments(groups);
    arguments << QStringLiteral("--key") << key;
    // Decided once and kept, unless problem asks the tool again.
    if (toolNotifies())
        arguments << QStringLiteral("--notify");
    // "--" ends the options, so a value that starts with a dash stays a value.
    arguments << QStringLiteral("--") << value;
    const Result<ToolOutput> output = tools_.run(writeTool, arguments);
    if (!output)
        return missingTool(writeTool);
    if (output->status != 0)
        return Error::platform(QStringLiteral("kwriteconfig5 couldn't change the lock screen's "
                                              "wallpaper: ") +
                               QString::fromUtf8(output->standardError).trimmed());
    return Result<void>::success();
}

bool KScreenLockerConfig::toolNotifies() {
    // A failed --help run is stored as false, so from then on notify sends the signal itself until
    // problem asks again.
    if (!toolNotifies_) {
        const Result<ToolOutput> help = tools_.run(writeTool, {QStringLiteral("--help")});
        toolNotifies_ = help && help->standardOutput.contains("--notify");
    }
    return *toolNotifies_;
}

void KScreenLockerConfig::notify(const QStringList& groups, const QStringList& keys) {
    // Without a connected bus the change is not announced, although the write itself has already
    // succeeded.
    if (!bus_.isConnected())
        return;
    QByteArrayList names;
    for (const QString& key : keys)
        names << key.toUtf8();
    // KConfig names a nested group by its path joined with the group separator.
    const ChangedKeys changed{{groups.join(QChar(0x1d)), names}};
    // The object path is the file name after a slash, "/kscreenlockerrc", which is the path
    // PlasmaDesktopPictures listens on.
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1Char('/') + file,
                                                     QStringLiteral("org.kde.kconfig.notify"),
                                                     QStringLiteral("ConfigChanged"));
    signal.setArguments({QVariant::fromValue(changed)});
    bus_.send(signal);
}

} // namespace plindo::desktop
