/*
 * Parses the start of an HEVC SPS NAL unit, up to the per-sub-layer profile, tier and level. It
 * strips the emulation-prevention bytes, then reads the fields bit by bit. `BitReader` yields
 * zeros past the end and only flags the overrun, so a short unit is rejected once, at the end of
 * parsing, rather than at each read.
 */
#include "live/HevcSps.h"

namespace plindo {
namespace {

// Reads bits from an RBSP; reading past the end sets `overrun` and yields zeros.
class BitReader {
public:
    explicit BitReader(QByteArray rbsp) : data_(std::move(rbsp)) {}

    // Reads MSB first; `count` may be up to 64. For example, the bytes A0 .. read as `bits(3)`
    // give 101 = 5.
    uint64_t bits(int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            const qsizetype byte = qsizetype(position_ >> 3);
            uint64_t bit = 0;
            if (byte < data_.size())
                bit = (uint8_t(data_[byte]) >> (7 - (position_ & 7))) & 1;
            else
                overrun = true;
            value = value << 1 | bit;
            ++position_;
        }
        return value;
    }

    bool overrun = false;

private:
    QByteArray data_;
    uint64_t position_ = 0;
};

// Drops each 0x03 that follows two or more zero bytes. For example, 00 00 03 01 becomes 00 00 01.
// The zero count resets after a drop, so in 00 00 03 03 the second 03 is kept.
QByteArray withoutEmulationPrevention(const QByteArray& nal) {
    QByteArray out;
    out.reserve(nal.size());
    int zeros = 0;
    for (char c : nal) {
        const auto b = uint8_t(c);
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        zeros = b == 0 ? zeros + 1 : 0;
        out.append(c);
    }
    return out;
}

// Reads 2 + 1 + 5 + 32 + 48 = 88 bits; the level byte is read separately by the caller.
HevcSps::ProfileTierLevel readProfile(BitReader& r) {
    HevcSps::ProfileTierLevel p;
    p.profileSpace = uint8_t(r.bits(2));
    p.tier = r.bits(1) != 0;
    p.profileIdc = uint8_t(r.bits(5));
    p.compatibilityFlags = uint32_t(r.bits(32));
    p.constraintFlags = r.bits(48);
    return p;
}

} // namespace

// Any ID outside the sub-layer list, including negatives and the highest layer, gets the general
// values.
const HevcSps::ProfileTierLevel& HevcSps::forLayer(int temporalId) const {
    if (temporalId >= 0 && size_t(temporalId) < subLayers.size())
        return subLayers[size_t(temporalId)];
    return general;
}

std::optional<HevcSps> HevcSps::parse(const QByteArray& nal) {
    if (nal.size() < 3 || hevcNalType(uint8_t(nal[0])) != hevcNalSps)
        return std::nullopt;
    // Skips the two-byte NAL header before unescaping, so bit positions start at the SPS payload.
    BitReader r(withoutEmulationPrevention(nal.mid(2)));
    HevcSps sps;
    r.bits(4); // sps_video_parameter_set_id
    const int maxSubLayersMinus1 = int(r.bits(3));
    sps.maxSubLayers = maxSubLayersMinus1 + 1;
    sps.temporalIdNesting = r.bits(1) != 0;

    sps.general = readProfile(r);
    sps.general.levelIdc = uint8_t(r.bits(8));
    std::vector<bool> profilePresent(static_cast<size_t>(maxSubLayersMinus1));
    std::vector<bool> levelPresent(static_cast<size_t>(maxSubLayersMinus1));
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent[size_t(i)] = r.bits(1) != 0;
        levelPresent[size_t(i)] = r.bits(1) != 0;
    }
    // With at least one sub-layer, the present flags are padded with 2-bit reserved pairs to 16
    // bits. For example, 3 sub-layers give 2 × 2 flag bits plus 6 pairs × 2 bits.
    if (maxSubLayersMinus1 > 0)
        for (int i = maxSubLayersMinus1; i < 8; ++i)
            r.bits(2);
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        // Starts from the general values, so an unsignalled profile or level falls back to them.
        ProfileTierLevel layer = sps.general;
        if (profilePresent[size_t(i)]) {
            // A sub-layer profile carries no level of its own, so the inherited level is kept
            // unless the level flag brings a new one.
            const uint8_t level = layer.levelIdc;
            layer = readProfile(r);
            layer.levelIdc = level;
        }
        if (levelPresent[size_t(i)])
            layer.levelIdc = uint8_t(r.bits(8));
        sps.subLayers.push_back(layer);
    }
    // Any read past the end made the values above meaningless, so the whole SPS is refused.
    if (r.overrun)
        return std::nullopt;
    return sps;
}

} // namespace plindo
