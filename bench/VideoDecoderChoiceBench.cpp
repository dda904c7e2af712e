// Which decoder serves the video desktop: our FFmpeg player against a GStreamer pipeline
// (decodebin, videoconvert to BGRx, a fake sink in sync with the clock), both decoding the same
// 1080p30 H.264 file in real time to 32-bit RGB frames that nothing displays. Both are whole child
// processes (ours a child of this program, the anchor the gst-launch-1.0 tool), so each one's CPU
// time, every thread counted, is read on its own when it exits.
#include "BenchSupport.h"
#include "platform/qt/QtVideoPlayer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>

using plindo::qt::QtVideoPlayer;

namespace {

constexpr int playSeconds = 8;
// Plays per side; the ratio is of their medians.
constexpr int rounds = 3;

int runFfmpeg(const QString& file) {
    QtVideoPlayer player(QUrl::fromLocalFile(file));
    std::atomic<int> frames{0};
    player.setFrameObserver([&](const QtVideoPlayer::FrameEvent&) { ++frames; });
    player.play();
    QEventLoop wait;
    QTimer::singleShot(playSeconds * 1000, &wait, &QEventLoop::quit);
    wait.exec();
    player.stop();
    std::printf("frames %d\n", int(frames));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--child")
        return runFfmpeg(argv[2]);

    QTemporaryDir dir;
    const QString clip = dir.filePath("clip1080.mp4");
    if (!bench::runTool(
            "ffmpeg",
            {"-v", "error", "-y", "-f", "lavfi", "-i",
             QStringLiteral("testsrc2=size=1920x1080:rate=30:duration=%1").arg(playSeconds), "-c:v",
             "libx264", "-crf", "20", "-g", "60", "-pix_fmt", "yuv420p", clip})) {
        std::fprintf(stderr, "ffmpeg could not make the test clip\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    // The clip lasts as long as our player plays, so the pipeline ends by itself at the same point.
    const QStringList pipeline =
        QStringList{"-q", "filesrc", "location=" + clip} +
        QStringLiteral("! decodebin ! videoconvert ! video/x-raw,format=BGRx ! fakesink sync=true")
            .split(' ');
    // A first run builds GStreamer's plug-in registry, which no measured run should pay for.
    if (!bench::runChild("gst-launch-1.0", pipeline, 0, dir.filePath("gst.log")).ok) {
        std::fprintf(stderr, "gst-launch-1.0 could not play the test clip\n");
        return 1;
    }
    std::vector<double> ffmpeg, gst;
    for (int i = 0; i < rounds; ++i) {
        ffmpeg.push_back(
            bench::runChild(self, {"--child", clip}, 0, dir.filePath("ffmpeg.log")).cpuSeconds);
        gst.push_back(
            bench::runChild("gst-launch-1.0", pipeline, 0, dir.filePath("gst.log")).cpuSeconds);
    }
    std::printf("decoder cpu seconds for %d s of 1080p30: ffmpeg %.2f, gstreamer %.2f\n",
                playSeconds, bench::median(ffmpeg), bench::median(gst));
    bench::printRatio("video_decoder_ffmpeg_vs_gstreamer_cpu",
                      bench::median(ffmpeg) / bench::median(gst), "report (< 1: ffmpeg kept)",
                      rounds);
    return 0;
}
