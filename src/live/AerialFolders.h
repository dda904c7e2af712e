#pragma once

#include <QString>

namespace plindo {

// The folders outside the live lock screen's own that hold aerial videos it may be asked to use:
// aerials the app downloaded and the system's aerial videos. The catalog knows them; the live
// lock screen needs only the paths.
struct AerialFolders {
    QString downloadedAerials;
    QString systemAerialVideos;
};

} // namespace plindo
