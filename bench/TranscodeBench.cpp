// Our transcode (plindo-transcode, whole process) against the ffmpeg command line with the same
// x265 settings, on a generated 10-second 1080p clip at 60 frames per second. The runs alternate so
// that load on the machine hits both alike; the ratio is of median wall times, CPU time is shown
// too. Target: at most 1.10 (reading, the frame stride and the sample-group pass must cost almost
// nothing).

#include "BenchSupport.h"
#include "live/TranscodePlan.h"

#include <QTemporaryDir>
#include <cstdio>

// Rounds per side; the ratio is of their medians.
constexpr int rounds = 3;

int main() {
    QTemporaryDir dir;
    const QString source = dir.filePath("source.mov");
    if (!bench::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc2=size=1920x1080:rate=60:duration=10", "-pix_fmt",
                                   "yuv420p10le", "-c:v", "libx265", "-preset", "ultrafast",
                                   "-x265-params", "log-level=error", source})) {
        std::fprintf(stderr, "could not make the source clip with ffmpeg\n");
        return 1;
    }
    const plindo::TranscodePlan plan = plindo::TranscodePlan::forSourceRate(60);
    const QStringList cli = {"-v",
                             "error",
                             "-y",
                             "-i",
                             source,
                             "-an",
                             "-c:v",
                             "libx265",
                             "-preset",
                             plindo::TranscodePlan::preset,
                             "-profile:v",
                             plindo::TranscodePlan::profile,
                             "-pix_fmt",
                             "yuv420p10le",
                             "-b:v",
                             QString::number(plindo::TranscodePlan::averageBitRate),
                             "-g",
                             QString::number(plan.maxKeyFrameInterval),
                             "-bf",
                             "3",
                             "-color_primaries",
                             "bt709",
                             "-color_trc",
                             "bt709",
                             "-colorspace",
                             "bt709",
                             "-tag:v",
                             "hvc1",
                             "-x265-params",
                             plan.x265Params(),
                             "-f",
                             "mov",
                             dir.filePath("ffmpeg.mov")};

    std::vector<double> oursWall, oursCpu, cliWall, cliCpu;
    for (int round = 0; round < rounds; ++round) {
        const auto anchor = bench::runChild("ffmpeg", cli);
        const auto ours = bench::runChild(PLINDO_TRANSCODE, {source, dir.filePath("plindo.mov")});
        if (!anchor.ok || !ours.ok) {
            std::fprintf(stderr, "a transcode failed (ffmpeg %d, plindo-transcode %d)\n", anchor.ok,
                         ours.ok);
            return 1;
        }
        cliWall.push_back(anchor.wallSeconds);
        cliCpu.push_back(anchor.cpuSeconds);
        oursWall.push_back(ours.wallSeconds);
        oursCpu.push_back(ours.cpuSeconds);
        std::printf("round %d: ffmpeg %.2f s (cpu %.2f s), plindo-transcode %.2f s (cpu %.2f s)\n",
                    round, anchor.wallSeconds, anchor.cpuSeconds, ours.wallSeconds,
                    ours.cpuSeconds);
    }
    std::printf("cpu ratio %.2f\n", bench::median(oursCpu) / bench::median(cliCpu));
    bench::printRatio("transcode_vs_ffmpeg_cli", bench::median(oursWall) / bench::median(cliWall),
                      "<= 1.10", rounds);
    return 0;
}
