#pragma once

#include "media/HevcTile.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <memory>
#include <optional>

namespace plindo {

// A still picture coded in HEVC as image files hold it (one coded picture, or a grid of equally
// sized ones pasted into one), decoded into its planes and turned into RGB in one resampling
// pass at the size wanted, so that no full-size RGB copy is ever made. Safe on any thread; one
// object belongs to one thread at a time.
class HevcPicture {
public:
    // Where the tiles go: `rows` × `columns` of them, row by row, the mosaic cut to `width` ×
    // `height` from its top left; a width of 0 takes a single tile's decoded size.
    struct Layout {
        int rows = 1;
        int columns = 1;
        int width = 0;
        int height = 0;
    };
    enum class Status {
        decoded,
        damaged,     // a tile's coded data does not decode
        unsupported, // the tiles do not fit together, or their layout is one this type cannot paste
    };

    HevcPicture(HevcPicture&&) noexcept;
    HevcPicture& operator=(HevcPicture&&) noexcept;
    ~HevcPicture();

    // Decodes every tile (taking its data, so the coded bytes go as soon as they are decoded)
    // and pastes them. Damaged data is an error, never a concealed picture.
    static HevcPicture decode(QList<HevcTile>& tiles, const Layout& layout);

    // True when the tile's data decodes; the picture is dropped at once.
    static bool decodes(const HevcTile& tile);

    Status status() const { return status_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The matrix the coded stream itself states, or the parts of it that it states; nothing
    // when it states neither.
    struct CodedMatrix {
        std::optional<int> coefficients;
        std::optional<bool> fullRange;
    };
    CodedMatrix codedMatrix() const;

    // The picture resampled to `size` as RGB32 in sRGB, its luma and chroma taken as the ISO/IEC
    // 23091-2 matrix `coefficients` in full or limited range; or, with `alpha` (a decoded picture
    // whose first plane holds the transparency, as HEIF's auxiliary alpha pictures do), as
    // ARGB32 with that transparency resampled to the same size. Nothing when the layout has no
    // resampler (then another decoder should have the file); a null image when resampling fails.
    std::optional<QImage> toImage(QSize size, int coefficients, bool fullRange,
                                  const HevcPicture* alpha = nullptr) const;

private:
    struct Planes;
    HevcPicture(Status status, std::unique_ptr<Planes> planes, int width, int height);

    Status status_;
    std::unique_ptr<Planes> planes_; // the decoded frame; null unless decoded
    int width_;                      // the part of the frame that is the picture, from its top left
    int height_;
};

} // namespace plindo
