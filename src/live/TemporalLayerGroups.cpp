/*
 * Adds temporal-layer sample groups to an HEVC movie that has already been written. addToMovie
 * walks the top-level box headers, reads "moov" into a box tree and passes each "trak" to
 * markTrack. markTrack finds the hvcC record, expands the sample table and reads each sample's
 * first NAL headers from the file, then has groupBoxes build the 'tscl' and 'tsas' description and
 * sample-to-group boxes. It also patches the hvcC layer byte in place and replaces any earlier
 * groups of those two types in "stbl". The rewritten "moov" then goes back into the file, and
 * every failure is reported as writerFailed.
 */
#include "live/TemporalLayerGroups.h"

#include "live/SampleTable.h"
#include "live/TemporalTranscodeError.h"

#include <QFile>
#include <algorithm>
#include <cmath>

namespace plindo {
namespace {

using mp4::fourcc;

// Our own movies keep "moov" small (a few kilobytes per minute of video); anything larger is not
// ours.
constexpr uint64_t maxMoovSize = 256ull << 20;
// Bytes of one TemporalLayerEntry as groupBoxes writes it: 1+1+4+6+1+2+2+1+2 = 20.
constexpr uint32_t tsclEntrySize = 20;
// Offset of the byte holding constantFrameRate, numTemporalLayers, temporalIdNested and
// lengthSizeMinusOne inside the hvcC payload.
constexpr qsizetype hvccLayerByte = 21;
// Bytes of a VisualSampleEntry before its child boxes, header included.
constexpr qsizetype visualSampleEntrySize = 86;

// Rounds to the nearest integer and saturates at the 16-bit maximum, so 70000.4 gives 65535; the
// negated comparison sends zero, negatives and NaN to 0.
uint16_t clamp16(double value) {
    if (!(value > 0))
        return 0;
    return uint16_t(std::min(65535.0, std::round(value)));
}

// A FullBox payload is a version byte and three zero flag bytes, followed by the body.
mp4::Box fullBox(uint32_t type, uint8_t version, const QByteArray& body) {
    mp4::Box box;
    box.type = type;
    mp4::appendU8(box.payload, version);
    mp4::appendU8(box.payload, 0);
    mp4::appendU16(box.payload, 0);
    box.payload.append(body);
    return box;
}

// Run-length encoded sample-to-group box for a per-sample group index (0 = no group).
mp4::Box sampleToGroup(uint32_t groupingType, const std::vector<uint32_t>& indices) {
    QByteArray runs;
    uint32_t count = 0;
    // Each run of equal consecutive indices becomes one (sample count, group index) pair, so
    // indices 1,1,2 give (2,1),(1,2) and an entry count of 2; an empty vector gives a count of 0
    // and no runs.
    for (size_t i = 0; i < indices.size();) {
        size_t j = i;
        while (j < indices.size() && indices[j] == indices[i])
            ++j;
        mp4::appendU32(runs, uint32_t(j - i));
        mp4::appendU32(runs, indices[i]);
        ++count;
        i = j;
    }
    QByteArray body;
    mp4::appendU32(body, groupingType);
    mp4::appendU32(body, count);
    body.append(runs);
    return fullBox(fourcc("sbgp"), 0, body);
}

// Both box types carry the grouping type at payload offset 4, after the version and flags, so one
// test matches either box.
bool isGroupOf(const mp4::Box& box, uint32_t groupingType) {
    return (box.type == fourcc("sgpd") || box.type == fourcc("sbgp")) && box.payload.size() >= 8 &&
           mp4::readU32(box.payload.constData() + 4) == groupingType;
}

// layerByte is an offset into the stsd payload so that markTrack can patch that byte there;
// lengthSize is the size of each sample's NAL length field.
struct HvccInfo {
    qsizetype layerByte = -1; // offset in the stsd payload
    int lengthSize = 4;
    QByteArray sps;
};

// Finds the hvcC record of the first sample entry of an "stsd" when that entry is HEVC.
std::optional<HvccInfo> findHvcc(const mp4::Box& stsd) {
    const QByteArray& p = stsd.payload;
    if (p.size() < 16)
        return std::nullopt;
    // The stsd payload opens with version, flags and an entry count (8 bytes), so the first sample
    // entry's header starts at offset 8; all offsets stay relative to the payload.
    const auto entry =
        mp4::parseHeader(p.constData() + 8, uint64_t(p.size() - 8), 8, uint64_t(p.size()));
    if (!entry || (entry->type != fourcc("hvc1") && entry->type != fourcc("hev1")))
        return std::nullopt;
    uint64_t offset = entry->offset + visualSampleEntrySize;
    while (offset + 8 <= entry->end()) {
        const auto child =
            mp4::parseHeader(p.constData() + offset, entry->end() - offset, offset, entry->end());
        if (!child)
            return std::nullopt;
        if (child->type == fourcc("hvcC")) {
            const qsizetype start = qsizetype(child->payloadOffset());
            const qsizetype end = qsizetype(child->end());
            // The fixed part of an hvcC record is 23 bytes, and its last byte counts the NAL
            // arrays; a shorter record is rejected.
            if (end - start < 23)
                return std::nullopt;
            HvccInfo info;
            info.layerByte = start + hvccLayerByte;
            // The low two bits are lengthSizeMinusOne, so a value of 3 means 4-byte NAL lengths.
            info.lengthSize = (uint8_t(p[info.layerByte]) & 3) + 1;
            qsizetype pos = start + 23;
            const int arrays = uint8_t(p[start + 22]);
            // Each array holds a type byte, a 16-bit unit count and, for each unit, a 16-bit
            // length. A header that does not fit ends the loops quietly, but a unit that runs past
            // the record fails the lookup; only the first SPS is kept.
            for (int a = 0; a < arrays && pos + 3 <= end; ++a) {
                const int nalType = uint8_t(p[pos]) & 0x3f;
                const int count = mp4::readU16(p.constData() + pos + 1);
                pos += 3;
                for (int n = 0; n < count && pos + 2 <= end; ++n) {
                    const int length = mp4::readU16(p.constData() + pos);
                    pos += 2;
                    if (pos + length > end)
                        return std::nullopt;
                    if (nalType == hevcNalSps && info.sps.isEmpty())
                        info.sps = p.mid(pos, length);
                    pos += length;
                }
            }
            return info;
        }
        offset = child->end();
    }
    return std::nullopt;
}

uint32_t timescaleOf(const mp4::Box& mdhd) {
    const QByteArray& p = mdhd.payload;
    if (p.size() < 24)
        return 0;
    // A version 1 mdhd holds 64-bit creation and modification times, so the timescale sits at
    // 4+8+8 = 20; a version 0 mdhd holds 32-bit ones, giving 4+4+4 = 12. A short payload gives 0,
    // which markTrack treats as failure.
    return mp4::readU32(p.constData() + (p[0] == 1 ? 20 : 12));
}

// Reads the NAL unit headers of one sample: the temporal ID and type of its first VCL NAL unit (or
// of its first NAL unit when it has no VCL unit).
bool readLayer(QFile& file, const SampleTable::Sample& s, int lengthSize,
               TemporalLayerGroups::Sample& out) {
    uint64_t pos = s.offset;
    const uint64_t end = s.offset + s.size;
    bool first = true;
    // Each step reads a length field plus the two-byte NAL header (at most 6 bytes, for 4-byte
    // lengths). The first unit's values are kept only until a VCL unit is found, and the walk
    // stops there; a sample with no complete unit returns false.
    while (pos + uint64_t(lengthSize) + 2 <= end) {
        char header[6];
        if (!file.seek(qint64(pos)) || file.read(header, lengthSize + 2) != lengthSize + 2)
            return false;
        uint64_t length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = length << 8 | uint8_t(header[i]);
        const int type = hevcNalType(uint8_t(header[lengthSize]));
        const int tid = hevcTemporalId(uint8_t(header[lengthSize + 1]));
        if (first || type < hevcFirstNonVcl) {
            out.nalType = type;
            out.temporalId = std::max(0, tid);
            first = false;
        }
        if (type < hevcFirstNonVcl)
            return true;
        // A length under 2 cannot hold the NAL header, and stepping over it would not advance past
        // that header.
        if (length < 2)
            return false;
        // Skips the length field and the whole unit to reach the next length field.
        pos += uint64_t(lengthSize) + length;
    }
    return !first;
}

Result<void> failed() {
    return Error::of(TemporalTranscodeError::writerFailed);
}

// Adds the groups to one track; tracks that are not HEVC video are left alone.
Result<void> markTrack(mp4::Box& trak, QFile& file) {
    // The handler type is read at payload offset 8, after version, flags and pre_defined. Tracks
    // that are not video, or not HEVC, return success unchanged.
    const mp4::Box* hdlr = trak.descendant({fourcc("mdia"), fourcc("hdlr")});
    if (!hdlr || hdlr->payload.size() < 12 ||
        mp4::readU32(hdlr->payload.constData() + 8) != fourcc("vide"))
        return {};
    mp4::Box* stbl = trak.descendant({fourcc("mdia"), fourcc("minf"), fourcc("stbl")});
    mp4::Box* stsd = stbl ? stbl->child(fourcc("stsd")) : nullptr;
    if (!stsd)
        return {};
    const auto hvcc = findHvcc(*stsd);
    if (!hvcc)
        return {};
    const auto sps = HevcSps::parse(hvcc->sps);
    const mp4::Box* mdhd = trak.descendant({fourcc("mdia"), fourcc("mdhd")});
    const uint32_t timescale = mdhd ? timescaleOf(*mdhd) : 0;
    const auto table = SampleTable::read(*stbl);
    // Once a track is known to be HEVC video, a missing SPS, timescale or sample table is an error
    // rather than a skip.
    if (!sps || timescale == 0 || !table)
        return failed();

    std::vector<TemporalLayerGroups::Sample> samples;
    samples.reserve(table->samples.size());
    int maxTemporalId = 0;
    for (const SampleTable::Sample& s : table->samples) {
        TemporalLayerGroups::Sample layered;
        layered.size = s.size;
        layered.decodeTime = s.decodeTime;
        layered.compositionTime = s.compositionTime;
        if (!readLayer(file, s, hvcc->lengthSize, layered))
            return failed();
        maxTemporalId = std::max(maxTemporalId, layered.temporalId);
        samples.push_back(layered);
    }

    // The record's size does not change, so it is patched where it lies (before `stsd` can move).
    const int layers = std::clamp(std::max(sps->maxSubLayers, maxTemporalId + 1), 1, 7);
    auto& layerByte = stsd->payload[hvcc->layerByte];
    // numTemporalLayers takes the larger of the SPS sub-layer count and the highest temporal ID
    // plus one, held to 1..7 because the field has 3 bits. The mask 0xc3 keeps constantFrameRate
    // and lengthSizeMinusOne; for example, 3 layers with nesting set bits 0x18 and 0x04.
    layerByte = char((uint8_t(layerByte) & 0xc3) | layers << 3 | (sps->temporalIdNesting ? 4 : 0));

    auto& children = stbl->children;
    // Existing groups of these two types are removed first, so running this again does not leave
    // two sets; the four new boxes go at the end of "stbl".
    std::erase_if(children, [](const mp4::Box& b) {
        return isGroupOf(b, fourcc("tscl")) || isGroupOf(b, fourcc("tsas"));
    });
    for (mp4::Box& box : TemporalLayerGroups::groupBoxes(samples, timescale, table->duration, *sps))
        children.push_back(std::move(box));
    return {};
}

} // namespace

std::vector<mp4::Box> TemporalLayerGroups::groupBoxes(const std::vector<Sample>& samples,
                                                      uint32_t timescale, int64_t duration,
                                                      const HevcSps& sps) {
    int maxTemporalId = 0;
    for (const Sample& s : samples)
        maxTemporalId = std::max(maxTemporalId, s.temporalId);
    // With a zero timescale the average bit rate and frame rate come out as 0.
    const double seconds = timescale > 0 ? double(duration) / timescale : 0.0;

    QByteArray entries;
    // Entry `layer` describes the stream decoded up to that temporal ID, so it counts every sample
    // whose ID is at or below it.
    for (int layer = 0; layer <= maxTemporalId; ++layer) {
        // Rates of this layer together with every layer below it.
        uint64_t count = 0;
        uint64_t bytes = 0;
        uint64_t maxWindowBytes = 0;
        uint64_t windowBytes = 0;
        size_t windowStart = 0;
        std::vector<int64_t> shown;
        for (size_t i = 0; i < samples.size(); ++i) {
            if (samples[i].temporalId > layer)
                continue;
            ++count;
            bytes += samples[i].size;
            shown.push_back(samples[i].compositionTime);
            windowBytes += samples[i].size;
            // A one-second sliding window over decode times, since `timescale` ticks make one
            // second. A sample leaving the window is subtracted only if it was counted for this
            // layer. The largest window total becomes maxBitRate.
            while (samples[i].decodeTime - samples[windowStart].decodeTime >= int64_t(timescale)) {
                if (samples[windowStart].temporalId <= layer)
                    windowBytes -= samples[windowStart].size;
                ++windowStart;
            }
            maxWindowBytes = std::max(maxWindowBytes, windowBytes);
        }
        // The frame rate counts as constant when the sorted presentation times step evenly, within
        // one tick; for example 0,20,40,61 has steps 20,20,21 and qualifies. Fewer than two
        // samples never count as constant.
        std::sort(shown.begin(), shown.end());
        bool constant = shown.size() > 1;
        for (size_t i = 2; i < shown.size() && constant; ++i)
            constant = std::llabs((shown[i] - shown[i - 1]) - (shown[1] - shown[0])) <= 1;

        const HevcSps::ProfileTierLevel& ptl = sps.forLayer(layer);
        mp4::appendU8(entries, uint8_t(layer));
        mp4::appendU8(entries, uint8_t(ptl.profileSpace << 6 | (ptl.tier ? 0x20 : 0) |
                                       (ptl.profileIdc & 0x1f)));
        mp4::appendU32(entries, ptl.compatibilityFlags);
        mp4::appendU48(entries, ptl.constraintFlags);
        mp4::appendU8(entries, ptl.levelIdc);
        // Rates are in kbit/s (bytes*8/1000), and the frame rate is in frames per 256 seconds; for
        // example, 300 samples over 10 s gives 300*256/10 = 7680.
        mp4::appendU16(entries, clamp16(double(maxWindowBytes) * 8 / 1000));
        mp4::appendU16(entries, clamp16(seconds > 0 ? double(bytes) * 8 / 1000 / seconds : 0));
        mp4::appendU8(entries, constant ? 1 : 0);
        mp4::appendU16(entries, clamp16(seconds > 0 ? double(count) * 256 / seconds : 0));
    }

    QByteArray tsclDescription;
    mp4::appendU32(tsclDescription, fourcc("tscl"));
    mp4::appendU32(tsclDescription, tsclEntrySize);
    // There is one entry for each temporal ID from 0 to the highest seen.
    mp4::appendU32(tsclDescription, uint32_t(maxTemporalId + 1));
    tsclDescription.append(entries);

    // A TemporalSubLayerEntry has no fields: one entry of length 0.
    QByteArray tsasDescription;
    mp4::appendU32(tsasDescription, fourcc("tsas"));
    mp4::appendU32(tsasDescription, 0);
    mp4::appendU32(tsasDescription, 1);
    mp4::appendU32(tsasDescription, 0);

    std::vector<uint32_t> layerIndex;
    std::vector<uint32_t> accessIndex;
    for (const Sample& s : samples) {
        // A group index of 0 means "no group", so temporal ID t maps to 'tscl' entry t+1. Only
        // samples whose first VCL unit is TSA_N or TSA_R get 'tsas' index 1.
        layerIndex.push_back(uint32_t(s.temporalId + 1));
        accessIndex.push_back(s.nalType == hevcNalTsaN || s.nalType == hevcNalTsaR ? 1 : 0);
    }

    std::vector<mp4::Box> boxes;
    boxes.push_back(fullBox(fourcc("sgpd"), 1, tsclDescription));
    boxes.push_back(sampleToGroup(fourcc("tscl"), layerIndex));
    boxes.push_back(fullBox(fourcc("sgpd"), 1, tsasDescription));
    boxes.push_back(sampleToGroup(fourcc("tsas"), accessIndex));
    return boxes;
}

Result<void> TemporalLayerGroups::addToMovie(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return failed();
    const uint64_t fileSize = uint64_t(file.size());

    std::optional<mp4::BoxHeader> moov;
    // A last box written with size 0 ("to the end of the file") would swallow an appended "moov".
    std::optional<mp4::BoxHeader> openEnded;
    uint64_t offset = 0;
    // Only box headers are read. Sixteen bytes cover a 64-bit size, and parseHeader bounds each
    // box by the file size. The loop stops when fewer than 8 bytes remain, leaving `offset` at the
    // end of the last whole box.
    while (fileSize - offset >= 8) {
        char header[16];
        if (!file.seek(qint64(offset)))
            return failed();
        const qint64 got = file.read(header, 16);
        const auto box =
            mp4::parseHeader(header, uint64_t(std::max<qint64>(got, 0)), offset, fileSize);
        if (!box)
            return failed();
        if (box->type == fourcc("moov"))
            moov = box;
        // A raw size field of 0 marks a box running to the end of the file; the last such box is
        // remembered.
        if (mp4::readU32(header) == 0)
            openEnded = box;
        offset = box->end();
    }
    if (!moov || moov->size > maxMoovSize)
        return failed();

    if (!file.seek(qint64(moov->payloadOffset())))
        return failed();
    const QByteArray payload = file.read(qint64(moov->size - moov->headerSize));
    if (uint64_t(payload.size()) != moov->size - moov->headerSize)
        return failed();
    // The root is rebuilt as a container of the parsed children, so serialize writes the header
    // and the whole tree.
    auto children = mp4::parseBoxes(payload);
    if (!children)
        return failed();
    mp4::Box root;
    root.type = fourcc("moov");
    root.container = true;
    root.children = std::move(*children);

    for (mp4::Box& trak : root.children) {
        if (trak.type != fourcc("trak"))
            continue;
        if (auto marked = markTrack(trak, file); !marked)
            return marked;
    }

    // Bytes after the last whole box (fewer than a header) are dropped with the old "moov" or
    // overwritten by the new one.
    const QByteArray rewritten = mp4::serialize(root);
    const uint64_t boxesEnd = offset;
    // When "moov" is the last box, it is overwritten in place. The file is resized to the new end,
    // so a shorter "moov" leaves no old bytes behind.
    if (moov->end() == boxesEnd) {
        if (!file.seek(qint64(moov->offset)) || file.write(rewritten) != rewritten.size() ||
            !file.resize(qint64(moov->offset) + rewritten.size()))
            return failed();
    } else {
        // Otherwise the open-ended box gets its real size written into its 32-bit size field, so
        // it ends before the appended "moov". The new "moov" is written after the last whole box,
        // and the old one's type becomes "free" while its size stays, so the boxes before it do
        // not move.
        if (openEnded) {
            if (openEnded->size > UINT32_MAX)
                return failed();
            QByteArray size;
            mp4::appendU32(size, uint32_t(openEnded->size));
            if (!file.seek(qint64(openEnded->offset)) || file.write(size) != 4)
                return failed();
        }
        QByteArray freeType;
        mp4::appendU32(freeType, fourcc("free"));
        if (!file.seek(qint64(boxesEnd)) || file.write(rewritten) != rewritten.size() ||
            !file.resize(qint64(boxesEnd) + rewritten.size()) ||
            !file.seek(qint64(moov->offset + 4)) || file.write(freeType) != 4)
            return failed();
    }
    if (!file.flush())
        return failed();
    return {};
}

} // namespace plindo
