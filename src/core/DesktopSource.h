#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// The desktop choice: a still image or a video, each a file URL. Equal when kind and URL are equal.
class DesktopSource {
public:
    enum class Kind { image, video };

    static DesktopSource image(QUrl url) { return DesktopSource(Kind::image, std::move(url)); }
    static DesktopSource video(QUrl url) { return DesktopSource(Kind::video, std::move(url)); }

    // `video` when the URL's extension (lower-cased) is "mov", "mp4" or "m4v", else `image`; the
    // file is not opened and need not exist.
    static DesktopSource infer(const QUrl& url);
    // Rebuilds a saved choice from its kind text and absolute path: none when no file exists at the
    // path or the kind is neither "image" nor "video" (spelled exactly so).
    static std::optional<DesktopSource> from(const QString& kindString, const QString& path);

    Kind kind() const { return kind_; }
    bool isImage() const { return kind_ == Kind::image; }
    bool isVideo() const { return kind_ == Kind::video; }
    const QUrl& url() const { return url_; }
    // "image" or "video".
    QString kindString() const;

    bool operator==(const DesktopSource&) const = default;

private:
    DesktopSource(Kind kind, QUrl url) : kind_(kind), url_(std::move(url)) {}

    Kind kind_;
    QUrl url_;
};

} // namespace plindo
