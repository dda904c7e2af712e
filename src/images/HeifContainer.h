#pragma once

#include "media/HevcTile.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace plindo {

// Reads what decoding a HEIF file's primary picture takes straight from its item boxes, for
// the common case of one HEVC-coded picture, so that the picture can go from the decoder to
// the target size without libheif's full-size RGB copy: a single HEVC picture or a grid of
// them, as cameras write, with the auxiliary picture that holds its transparency when it has one.
// Anything else (overlays, premultiplied transparency, crops, unknown essential properties,
// other codecs) is left to libheif.
//
// The file is untrusted: every size and offset is checked against the bytes present, and
// counts are bounded.
class HeifContainer {
public:
    struct Transform {
        enum Kind { rotate, mirror } kind;
        // rotate: quarter turns counter-clockwise (0-3); mirror: the 'imir' axis as libheif
        // (and so every other reader here) takes it: 1 swaps left and right, 0 top and bottom.
        int value;
    };
    // How luma and chroma turn into RGB, as the file states it.
    struct ColourMatrix {
        int coefficients; // ISO/IEC 23091-2 MatrixCoefficients
        bool fullRange;
    };
    // One HEVC-coded picture.
    using Tile = HevcTile;
    // The coded form of one picture item.
    struct Coded {
        // A single picture is one tile; a grid lists its tiles row by row, all the same size,
        // and the picture is their mosaic cut to `width` × `height` from the top left.
        QList<Tile> tiles;
        int rows = 1;
        int columns = 1;
        int width = 0; // 0 for a single picture: the decoded size
        int height = 0;
    };
    struct Picture : Coded {
        QList<Transform> transforms; // in the order they apply
        std::optional<ColourMatrix> matrix;
        // The transparency, straight (not premultiplied): the luma of this monochrome picture,
        // which covers the same area as the picture and takes the same transforms.
        std::optional<Coded> alpha;
    };

    // The primary picture of the HEIF file `file`, when it is one this reader can hand to a
    // decoder as it is; nothing otherwise (including a malformed file).
    static std::optional<Picture> primaryPicture(const QByteArray& file);

    // Bounds on what a file may ask of the reader.
    static constexpr int maxBoxes = 10'000;
    static constexpr int maxExtents = 1'000;
    static constexpr qsizetype maxDataSize = qsizetype(256) * 1024 * 1024;
    static constexpr qint64 maxPixels = 100'000'000;
};

} // namespace plindo
