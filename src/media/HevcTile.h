#pragma once

#include <QByteArray>

namespace plindo {

// One picture coded in HEVC, as an image file's item holds it.
struct HevcTile {
    QByteArray configuration; // the 'hvcC' record
    QByteArray data;          // NAL units with length prefixes
};

} // namespace plindo
