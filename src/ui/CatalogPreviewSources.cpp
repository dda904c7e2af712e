/*
 * Delegates poster frames and the Drops folder to the catalog's parts, and `listedName` to the
 * catalog when one was given. `revealInFileManager` asks the desktop's file manager over D-Bus
 * without blocking, and opens the file's folder instead when the bus is missing or the call fails.
 */
#include "ui/CatalogPreviewSources.h"

#include "catalog/CatalogFolders.h"
#include "catalog/PosterFrames.h"
#include "catalog/SystemWallpaperCatalog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>

namespace plindo {

QCoro::Task<std::optional<QUrl>> CatalogPreviewSources::posterFrame(QUrl video,
                                                                    QString preferredID) {
    QCoro::Task<std::optional<QUrl>> poster = posters_.posterFrame(video, preferredID);
    const std::optional<QUrl> result = co_await poster;
    co_return result;
}

QString CatalogPreviewSources::dropsDirectory() const {
    return folders_.dropsDirectory();
}

void CatalogPreviewSources::revealInFileManager(const QUrl& file) {
    // The folder is computed up front because both fallbacks, the immediate one and the one in the
    // reply handler, open it.
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // `ShowItems` takes a list of URIs and a startup id; the empty string passes none.
    call << QStringList{file.toString()} << QString();
    // The call times out after 3000 ms. The watcher has no parent and deletes itself in its
    // `finished` handler.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* w) {
                         // A timeout or a missing service also counts as an error here, so the
                         // folder is opened instead.
                         if (w->isError())
                             QDesktopServices::openUrl(folder);
                         w->deleteLater();
                     });
}

std::optional<QString> CatalogPreviewSources::listedName(const QUrl& file) const {
    // With no catalog, no file has a listed name.
    return catalog_ ? catalog_->listedName(file) : std::nullopt;
}

} // namespace plindo
