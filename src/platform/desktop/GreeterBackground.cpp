/*
 * Keeps this user's login-screen picture in AccountsService's BackgroundFile property on the
 * system bus. `write` copies the picture, or a PNG decoded from it, into the shared greeter folder
 * under a content-hashed name with a record file holding the source path, points the property at
 * the copy, then removes older copies. Reads run the other way: the property names a copy, and
 * `sourceOf` maps it back to the user's original through its record. The user's object path is
 * looked up once and cached; `mutex_` guards that cache and the last written pair, while
 * `writeMutex_` runs whole writes one at a time.
 */
#include "platform/desktop/GreeterBackground.h"

#include "platform/AtomicFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

namespace plindo::desktop {

namespace {

const QString accountsPath = QStringLiteral("/org/freedesktop/Accounts");
const QString accountsInterface = QStringLiteral("org.freedesktop.Accounts");
const QString userInterface = QStringLiteral("org.freedesktop.Accounts.User");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString backgroundProperty = QStringLiteral("BackgroundFile");
// Copies are named plindo-lock-<16 hex digits>.<suffix>; each has a record beside it with
// ".source" appended, holding the original's absolute path.
const QString copyPrefix = QStringLiteral("plindo-lock-");
const QString recordSuffix = QStringLiteral(".source");

// The greeter draws through GdkPixbuf, which every desktop install can read these with.
bool greeterReads(const QString& picture) {
    // Decided by the file name's suffix alone, ignoring case: "A.JPG" is copied byte for byte,
    // while a .webp goes through `decode_` and becomes a PNG.
    const QString suffix = QFileInfo(picture).suffix().toLower();
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
           suffix == QLatin1String("png");
}

QString callError(const QDBusMessage& reply) {
    // The readable message is preferred; the D-Bus error name is used when the message is empty.
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

} // namespace

GreeterBackground::GreeterBackground(QDBusConnection systemBus, uint uid, QString folder,
                                     std::function<Result<QImage>(const QString&)> decode,
                                     QObject* parent)
    : QObject(parent), bus_(std::move(systemBus)), uid_(uid), folder_(std::move(folder)),
      decode_(std::move(decode)) {
    // Any user's object: the path is only known once AccountsService answers, and the slot
    // keeps this user's.
    bus_.connect(service, QString(), userInterface, QStringLiteral("Changed"), this,
                 SLOT(onUserChanged(QDBusMessage)));
}

// The explicit greeter data folder wins; otherwise LightDM's data folder joined with the user
// name, but only if that folder already exists. Example: lightdmData /var/lib/lightdm-data and
// user u give /var/lib/lightdm-data/u when it is a directory, else empty.
QString GreeterBackground::sharedFolder(const QString& greeterDataDir, const QString& lightdmData,
                                        const QString& userName) {
    if (!greeterDataDir.isEmpty())
        return greeterDataDir;
    if (userName.isEmpty() || lightdmData.isEmpty())
        return {};
    const QString folder = QDir(lightdmData).filePath(userName);
    return QFileInfo(folder).isDir() ? folder : QString();
}

void GreeterBackground::onUserChanged(const QDBusMessage& signal) {
    {
        QMutexLocker lock(&mutex_);
        // Until the user path is known, every Changed signal passes; afterwards only this user's
        // object does.
        if (!userPath_.isEmpty() && signal.path() != userPath_)
            return;
    }
    emit changed();
}

QString GreeterBackground::problem() const {
    // A missing folder is reported without any bus call.
    if (folder_.isEmpty())
        return QStringLiteral("The login screen's picture folder (LightDM's shared data folder) is "
                              "missing.");
    if (const Result<QString> path = userPath(); !path)
        return path.error().localizedDescription();
    return {};
}

Result<QString> GreeterBackground::userPath() const {
    {
        QMutexLocker lock(&mutex_);
        // The lock is released before the blocking call below, so other readers are not held for
        // up to 5 seconds.
        if (!userPath_.isEmpty())
            return userPath_;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, accountsPath, accountsInterface,
                                                       QStringLiteral("FindUserById"));
    // FindUserById takes the uid as a 64-bit integer.
    call << qint64(uid_);
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Error::platform(QStringLiteral("AccountsService doesn't answer: ") +
                               callError(reply));
    const QString path = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return Error::platform(QStringLiteral("AccountsService doesn't know this user."));
    // The path is cached only after a successful lookup, so a failure is tried again on the next
    // call.
    QMutexLocker lock(&mutex_);
    userPath_ = path;
    return path;
}

Result<QString> GreeterBackground::entry() const {
    const Result<QString> path = userPath();
    if (!path)
        return path.error();
    QDBusMessage call = QDBusMessage::createMethodCall(service, path.value(), propertiesInterface,
                                                       QStringLiteral("Get"));
    call << interface << backgroundProperty;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Error::platform(QStringLiteral("AccountsService doesn't give the login picture: ") +
                               callError(reply));
    // An empty string means no login picture is set; callers treat it as none.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toString();
}

std::optional<QString> GreeterBackground::sourceOf(const QString& copy) const {
    const QFileInfo info(copy);
    // Only a file directly in the shared folder that carries the copy prefix counts as a copy; any
    // other picture has no source and is reported as it is.
    if (info.absolutePath() != QFileInfo(folder_).absoluteFilePath() ||
        !info.fileName().startsWith(copyPrefix))
        return std::nullopt;
    QFile record(copy + recordSuffix);
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString source = QString::fromUtf8(record.readAll()).trimmed();
    // A missing, unreadable or blank record also gives none, so callers fall back to the copy's
    // own path.
    return source.isEmpty() ? std::nullopt : std::optional<QString>(source);
}

std::optional<QUrl> GreeterBackground::read() const {
    const Result<QString> file = entry();
    if (!file || file->isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(sourceOf(file.value()).value_or(file.value()));
}

std::optional<QUrl> GreeterBackground::outsideChoice() const {
    std::optional<QString> written;
    {
        // The last copy is taken under the lock, and the entry is fetched after releasing it,
        // since `entry` can block on the bus.
        QMutexLocker lock(&mutex_);
        written = written_;
    }
    if (!written)
        return std::nullopt;
    const Result<QString> file = entry();
    // Nothing is reported until this object has written once; after that, an entry other than that
    // copy means the login picture was set elsewhere.
    if (!file || file->isEmpty() || file.value() == *written)
        return std::nullopt;
    return QUrl::fromLocalFile(sourceOf(file.value()).value_or(file.value()));
}

Result<std::pair<QByteArray, QString>> GreeterBackground::copyOf(const QString& picture) {
    QFile source(picture);
    if (!source.open(QIODevice::ReadOnly))
        return Error::platform(QStringLiteral("The file doesn't exist or can't be read: ") +
                               picture);
    QByteArray bytes;
    QString suffix = QFileInfo(picture).suffix().toLower();
    if (greeterReads(picture)) {
        bytes = source.readAll();
    } else {
        if (!decode_)
            return Error::platform(QStringLiteral("The login screen can't show this picture: ") +
                                   picture);
        const Result<QImage> image = decode_(picture);
        if (!image)
            return image.error();
        // The decoded image is PNG-encoded in memory, so the same bytes are hashed for the name
        // and written to the file.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image->save(&buffer, "PNG"))
            return Error::platform(QStringLiteral("The login screen's copy can't be made: ") +
                                   picture);
        suffix = QStringLiteral("png");
    }
    // Named after its content, so a greeter that keeps the last file it drew never shows an old
    // picture under a reused name.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
    // Identical bytes always give the same name, so writing an unchanged picture again lands on
    // the same path.
    return std::pair{bytes, QDir(folder_).filePath(copyPrefix + hash + QLatin1Char('.') + suffix)};
}

std::optional<QUrl> GreeterBackground::written() const {
    QMutexLocker lock(&mutex_);
    if (!written_)
        return std::nullopt;
    return QUrl::fromLocalFile(writtenSource_);
}

Result<void> GreeterBackground::write(const QString& picture) {
    // Held for the whole write, so two writes cannot interleave their files, their property Set or
    // their clean-up.
    QMutexLocker writing(&writeMutex_);
    if (folder_.isEmpty())
        return Error::platform(problem());
    const Result<QString> path = userPath();
    if (!path)
        return path.error();
    // The source is kept as an absolute path so it compares equal with the record of an earlier
    // write of the same picture.
    const QString absolute = QFileInfo(picture).absoluteFilePath();
    const Result<std::pair<QByteArray, QString>> made = copyOf(absolute);
    if (!made)
        return made.error();
    const QString copy = made->second;
    // Every display asks in turn, and the greeter has one picture: the same one is set once.
    if (const Result<QString> now = entry();
        now && now.value() == copy && QFileInfo::exists(copy) && sourceOf(copy) == absolute) {
        // Entry, file and record already match: no file is written and no Set is sent, and only
        // the remembered pair is updated.
        QMutexLocker lock(&mutex_);
        written_ = copy;
        writtenSource_ = absolute;
        return Result<void>::success();
    }
    // Readable to the greeter, which reads the folder through its group.
    if (Result<void> saved = AtomicFile::write(copy, made->first, 0644); !saved)
        return saved.error();
    // The copy and then its record are both written before the property is set, so an entry naming
    // the copy can always find its source.
    if (Result<void> saved = AtomicFile::write(copy + recordSuffix, absolute.toUtf8(), 0644);
        !saved)
        return saved.error();
    QDBusMessage call = QDBusMessage::createMethodCall(service, path.value(), propertiesInterface,
                                                       QStringLiteral("Set"));
    call << interface << backgroundProperty << QVariant::fromValue(QDBusVariant(copy));
    // The Set is allowed 25 seconds, against 5 for the reads.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 25000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // The entry still names the older copy, if any, which stays.
        if (const Result<QString> now = entry(); !now || now.value() != copy) {
            // The new files are removed only when the entry does not name them; if it already
            // names this copy, they stay.
            QFile::remove(copy);
            QFile::remove(copy + recordSuffix);
        }
        return Error::platform(QStringLiteral("AccountsService didn't take the login picture: ") +
                               callError(reply));
    }
    {
        QMutexLocker lock(&mutex_);
        written_ = copy;
        writtenSource_ = absolute;
    }
    // The older copies: the entry no longer names them.
    const QString kept = QFileInfo(copy).fileName();
    const QDir folder(folder_);
    // Hidden files are listed too; every prefixed file except the new copy and its record is
    // removed, which takes old records along with old copies.
    for (const QString& old :
         folder.entryList({copyPrefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        if (old != kept && old != kept + recordSuffix)
            QFile::remove(folder.filePath(old));
    return Result<void>::success();
}

} // namespace plindo::desktop
