#include "core/VideoFiles.h"

#include <QFileInfo>

namespace plindo {

bool isVideoFile(const QUrl& url) {
    // The path extension is what follows the last dot of the last path component.
    const QString extension = QFileInfo(url.path()).suffix().toLower();
    return !extension.isEmpty() && videoFileExtensions().contains(extension);
}

} // namespace plindo
