/*
 * Holds one side's chosen file and derives its caption, preview and drop handling. `setUrl` bumps
 * `loadGeneration_` and reloads the preview. Stills are decoded through the image store at 1800
 * pixels; videos get a poster frame from `PreviewSources` in a coroutine. Any result that comes
 * back under an older generation is dropped. Drops are rebuilt as `QMimeData`, resolved by
 * `DropResolver` and handed out through `acceptRequested`.
 */
#include "ui/WallpaperViewportModel.h"

#include "core/ImageLoading.h"
#include "ui/DropResolver.h"
#include "ui/PairBackend.h"

#include <QFileInfo>
#include <QMimeData>
#include <QPointer>

namespace plindo {

WallpaperViewportModel::WallpaperViewportModel(ImportTarget target, ImageLoading* images,
                                               PreviewSources* sources, QObject* parent)
    : QObject(parent), target_(target), images_(images), sources_(sources) {}

bool WallpaperViewportModel::isVideoURL(const QUrl& url) {
    // The extension is lowercased, so "clip.MOV" also counts as video.
    const QString ext = QFileInfo(url.path()).suffix().toLower();
    return ext == QLatin1String("mov") || ext == QLatin1String("mp4") ||
           ext == QLatin1String("m4v");
}

QString WallpaperViewportModel::fileName() const {
    if (url_.isEmpty())
        return QStringLiteral("Nothing chosen yet");
    // A name the sources list takes precedence; otherwise only the last suffix is cut, so
    // "a.b.png" gives "a.b".
    if (sources_) {
        if (std::optional<QString> listed = sources_->listedName(url_))
            return *listed;
    }
    return QFileInfo(url_.path()).completeBaseName();
}

QUrl WallpaperViewportModel::imageSource() const {
    // Empty for videos and until the store has the decoded image cached.
    if (url_.isEmpty() || isVideo() || !images_ || !images_->cachedImage(url_))
        return {};
    // `cacheGeneration_` is part of the path, so each finished decode yields a new URL and QML
    // fetches the image again.
    return QUrl(QStringLiteral("image://preview/%1/%2")
                    .arg(cacheGeneration_)
                    .arg(QString::fromLatin1(url_.toEncoded().toPercentEncoding())));
}

void WallpaperViewportModel::setDropping(bool dropping) {
    if (dropping_ == dropping)
        return;
    dropping_ = dropping;
    emit droppingChanged();
}

void WallpaperViewportModel::setUrl(const QUrl& url) {
    if (url_ == url)
        return;
    url_ = url;
    // Bumped before the reload so any completion for the previous file is ignored.
    ++loadGeneration_;
    emit urlChanged();
    emit fileNameChanged();
    emit previewChanged();
    reloadPreview();
}

void WallpaperViewportModel::reloadPreview() {
    if (url_.isEmpty())
        return;
    if (isVideo()) {
        // The old poster is cleared so `showsProgress` holds until the new one arrives.
        videoPreview_.clear();
        emit previewChanged();
        if (sources_)
            loadPoster(url_, loadGeneration_);
        return;
    }
    if (!images_)
        return;
    QPointer<WallpaperViewportModel> self(this);
    const quint64 generation = loadGeneration_;
    images_->load(url_, previewPixelSize, [self, generation](std::optional<QImage> image) {
        if (!self || !image || self->loadGeneration_ != generation)
            return;
        // The new generation changes `imageSource`, which makes the view request the decoded image
        // again.
        ++self->cacheGeneration_;
        emit self->previewChanged();
    });
}

QCoro::Task<void> WallpaperViewportModel::loadPoster(QUrl video, quint64 generation) {
    QPointer<WallpaperViewportModel> self(this);
    // `sources_` is copied before suspending; after the `co_await` only the guarded `self` touches
    // the model.
    PreviewSources* sources = sources_;
    const std::optional<QUrl> poster =
        co_await sources->posterFrame(video, QFileInfo(video.path()).completeBaseName());
    // A stale or missing poster leaves `videoPreview_` empty.
    if (!self || self->loadGeneration_ != generation || !poster)
        co_return;
    self->videoPreview_ = *poster;
    emit self->previewChanged();
}

void WallpaperViewportModel::showInFinder() {
    if (sources_ && !url_.isEmpty())
        sources_->revealInFileManager(url_);
}

bool WallpaperViewportModel::handleDrop(const QMimeData& data) {
    // Any offered format counts as accepted, even when resolving then yields no file.
    if (data.formats().isEmpty())
        return false;
    // Without sources, the resolver gets an empty drops directory.
    const DropResolver resolver(sources_ ? sources_->dropsDirectory() : QString());
    if (const auto file = resolver.resolve(data))
        emit acceptRequested(*file);
    return true;
}

bool WallpaperViewportModel::acceptsDrag(const QStringList& formats) {
    return formats.contains(QLatin1String("text/uri-list")) || !dropDataFormat(formats).isEmpty();
}

QString WallpaperViewportModel::dropDataFormat(const QStringList& formats) {
    const auto picked = DropResolver::pickDataType(formats);
    return picked ? picked->name : QString();
}

bool WallpaperViewportModel::acceptDrop(const QList<QUrl>& urls, const QStringList& formats,
                                        const QVariantMap& data) {
    // The drop highlight is cleared first, whatever the drop turns out to be.
    setDropping(false);
    QMimeData mime;
    if (!urls.isEmpty())
        mime.setUrls(urls);
    for (const QString& format : formats) {
        // The URI list already comes from `urls`, so it is not overwritten with the map's entry.
        if (format == QLatin1String("text/uri-list"))
            continue;
        const QVariant value = data.value(format);
        // A format missing from the map is set with empty data.
        mime.setData(format, value.toByteArray());
    }
    return handleDrop(mime);
}

} // namespace plindo
