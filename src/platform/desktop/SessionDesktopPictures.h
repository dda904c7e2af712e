#pragma once

#include "platform/DesktopPictures.h"

#include <QFileInfo>
#include <QObject>

namespace plindo::desktop {

// A desktop's own wallpaper store seen as the system wallpaper. Besides reads and sets it says
// whether the store can be reached at all, and signals on the main thread when the picture
// changes, whoever changed it.
class SessionDesktopPictures : public QObject, public DesktopPictures {
    Q_OBJECT
public:
    using QObject::QObject;

    // Why the store cannot be used now (its service or schema missing), or empty when it can.
    virtual QString problem() const = 0;

signals:
    void changed();

protected:
    // The local file a set may name: an existing, readable file. The desktops show nothing (or
    // their default) for anything else, so it is refused before it reaches their store.
    static Result<QString> readableFile(const QUrl& url) {
        if (!url.isLocalFile())
            return Error::platform(QStringLiteral("The URL is not a file URL: ") + url.toString());
        const QFileInfo file(url.toLocalFile());
        if (!file.isFile() || !file.isReadable())
            return Error::platform(QStringLiteral("The file doesn't exist or can't be read: ") +
                                   url.toLocalFile());
        return file.absoluteFilePath();
    }
};

} // namespace plindo::desktop
