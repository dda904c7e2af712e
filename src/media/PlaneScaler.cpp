#include "media/PlaneScaler.h"

#include <libyuv/scale.h>

namespace plindo {

namespace {

// The loops below are written for the compiler to vectorise; with AVX2 they run about twice as
// fast as with the baseline's SSE2, so both versions are built and the CPU picks one at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define PLINDO_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PLINDO_VECTOR_CLONES
#endif

// Three parts of `near` and one of `far`, as two rounded halvings, which the compiler turns into
// the processor's byte-average instruction (at most one level above the exact blend).
inline uint8_t threeToOne(uint8_t near, uint8_t far) {
    const uint8_t half = uint8_t((near + far + 1) >> 1);
    return uint8_t((near + half + 1) >> 1);
}

// Output rows 2k and 2k+1 sit a quarter of a source row past source row 3k and a quarter before
// row 3k+2: each is three parts of its nearer source row and one part of the middle one.
PLINDO_VECTOR_CLONES void blendRows(const uint8_t* __restrict first,
                                    const uint8_t* __restrict middle,
                                    const uint8_t* __restrict last, int width,
                                    uint8_t* __restrict upper, uint8_t* __restrict lower) {
    for (int x = 0; x < width; ++x) {
        upper[x] = threeToOne(first[x], middle[x]);
        lower[x] = threeToOne(last[x], middle[x]);
    }
}

// The same across a row: every three source pixels give two.
PLINDO_VECTOR_CLONES void blendColumns(const uint8_t* __restrict source, int targetWidth,
                                       uint8_t* __restrict target) {
    for (int k = 0; k < targetWidth / 2; ++k) {
        const uint8_t* s = source + 3 * k;
        target[2 * k] = threeToOne(s[0], s[1]);
        target[2 * k + 1] = threeToOne(s[2], s[1]);
    }
}

} // namespace

bool PlaneScaler::isTwoThirds(QSize source, QSize target) {
    return target.width() * 3 == source.width() * 2 && target.height() * 3 == source.height() * 2;
}

bool PlaneScaler::scale(const Plane& source, const Target& target) {
    if (source.size.isEmpty() || target.size.isEmpty())
        return false;
    if (isTwoThirds(source.size, target.size)) {
        scaleTwoThirds(source, target);
        return true;
    }
    libyuv::ScalePlane(source.data, source.stride, source.size.width(), source.size.height(),
                       target.data, target.stride, target.size.width(), target.size.height(),
                       libyuv::kFilterBox);
    return true;
}

void PlaneScaler::scaleTwoThirds(const Plane& source, const Target& target) {
    // Both sizes are even here: a target two thirds of a whole number of source pixels.
    const int width = source.size.width();
    rows_.resize(size_t(width) * 2);
    uint8_t* upper = rows_.data();
    uint8_t* lower = upper + width;
    for (int y = 0; y < target.size.height(); y += 2) {
        const uint8_t* first = source.data + ptrdiff_t(y / 2 * 3) * source.stride;
        blendRows(first, first + source.stride, first + 2 * ptrdiff_t(source.stride), width, upper,
                  lower);
        uint8_t* out = target.data + ptrdiff_t(y) * target.stride;
        blendColumns(upper, target.size.width(), out);
        blendColumns(lower, target.size.width(), out + target.stride);
    }
}

} // namespace plindo
