/*
 * Decodes a non-interlaced PNG to at most a given long side while holding only one row and one
 * line of running sums. `decode` opens the file and libpng's structures inside `Reading`, whose
 * destructor frees them on every return path. `readHeader` fixes the row format to 8-bit BGRA, and
 * `readBoxes` averages each box of rows into one output line before a final smooth resize. A
 * libpng error jumps back to the `setjmp` of whichever helper is running and makes it return
 * false. `decode` turns that into nothing for the header step and into `unreadable` for the pixel
 * step.
 */
#include "images/PngImageDecoder.h"

#include "images/ImageDecodeError.h"

#include <QColorSpace>
#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <vector>

namespace plindo {

namespace {

// libpng reports errors by calling the error function, which must not return: it jumps back to
// the `setjmp` in the functions below. Only C structures live in the frames it crosses.
[[noreturn]] void failed(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void silent(png_structp, png_const_charp) {}

// Owns the file and libpng's read and info structures; the info structure is passed for
// destruction only when it was created, and the file is closed last.
struct Reading {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    Reading() = default;
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    ~Reading() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file)
            std::fclose(file);
    }
};

// The header facts `decode` and `readBoxes` need; `alpha` also counts a tRNS chunk, so a palette
// picture with transparent entries is decoded as ARGB32.
struct Layout {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool alpha = false;
    bool interlaced = false;
};

// Reads the header and sets libpng up to hand out rows of 8-bit blue, green, red, alpha (the
// byte order of QImage's 32-bit formats on a little-endian machine).
bool readHeader(Reading& r, Layout& layout) {
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    png_init_io(r.png, r.file);
    png_read_info(r.png, r.info);
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &layout.width, &layout.height, &depth, &colour, &interlace, nullptr,
                 nullptr);
    layout.interlaced = interlace != PNG_INTERLACE_NONE;
    layout.alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(r.png, r.info, PNG_INFO_tRNS);
    png_set_expand(r.png); // palette, low-depth grey and tRNS to full channels
    png_set_scale_16(r.png);
    if (!(colour & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    // Without alpha, a 0xFF filler after each pixel gives an opaque fourth byte, so the alpha
    // weighting in `readBoxes` treats every pixel as fully opaque.
    if (!layout.alpha)
        png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    // Rows must come out at exactly four bytes a pixel, because `readBoxes` reads them into a
    // buffer of width × 4 bytes and indexes four bytes per pixel.
    return png_get_rowbytes(r.png, r.info) == size_t(layout.width) * 4;
}

// Sums each `box` × `box` square of the picture into one pixel of `out` (the last row and column
// of boxes may be cut short by the picture's edge). Colours are weighted by their alpha.
bool readBoxes(Reading& r, const Layout& layout, int box, QImage& out, std::vector<png_byte>& row,
               std::vector<quint64>& sums) {
    if (setjmp(png_jmpbuf(r.png)))
        return false;
    const int outWidth = out.width();
    for (png_uint_32 y = 0; y < layout.height; ++y) {
        png_read_row(r.png, row.data(), nullptr);
        for (int ox = 0; ox < outWidth; ++ox) {
            // The last box of a row stops at the picture's edge: with width 10 and box 4 the boxes
            // span pixels 0–3, 4–7 and 8–9.
            const png_uint_32 x0 = png_uint_32(ox) * box;
            const png_uint_32 x1 = std::min<png_uint_32>(layout.width, x0 + box);
            quint64* s = &sums[size_t(ox) * 4];
            for (png_uint_32 x = x0; x < x1; ++x) {
                const png_byte* p = &row[size_t(x) * 4];
                const quint64 a = p[3];
                // Colour is weighted by alpha before summing, so fully transparent pixels add
                // nothing to a box's colour.
                s[0] += p[0] * a;
                s[1] += p[1] * a;
                s[2] += p[2] * a;
                s[3] += a;
            }
        }
        // A box line is finished on every box-th row and on the picture's last row: with box 4 and
        // height 10, lines are written after rows 3, 7 and 9, the last from two rows.
        const bool lastOfBox = (y + 1) % box == 0 || y + 1 == layout.height;
        if (!lastOfBox)
            continue;
        const int rows = int(y % box) + 1;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(int(y / box)));
        for (int ox = 0; ox < outWidth; ++ox) {
            quint64* s = &sums[size_t(ox) * 4];
            const png_uint_32 x0 = png_uint_32(ox) * box;
            const quint64 count =
                quint64(rows) * (std::min<png_uint_32>(layout.width, x0 + box) - x0);
            const quint64 alphaSum = s[3];
            // A wholly transparent box has no colour to divide out and becomes transparent black.
            if (alphaSum == 0) {
                line[ox] = 0;
            } else {
                // Dividing by the alpha sum undoes the weighting with rounding; output alpha is
                // the mean over the box's pixels, so a 2×2 box with alphas 255, 255, 0 and 0 gives
                // (510 + 2) / 4 = 128.
                const quint64 half = alphaSum / 2;
                line[ox] =
                    qRgba(int((s[2] + half) / alphaSum), int((s[1] + half) / alphaSum),
                          int((s[0] + half) / alphaSum), int((alphaSum + count / 2) / count));
            }
            // Clearing the sums readies them for the next line of boxes.
            s[0] = s[1] = s[2] = s[3] = 0;
        }
    }
    // Reads the chunks after the image data; an error there still jumps back and fails the decode.
    png_read_end(r.png, nullptr);
    return true;
}

} // namespace

// Integer division rounds down so the boxed long side stays at least `maxPixelSize`: 16000 with
// 1000 gives 16, while 1500 with 1000 gives 1 and the picture is only resized afterwards.
int PngImageDecoder::boxSize(int longSide, int maxPixelSize) {
    return std::max(1, longSide / std::max(1, maxPixelSize));
}

std::optional<Result<QImage>> PngImageDecoder::decode(const QString& path, int maxPixelSize) {
    const auto unreadable = [] { return Result<QImage>(Error::of(ImageDecodeError::unreadable)); };
    maxPixelSize = std::max(1, maxPixelSize);
    Reading r;
    r.file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!r.file)
        return unreadable();
    // Errors go to `failed` and warnings to `silent`; if libpng can't create its structures,
    // nothing is returned.
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, silent);
    if (!r.png)
        return std::nullopt;
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return std::nullopt;
    Layout layout;
    // An interlaced PNG delivers its rows in passes rather than top to bottom, so row-by-row
    // boxing can't read it.
    if (!readHeader(r, layout) || layout.interlaced)
        return std::nullopt;

    const int longSide = int(std::max(layout.width, layout.height));
    const int box = boxSize(longSide, maxPixelSize);
    // Rounding up keeps the partial boxes at the right and bottom edges: width 16010 with box 16
    // gives 1001 columns.
    const int outWidth = int((layout.width + box - 1) / box);
    const int outHeight = int((layout.height + box - 1) / box);
    QImage image(outWidth, outHeight, layout.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return unreadable();
    std::vector<png_byte> row(size_t(layout.width) * 4);
    std::vector<quint64> sums(size_t(outWidth) * 4, 0);
    if (!readBoxes(r, layout, box, image, row, sums))
        return unreadable();
    // Boxing can leave the long side just over the limit, as with 1001 in the example above; the
    // smooth resize brings it down to `maxPixelSize`.
    if (std::max(outWidth, outHeight) > maxPixelSize)
        image =
            image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setColorSpace(QColorSpace::SRgb);
    return Result<QImage>(image);
}

} // namespace plindo
