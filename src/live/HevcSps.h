#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <vector>

namespace plindo {

// What a temporal-layer sample group needs from an HEVC sequence parameter set: the number of
// temporal sub-layers, the nesting flag, and the profile, tier and level of the whole stream and of
// each sub-layer.
struct HevcSps {
    struct ProfileTierLevel {
        uint8_t profileSpace = 0;
        bool tier = false;
        uint8_t profileIdc = 0;
        uint32_t compatibilityFlags = 0;
        uint64_t constraintFlags = 0; // 48 bits
        uint8_t levelIdc = 0;
    };

    int maxSubLayers = 1;
    bool temporalIdNesting = true;
    ProfileTierLevel general;
    // One per sub-layer below the highest (index = temporal ID); each already falls back to the
    // general values where the stream does not signal its own.
    std::vector<ProfileTierLevel> subLayers;

    // The profile, tier and level that apply to the layers up to `temporalId`.
    const ProfileTierLevel& forLayer(int temporalId) const;

    // Parses an SPS NAL unit (with its two-byte header, emulation prevention bytes still in).
    static std::optional<HevcSps> parse(const QByteArray& nal);
};

// The NAL unit header fields read from its first two bytes.
inline int hevcNalType(uint8_t firstByte) {
    return (firstByte >> 1) & 0x3f;
}
inline int hevcTemporalId(uint8_t secondByte) {
    return int(secondByte & 0x7) - 1;
}
constexpr int hevcNalTsaN = 2;
constexpr int hevcNalTsaR = 3;
constexpr int hevcNalSps = 33;
constexpr int hevcFirstNonVcl = 32;

} // namespace plindo
