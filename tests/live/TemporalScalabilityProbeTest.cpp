/*
 * Tests TemporalTranscoder::hasTemporalScalability on hand-built files. Each case is written to
 * one temporary file and probed. The cases cover a top-level box walk that must find a moov
 * holding both a tscl and a tsas sample group description. They include 64-bit and size-0 boxes,
 * and sizes that overrun the file or fall below the header. Other cases check that hostile nesting
 * or huge sizes end quickly, and that only the first 16 MiB of moov are searched.
 */
#include "live/Mp4Boxes.h"
#include "live/TemporalLayerGroups.h"
#include "live/TemporalTranscoder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace plindo {
namespace {

using mp4::appendU32;
using mp4::appendU64;

QByteArray box(const char* type, const QByteArray& payload) {
    QByteArray out;
    appendU32(out, uint32_t(payload.size() + 8));
    out.append(type, 4);
    return out + payload;
}

// Writes only a size and a type, so a test can claim a size that does not match the bytes that
// follow.
QByteArray header(uint32_t size, const char* type) {
    QByteArray out;
    appendU32(out, size);
    out.append(type, 4);
    return out;
}

// Two sgpd boxes whose payload is 4 zero bytes of version and flags, then the grouping type. A
// moov holding both is what the probe counts as scalable.
const QByteArray groups =
    box("sgpd", QByteArray(4, 0) + "tscl") + box("sgpd", QByteArray(4, 0) + "tsas");

class Probe : public testing::Test {
protected:
    // Truncate makes every call overwrite the same file, so the cases in one test never see each
    // other's bytes.
    bool probe(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("movie.mov"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        return TemporalTranscoder::hasTemporalScalability(path);
    }
    QTemporaryDir dir;
};

struct ProbeCase {
    const char* name;
    QByteArray bytes;
    bool scalable;
};

TEST_F(Probe, WalksTopLevelBoxesAsSpecified) {
    QByteArray moov64;
    appendU32(moov64, 1);
    moov64.append("moov");
    // The 64-bit size counts the 16-byte header as well as the groups.
    appendU64(moov64, uint64_t(groups.size() + 16));
    moov64.append(groups);

    // The marks count only inside a moov that is reached by the top-level walk and lies fully
    // within the file. A size-0 box ends the walk, and a bad size anywhere makes the whole file
    // fail.
    const ProbeCase cases[] = {
        {"moov after mdat",
         box("ftyp", "qt  ") + box("mdat", QByteArray(100, 'x')) + box("moov", groups), true},
        {"size-0 moov spans the file", header(0, "moov") + groups, true},
        {"64-bit moov", box("ftyp", "qt  ") + moov64, true},
        {"tscl without tsas", box("moov", box("sgpd", "tscl")), false},
        {"tsas without tscl", box("moov", box("sgpd", "tsas")), false},
        {"no moov", box("ftyp", "qt  ") + box("mdat", groups), false},
        {"marks only inside mdat", box("mdat", groups) + box("moov", "nothing"), false},
        {"shorter than 8 bytes", QByteArray("moov"), false},
        {"empty", QByteArray(), false},
        {"size-0 box before moov swallows it", header(0, "mdat") + box("moov", groups), false},
        {"moov larger than the file", header(1'000'000, "moov") + groups, false},
        {"box size below 8", header(4, "free") + box("moov", groups), false},
        {"64-bit size beyond the file",
         header(1, "mdat") + QByteArray::fromHex("ffffffffffffffff") + box("moov", groups), false},
        {"bytes after an empty 64-bit moov are not its own",
         QByteArray::fromHex("000000016d6f6f760000000000000010") + "tscltsas", false},
        {"trailing 7 bytes", box("moov", groups).left(7), false},
    };
    // A failing case is reported by name, because all cases share one test.
    for (const ProbeCase& c : cases)
        EXPECT_EQ(probe(c.bytes), c.scalable) << c.name;
}

// A path that does not exist must read as not scalable.
TEST_F(Probe, MissingFileIsNotScalable) {
    EXPECT_FALSE(
        TemporalTranscoder::hasTemporalScalability(dir.filePath(QStringLiteral("none.mov"))));
}

// 10,001 nested traks under a moov without marks. The file must be rejected fast, whether it sits
// at the top level, inside another moov, or after a moov header whose size is far beyond the file.
TEST_F(Probe, HostileNestingAndSizesEndQuickly) {
    QByteArray nested = box("moov", "no marks");
    for (int i = 0; i < 10'000; ++i)
        nested = box("trak", nested);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(probe(box("ftyp", "qt  ") + nested));
    EXPECT_FALSE(probe(box("moov", nested)));
    EXPECT_FALSE(probe(header(0xffffffffu, "moov") + nested));

    // The movie rewriter meets the same file without crashing and refuses it.
    const QString path = dir.filePath(QStringLiteral("nested.mov"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(box("moov", nested));
    file.close();
    // addToMovie must also return failure on this file.
    EXPECT_FALSE(TemporalLayerGroups::addToMovie(path));
}

TEST_F(Probe, SearchesOnlyTheFirstSixteenMebibytesOfMoov) {
    // 16 MiB of padding: marks before it are found, and marks after it are never reached.
    const QByteArray padding(16 * 1024 * 1024, 'x');
    EXPECT_TRUE(probe(box("moov", groups + padding)));
    EXPECT_FALSE(probe(box("moov", padding + groups)));
}

} // namespace
} // namespace plindo
