#pragma once

#include "platform/SystemInfo.h"
#include "ui/ImportTarget.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QMimeData;

namespace plindo {

class ImageLoading;
class PreviewSources;

// One side of the pair in the main window: what its preview, caption and menu show for the chosen
// file, and the drop target. It never changes the pair: every choice goes back to the owner through
// the request signals. Main thread only; image-store completions are delivered here on the main
// thread before any state changes.
class WallpaperViewportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by ContentViewModel")
    Q_PROPERTY(plindo::ImportTargets::ImportTarget target READ target CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel CONSTANT)
    Q_PROPERTY(QString dropPrompt READ dropPrompt CONSTANT)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)
    Q_PROPERTY(bool hasUrl READ hasUrl NOTIFY urlChanged)
    Q_PROPERTY(bool isVideo READ isVideo NOTIFY urlChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY urlChanged)
    Q_PROPERTY(int cacheGeneration READ cacheGeneration NOTIFY previewChanged)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY previewChanged)
    Q_PROPERTY(QUrl videoPreview READ videoPreview NOTIFY previewChanged)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY previewChanged)
    Q_PROPERTY(bool dropping READ dropping WRITE setDropping NOTIFY droppingChanged)

public:
    // The largest side the preview decodes to.
    static constexpr int previewPixelSize = 1800;

    WallpaperViewportModel(ImportTarget target, ImageLoading* images, PreviewSources* sources,
                           QObject* parent = nullptr);

    ImportTarget target() const { return target_; }
    QString title() const { return importTargetTitle(target_); }
    QString accessibilityLabel() const { return title() + QStringLiteral(" wallpaper"); }
    QString dropPrompt() const { return QStringLiteral("Drop to use as ") + title(); }

    QUrl url() const { return url_; }
    bool hasUrl() const { return !url_.isEmpty(); }
    bool isVideo() const { return isVideoURL(url_); }
    // "Nothing chosen yet", or the file's name without its extension.
    QString fileName() const;
    QString filePath() const { return url_.isEmpty() ? QString() : url_.toLocalFile(); }

    int cacheGeneration() const { return cacheGeneration_; }
    // The decoded preview as the "preview" image provider serves it, once the store has it.
    QUrl imageSource() const;
    QUrl videoPreview() const { return videoPreview_; }
    bool showsProgress() const { return hasUrl() && isVideo() && videoPreview_.isEmpty(); }

    bool dropping() const { return dropping_; }
    void setDropping(bool dropping);

    // Changes the shown file and reloads its preview.
    void setUrl(const QUrl& url);

    // The actions of the menu, the context menu and the empty state.
    Q_INVOKABLE void pick() { emit pickRequested(); }
    Q_INVOKABLE void browse() { emit browseRequested(); }
    Q_INVOKABLE void clear() { emit clearRequested(); }
    Q_INVOKABLE void showInFinder();
    // A menu text in the running system's terms (see SystemInfo::inSystemTerms).
    Q_INVOKABLE QString inSystemTerms(const QString& text) const {
        return systemInfo_ ? systemInfo_->inSystemTerms(text) : text;
    }
    void setSystemInfo(const SystemInfo* systemInfo) { systemInfo_ = systemInfo; }

    // A drop: accepted when anything was offered; the first item is resolved and, if it gives a
    // file, handed to the owner.
    bool handleDrop(const QMimeData& data);
    // The same from QML: the drop's URLs, its types in offered order, and the data of its types.
    Q_INVOKABLE bool acceptDrop(const QList<QUrl>& urls, const QStringList& formats,
                                const QVariantMap& data);

    // Whether a drag offering `formats` would be taken: a file, or any image or movie type.
    Q_INVOKABLE static bool acceptsDrag(const QStringList& formats);
    // The one offered type whose data a drop without a file is read from; empty when none is an
    // image or a movie.
    Q_INVOKABLE static QString dropDataFormat(const QStringList& formats);

    static bool isVideoURL(const QUrl& url);

    // Reads the caption again: the catalog may have learned the file's name since.
    void refreshName() { emit fileNameChanged(); }

signals:
    void urlChanged();
    void fileNameChanged();
    void previewChanged();
    void droppingChanged();
    void pickRequested();
    void browseRequested();
    void acceptRequested(const QUrl& url);
    void clearRequested();

private:
    void reloadPreview();
    QCoro::Task<void> loadPoster(QUrl video, quint64 generation);

    ImportTarget target_;
    ImageLoading* images_;
    PreviewSources* sources_;
    const SystemInfo* systemInfo_ = nullptr;
    QUrl url_;
    quint64 loadGeneration_ = 0; // bumped on every url change; stale results are dropped
    int cacheGeneration_ = 0;
    QUrl videoPreview_;
    bool dropping_ = false;
};

} // namespace plindo
