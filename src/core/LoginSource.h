#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace plindo {

// The lock-screen choice: a still image or a video, each a file URL. Equal when kind and URL are
// equal. Same shape as `DesktopSource`, but a distinct type so the two sides cannot be mixed up.
class LoginSource {
public:
    enum class Kind { image, video };

    static LoginSource image(QUrl url) { return LoginSource(Kind::image, std::move(url)); }
    static LoginSource video(QUrl url) { return LoginSource(Kind::video, std::move(url)); }

    // `video` when the URL's extension (lower-cased) is "mov", "mp4" or "m4v", else `image`.
    static LoginSource infer(const QUrl& url);
    // Rebuilds a saved choice. Unlike the desktop rule a "video" is rebuilt without looking for the
    // file (the registered copy may be replaced in the background); an "image" needs its file.
    // Any other kind text gives none.
    static std::optional<LoginSource> from(const QString& kindString, const QString& path);

    Kind kind() const { return kind_; }
    bool isImage() const { return kind_ == Kind::image; }
    bool isVideo() const { return kind_ == Kind::video; }
    const QUrl& url() const { return url_; }
    // "image" or "video".
    QString kindString() const;

    bool operator==(const LoginSource&) const = default;

private:
    LoginSource(Kind kind, QUrl url) : kind_(kind), url_(std::move(url)) {}

    Kind kind_;
    QUrl url_;
};

} // namespace plindo
