/*
 * Sets a lock-screen image on every display through the platform's desktop-picture setter. When
 * the major version is 25 or lower and the caller asks, it also installs the image as the
 * login-window picture by running one administrator shell command through osascript. apply moves
 * the work to the thread pool through applyNow. installLegacyLoginImage makes a temporary PNG,
 * going through a plain-named copy when the name isn't UTF-8, builds the command with
 * LegacyLoginCommand and removes its temporary files afterwards. currentLoginImageURL reads back
 * which picture the lock screen uses.
 */
#include "core/WallpaperService.h"

#include "core/LegacyLoginCommand.h"
#include "core/WallpaperError.h"
#include "images/ImageFiles.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopPictures.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"
#include "platform/ToolRunner.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plindo {

namespace {

// The per-user picture is this prefix, the user's GeneratedUID and "/lockscreen.png".
const QString perUserFolderPrefix = QStringLiteral("/Library/Caches/Desktop Pictures/");
const QString sharedLoginPicture = QStringLiteral("/Library/Caches/com.apple.desktop.admin.png");
const QString osascript = QStringLiteral("/usr/bin/osascript");
const QString dscl = QStringLiteral("/usr/bin/dscl");

// A folder's real path with exactly one trailing slash, whatever the path mapping does with it.
QString withTrailingSlash(QString path) {
    // Example: "/a/b//" is chopped to "/a/b" and becomes "/a/b/"; a path made only of slashes
    // becomes "/".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path + QLatin1Char('/');
}

} // namespace

QCoro::Task<Result<QString>> WallpaperService::apply(QUrl login, bool legacyInstall) {
    // The display list is read here, on the caller's (main) thread; the setter is thread-safe.
    const QList<Display> displays = platform_.screens->screens();
    // Named locals only: g++ 12 destroys some temporaries of a co_await expression twice.
    auto work = [this, displays, login, legacyInstall] {
        // The captured copy of the list is used on the pool thread, so no screen query runs off
        // the main thread.
        return applyNow(displays, login, legacyInstall);
    };
    QFuture<Result<QString>> future = QtConcurrent::run(std::move(work));
    Result<QString> result = co_await future;
    co_return result;
}

Result<QString> WallpaperService::applyNow(const QList<Display>& displays, const QUrl& login,
                                           bool legacyInstall) {
    for (const Display& display : displays) {
        Result<void> set = platform_.desktopPictures->setDesktopImageUrl(
            login, display, DesktopImageOptions::none());
        if (!set)
            return set.error();
    }
    // The install runs only when both conditions hold; otherwise the result is the platform's own
    // applied message.
    if (platform_.systemInfo->operatingSystemVersion().majorVersion <= 25 && legacyInstall) {
        Result<void> installed = installLegacyLoginImage(login);
        if (!installed)
            return installed.error();
        return QStringLiteral("Wallpapers set. Log out or restart to see the boot login screen.");
    }
    return platform_.systemInfo->appliedMessage();
}

Result<void> WallpaperService::installLegacyLoginImage(const QUrl& url) {
    // A file whose name is not UTF-8 reaches us only as the percent-encoded bytes of its URL; its
    // text path names another (missing) file. It is read by those bytes through a plain-named
    // copy, or the install fails: it must not succeed with nothing installed.
    std::optional<QString> plainCopy;
    // Percent-decoding the fully encoded path recovers the raw bytes of the file name, which may
    // not be valid UTF-8.
    const QByteArray pathBytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (url.isLocalFile() && !QByteArrayView(pathBytes).isValidUtf8()) {
        plainCopy = copyUnderPlainName(pathBytes);
        if (!plainCopy)
            return WallpaperError::loginUpdateFailed(
                QStringLiteral("The picture's file name is not valid UTF-8 and the file could not "
                               "be read."));
    }
    const std::optional<QString> png =
        makePNGCopy(plainCopy ? QUrl::fromLocalFile(*plainCopy) : url);
    // The plain-named copy is needed only to make the PNG, so it is removed before the
    // administrator command runs.
    if (plainCopy)
        QFile::remove(*plainCopy);
    if (!png)
        return {};
    LegacyLoginCommand::Locations locations;
    locations.dscl = platform_.paths->system(dscl);
    locations.userName = platform_.systemInfo->userName();
    locations.pngPath = *png;
    // The shell command appends the GeneratedUID to this base, so the base needs exactly one
    // trailing slash.
    locations.perUserFolderBase = withTrailingSlash(platform_.paths->system(perUserFolderPrefix));
    locations.sharedPicture = platform_.paths->system(sharedLoginPicture);
    const QString statement =
        LegacyLoginCommand::appleScript(LegacyLoginCommand::commandLine(locations));
    // Blocks until the prompt is answered; the PNG is removed afterwards whether the script
    // succeeded or not.
    Result<void> outcome = runOSAScript(statement);
    QFile::remove(*png);
    return outcome;
}

