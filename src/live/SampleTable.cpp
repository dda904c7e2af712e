/*
 * Expands a track's sample table ("stbl") into one entry per sample, with its size, decode and
 * composition times and file offset. Sizes come from "stsz", times from "stts" and optional "ctts"
 * offsets, and offsets from "stco" or "co64" combined with the chunk runs in "stsc". Every count
 * is checked against the payload before it is read, and any mismatch between tables fails the
 * whole read.
 */
#include "live/SampleTable.h"

namespace plindo {
namespace {

using mp4::fourcc;
using mp4::readU32;
using mp4::readU64;

// The entries of a full box whose payload is version/flags, a 32-bit count and `entrySize`-byte
// entries; nothing when the count claims more entries than the payload holds.
std::optional<uint32_t> entryCount(const mp4::Box* box, qsizetype headerBytes,
                                   qsizetype entrySize) {
    // `headerBytes` counts version/flags plus the 4-byte count, so the count sits in the last 4 of
    // them.
    if (!box || box->payload.size() < headerBytes)
        return std::nullopt;
    const QByteArray& p = box->payload;
    const qsizetype at = headerBytes - 4;
    const uint32_t count = uint32_t(uint8_t(p.at(at))) << 24 |
                           uint32_t(uint8_t(p.at(at + 1))) << 16 |
                           uint32_t(uint8_t(p.at(at + 2))) << 8 | uint8_t(p.at(at + 3));
    // The product is done in 64 bits, so a huge count cannot wrap and slip past the size check.
    if (entrySize > 0 &&
        uint64_t(count) * uint64_t(entrySize) > uint64_t(box->payload.size() - headerBytes))
        return std::nullopt;
    return count;
}

} // namespace

std::optional<SampleTable> SampleTable::read(const mp4::Box& stbl) {
    // Sample sizes.
    const mp4::Box* stsz = stbl.child(fourcc("stsz"));
    if (!stsz || stsz->payload.size() < 12)
        return std::nullopt;
    const char* sz = stsz->payload.constData();
    // The "stsz" layout is version/flags, a uniform size, the count, then one 4-byte size per
    // sample when the uniform size is 0.
    const uint32_t uniformSize = readU32(sz + 4);
    const uint32_t sampleCount = readU32(sz + 8);
    // Guarantees every per-sample read at `sz + 12 + 4 * i` below stays inside the payload.
    if (uniformSize == 0 && uint64_t(sampleCount) * 4 > uint64_t(stsz->payload.size() - 12))
        return std::nullopt;
    // Even with a uniform size, every sample needs a time entry, so the "stts" bounds the count.
    const mp4::Box* stts = stbl.child(fourcc("stts"));
    const auto timeEntries = entryCount(stts, 8, 8);
    if (!timeEntries)
        return std::nullopt;

    SampleTable table;
    // Caps the up-front reservation, so a large claimed count cannot force a huge allocation
    // before the tables prove it.
    table.samples.reserve(std::min<uint32_t>(sampleCount, 1u << 20));
    {
        int64_t time = 0;
        const char* p = stts->payload.constData() + 8;
        // Stops at `sampleCount` even when "stts" covers more samples; extra time entries are
        // ignored.
        for (uint32_t e = 0; e < *timeEntries && table.samples.size() < sampleCount; ++e) {
            const uint32_t count = readU32(p + 8 * e);
            const uint32_t delta = readU32(p + 8 * e + 4);
            for (uint32_t i = 0; i < count && table.samples.size() < sampleCount; ++i) {
                Sample s;
                s.decodeTime = time;
                s.compositionTime = time;
                s.size = uniformSize ? uniformSize : readU32(sz + 12 + 4 * table.samples.size());
                table.samples.push_back(s);
                time += delta;
            }
        }
        // Fewer time entries than samples means the tables disagree.
        if (table.samples.size() != sampleCount)
            return std::nullopt;
        // The duration is the sum of all the deltas used. For example, 3 samples with delta 512
        // give 1536.
        table.duration = time;
    }

    // Composition offsets (optional).
    if (const mp4::Box* ctts = stbl.child(fourcc("ctts"))) {
        const auto entries = entryCount(ctts, 8, 8);
        if (!entries)
            return std::nullopt;
        const char* p = ctts->payload.constData() + 8;
        size_t index = 0;
        for (uint32_t e = 0; e < *entries && index < table.samples.size(); ++e) {
            const uint32_t count = readU32(p + 8 * e);
            // Read as signed, so a negative offset moves composition earlier. For example, decode
            // 1000 with offset -500 gives 500.
            const auto offset = int32_t(readU32(p + 8 * e + 4));
            for (uint32_t i = 0; i < count && index < table.samples.size(); ++i, ++index)
                table.samples[index].compositionTime = table.samples[index].decodeTime + offset;
        }
    }

    // Chunk offsets, then samples laid out chunk by chunk.
    std::vector<uint64_t> chunks;
    // When both are present, "stco" wins.
    if (const mp4::Box* stco = stbl.child(fourcc("stco"))) {
        const auto entries = entryCount(stco, 8, 4);
        if (!entries)
            return std::nullopt;
        for (uint32_t i = 0; i < *entries; ++i)
            chunks.push_back(readU32(stco->payload.constData() + 8 + 4 * i));
    } else if (const mp4::Box* co64 = stbl.child(fourcc("co64"))) {
        const auto entries = entryCount(co64, 8, 8);
        if (!entries)
            return std::nullopt;
        for (uint32_t i = 0; i < *entries; ++i)
            chunks.push_back(readU64(co64->payload.constData() + 8 + 8 * i));
    } else {
        return std::nullopt;
    }
    const mp4::Box* stsc = stbl.child(fourcc("stsc"));
    const auto runs = entryCount(stsc, 8, 12);
    // With no runs, no sample could get an offset.
    if (!runs || *runs == 0)
        return std::nullopt;
    const char* sc = stsc->payload.constData() + 8;
    size_t index = 0;
    for (uint32_t r = 0; r < *runs && index < table.samples.size(); ++r) {
        const uint32_t firstChunk = readU32(sc + 12 * r);
        const uint32_t perChunk = readU32(sc + 12 * r + 4);
        // Chunk numbers are 1-based. A run ends where the next one starts, and the last run goes
        // through the final chunk. For example, runs (1, 2 per chunk) and (3, 1 per chunk) over 4
        // chunks place 2 + 2 + 1 + 1 = 6 samples.
        const uint64_t lastChunk = r + 1 < *runs ? readU32(sc + 12 * (r + 1)) : chunks.size() + 1;
        // A zero first chunk or a run starting before the previous run's end cannot be laid out.
        if (firstChunk == 0 || lastChunk < firstChunk)
            return std::nullopt;
        for (uint64_t c = firstChunk; c < lastChunk && index < table.samples.size(); ++c) {
            // A run that names a chunk beyond the offset table fails rather than reading past
            // `chunks`.
            if (c > chunks.size())
                return std::nullopt;
            uint64_t offset = chunks[c - 1];
            for (uint32_t i = 0; i < perChunk && index < table.samples.size(); ++i, ++index) {
                table.samples[index].offset = offset;
                // Samples in a chunk are packed back to back, so each offset follows the previous
                // sample's size.
                offset += table.samples[index].size;
            }
        }
    }
    // Every sample must have received an offset from the chunk runs.
    if (index != table.samples.size())
        return std::nullopt;
    return table;
}

} // namespace plindo
