#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QString>

namespace plindo::desktop {

// A folder of decoded pictures saved as PNG files for a desktop that draws them itself (its
// backdrop, its containments): every format Plindo reads works there, turned upright, whatever the
// desktop's own readers know. Files are named after their pixels, so the same picture is written
// once, and only the newest is kept unless asked. Main thread (saving runs there).
class SavedPictures {
public:
    SavedPictures(QString folder, QString prefix)
        : folder_(std::move(folder)), prefix_(std::move(prefix)) {}

    // The PNG `image` is saved as (a null image is saved black), or an error when it cannot be
    // written. Older pictures are removed unless `keepOlder`.
    Result<QString> save(const QImage& image, bool keepOlder = false) const;
    // Whether `file` is one of this folder's pictures.
    bool holds(const QString& file) const;

    const QString& folder() const { return folder_; }

private:
    QString folder_;
    QString prefix_;
};

} // namespace plindo::desktop
