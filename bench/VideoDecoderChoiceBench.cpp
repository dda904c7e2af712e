// Which decoder serves the video desktop: our FFmpeg player against a GStreamer pipeline
// (decodebin, videoconvert to BGRx, appsink in sync with the clock), both decoding the same 1080p30
// H.264 file in real time to 32-bit RGB frames that nothing displays. Each runs in a child process
// of this program so that its CPU time can be read on its own.
#include "BenchSupport.h"
#include "platform/host/HostVideoPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#pragma push_macro("signals")
#undef signals
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#pragma pop_macro("signals")

#include <atomic>

using plindo::host::HostVideoPlayer;

namespace {

constexpr int playSeconds = 8;

int runFfmpeg(const QString& file) {
    HostVideoPlayer player(QUrl::fromLocalFile(file));
    std::atomic<int> frames{0};
    player.setFrameObserver([&](const HostVideoPlayer::FrameEvent&) { ++frames; });
    player.play();
    QEventLoop wait;
    QTimer::singleShot(playSeconds * 1000, &wait, &QEventLoop::quit);
    wait.exec();
    player.stop();
    std::printf("frames %d\n", int(frames));
    return 0;
}

int runGstreamer(const QString& file) {
    gst_init(nullptr, nullptr);
    const QByteArray description =
        "filesrc location=\"" + file.toUtf8() +
        "\" ! decodebin ! videoconvert ! video/x-raw,format=BGRx ! appsink name=sink sync=true";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline)
        return 1;
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    int frames = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < playSeconds * 1000) {
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 100 * GST_MSECOND);
        if (sample) {
            ++frames;
            gst_sample_unref(sample);
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    std::printf("frames %d\n", frames);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return QByteArray(argv[2]) == "ffmpeg" ? runFfmpeg(argv[3]) : runGstreamer(argv[3]);

    QTemporaryDir dir;
    const QString clip = dir.filePath("clip1080.mp4");
    if (!bench::runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                   "testsrc2=size=1920x1080:rate=30:duration=10", "-c:v", "libx264",
                                   "-crf", "20", "-g", "60", "-pix_fmt", "yuv420p", clip})) {
        std::fprintf(stderr, "ffmpeg could not make the test clip\n");
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    std::vector<double> ffmpeg, gst;
    for (int i = 0; i < 3; ++i) {
        ffmpeg.push_back(
            bench::runChild(self, {"--child", "ffmpeg", clip}, 0, dir.filePath("ffmpeg.log"))
                .cpuSeconds);
        gst.push_back(
            bench::runChild(self, {"--child", "gst", clip}, 0, dir.filePath("gst.log")).cpuSeconds);
    }
    std::printf("decoder cpu seconds for %d s of 1080p30: ffmpeg %.2f, gstreamer %.2f\n",
                playSeconds, bench::median(ffmpeg), bench::median(gst));
    bench::printRatio("video_decoder_ffmpeg_vs_gstreamer_cpu",
                      bench::median(ffmpeg) / bench::median(gst), "report (< 1: ffmpeg kept)");
    return 0;
}
