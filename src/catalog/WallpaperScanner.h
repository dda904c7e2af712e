#pragma once

#include "catalog/SystemWallpaperItem.h"

#include <QList>

namespace plindo {

// One source of catalog entries (the system's stills, its dynamic pictures, an aerial manifest,
// the pictures a Linux system has installed). `items` reads the disk each time, is synchronous
// and may be called from any thread; a source that finds nothing gives an empty list, never an
// error. Abstract so the catalog can be given the sources of the host it runs on.
class WallpaperScanner {
public:
    virtual ~WallpaperScanner() = default;
    virtual QList<SystemWallpaperItem> items() const = 0;
    // Ends promptly any network fetch a running `items` waits for (that listing then lacks what it
    // fetched); any thread. Scanners of local folders have nothing to end.
    virtual void cancel() const {}
};

} // namespace plindo
