#pragma once

#include <QString>

namespace plindo {

class AerialPlaces;

// The PNG thumbnails the agent shows for Plindo's aerials. A thumbnail that can't be made is left
// out and not reported. Threads: no state of its own; any thread.
class AerialThumbnails {
public:
    explicit AerialThumbnails(const AerialPlaces& places) : places_(places) {}

    // The asset's thumbnail path, made from `videoPath` first when no file is there yet.
    QString thumbnailFor(const QString& assetID, const QString& videoPath) const;

    // A PNG of at most 640 × 640 (aspect kept) from the frame at 1.0 s, written atomically;
    // failures leave no file.
    static void generateThumbnail(const QString& videoPath, const QString& thumbnailPath);

private:
    const AerialPlaces& places_;
};

} // namespace plindo
