#pragma once

#include <QString>

namespace plindo {

// Looks for the temporal-layer sample groups of a movie without parsing it: walks the top-level
// boxes, reading only their headers (never media data), and searches at most the first 16 MiB of
// "moov" for the grouping types 'tscl' and 'tsas'. Every problem (unreadable file, bad sizes, no
// "moov") gives false.
class TemporalScalabilityProbe {
public:
    static constexpr qint64 moovSearchLimit = 16 * 1024 * 1024;

    static bool hasSampleGroups(const QString& path);
};

} // namespace plindo
