#pragma once

#include <QStringList>
#include <QUrl>

namespace plindo {

// The file extensions treated as video everywhere in the program, in this order.
inline const QStringList& videoFileExtensions() {
    static const QStringList extensions{QStringLiteral("mov"), QStringLiteral("mp4"),
                                        QStringLiteral("m4v")};
    return extensions;
}

// Whether the URL's path extension (compared lower-cased) names a video. The file is not opened.
bool isVideoFile(const QUrl& url);

} // namespace plindo