std::optional<QUrl>
WallpaperService::currentLoginImageURL(const std::optional<QUrl>& savedLoginURL) const {
    // Below 26 the system's own files are consulted, the per-user one first and then the shared
    // one. From 26 on, only the saved choice counts, and only while its file exists.
    if (platform_.systemInfo->operatingSystemVersion().majorVersion < 26) {
        if (const std::optional<QString> uuid = currentUserUUID()) {
            const QString perUser = platform_.paths->system(perUserFolderPrefix + *uuid +
                                                            QStringLiteral("/lockscreen.png"));
            if (QFileInfo::exists(perUser))
                return QUrl::fromLocalFile(perUser);
        }
        const QString shared = platform_.paths->system(sharedLoginPicture);
        if (QFileInfo::exists(shared))
            return QUrl::fromLocalFile(shared);
        return std::nullopt;
    }
    if (savedLoginURL && QFileInfo::exists(savedLoginURL->toLocalFile()))
        return savedLoginURL;
    return std::nullopt;
}

std::optional<QString> WallpaperService::copyUnderPlainName(const QByteArray& pathBytes) const {
    // Opened by the raw bytes, which reach the file that the text path can't name; O_CLOEXEC keeps
    // the descriptor out of child processes.
    const int in = ::open(pathBytes.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return std::nullopt;
    struct stat st {};
    const QString path =
        QDir(platform_.paths->temporaryDirectory())
            .filePath(QStringLiteral("plindo-source-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    QFile out(path);
    // The descriptor must be a regular file before any byte is read, so a pipe or a device gives
    // none; ok carries every failure to the cleanup below.
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) && out.open(QIODevice::WriteOnly);
    // Copies in blocks of 1 << 20 bytes (1 MiB).
    QByteArray block(1 << 20, Qt::Uninitialized);
    while (ok) {
        const ssize_t n = ::read(in, block.data(), size_t(block.size()));
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero means end of file and success; a negative count means an error.
            ok = n == 0;
            break;
        }
        ok = out.write(block.constData(), n) == n;
    }
    ::close(in);
    if (ok && out.flush())
        return path;
    // On any failure the partial copy is deleted, so no temporary file is left behind.
    out.remove();
    return std::nullopt;
}

std::optional<QString> WallpaperService::makePNGCopy(const QUrl& url) const {
    // An empty result gives none, and no file is written.
    const QByteArray png = ImageFiles::pngData(url.toLocalFile());
    if (png.isEmpty())
        return std::nullopt;
    const QString path =
        QDir(platform_.paths->temporaryDirectory())
            .filePath(QStringLiteral("plindo-login-") +
                      QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                      QStringLiteral(".png"));
    if (!AtomicFile::write(path, png))
        return std::nullopt;
    return path;
}

std::optional<QString> WallpaperService::currentUserUUID() const {
    // Runs "dscl . -read /Users/<name> GeneratedUID"; a failed launch or a nonzero exit gives
    // none.
    Result<ToolOutput> output =
        platform_.tools->run(dscl, {QStringLiteral("."), QStringLiteral("-read"),
                                    QStringLiteral("/Users/") + platform_.systemInfo->userName(),
                                    QStringLiteral("GeneratedUID")});
    if (!output || output->status != 0)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(output->standardOutput);
    if (decoder.hasError())
        return std::nullopt;
    // The UID is the last word split on whitespace, so "GeneratedUID: <uuid>" yields the UUID; it
    // must parse as a non-null QUuid.
    const QStringList pieces =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || QUuid::fromString(pieces.last()).isNull())
        return std::nullopt;
    return pieces.last();
}

Result<void> WallpaperService::runOSAScript(const QString& source) const {
    Result<ToolOutput> output = platform_.tools->run(osascript, {QStringLiteral("-e"), source});
    if (!output)
        return output.error();
    if (output->status == 0)
        return {};
    // Standard error becomes the failure detail. Output that isn't valid UTF-8 is cleared, so the
    // message then carries no runner output.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString detail = decoder.decode(output->standardError);
    if (decoder.hasError())
        detail.clear();
    return WallpaperError::loginUpdateFailed(detail);
}

} // namespace plindo
