// The looping video desktop: CPU of our player showing a 1080p30 H.264 file on two screens (one
// decoder) against mpv playing it on one, and the frame interval across the loop point.
// Needs an X display; without DISPLAY it starts its own Xvfb with two screens and openbox.
#include "BenchSupport.h"
#include "platform/host/HostVideoPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdlib>

using plindo::host::HostVideoPlayer;

namespace {

constexpr double measureSeconds = 12;

bool makeClip(const QString& path, int seconds) {
    return bench::runTool("ffmpeg",
                          {"-v", "error", "-y", "-f", "lavfi", "-i",
                           QString("testsrc2=size=1920x1080:rate=30:duration=%1").arg(seconds),
                           "-c:v", "libx264", "-preset", "medium", "-crf", "20", "-g", "60",
                           "-pix_fmt", "yuv420p", path});
}

struct Background {
    pid_t pid = 0;
    ~Background() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

pid_t spawn(const std::vector<const char*>& args) {
    pid_t pid = 0;
    std::vector<char*> argv;
    for (const char* a : args)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : 0;
}

// The largest interval between consecutive frames across a loop point, in frame periods.
double loopPointInterval(const QString& clip, double* overall) {
    HostVideoPlayer player(QUrl::fromLocalFile(clip));
    QMutex mutex;
    std::vector<std::pair<int, qint64>> seen; // loop, presented
    player.setFrameObserver([&](const HostVideoPlayer::FrameEvent& e) {
        QMutexLocker lock(&mutex);
        seen.emplace_back(e.loop, e.presentedNs);
    });
    player.play();
    QEventLoop wait;
    QTimer::singleShot(7500, &wait, &QEventLoop::quit);
    wait.exec();
    player.stop();
    const double period = 1e9 / 30;
    double atLoop = 0;
    *overall = 0;
    int loops = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        const double gap = (seen[i].second - seen[i - 1].second) / period;
        *overall = std::max(*overall, gap);
        if (seen[i].first != seen[i - 1].first) {
            atLoop = std::max(atLoop, gap);
            ++loops;
        }
    }
    std::printf("loop points measured %d, frames %zu\n", loops, seen.size());
    return loops > 0 ? atLoop : -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Background xvfb, wm;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        xvfb.pid = spawn({"Xvfb", ":78", "-screen", "0", "1920x1080x24", "-screen", "1",
                          "1280x720x24", "-nolisten", "tcp"});
        setenv("DISPLAY", ":78", 1);
        QThread::msleep(1500);
        wm.pid = spawn({"openbox"});
        QThread::msleep(500);
    }
    const QString clip = dir.filePath("clip1080.mp4");
    const QString shortClip = dir.filePath("loop1080.mp4");
    if (!makeClip(clip, 10) || !makeClip(shortClip, 2)) {
        std::fprintf(stderr, "ffmpeg could not make the test clips\n");
        return 1;
    }

    const auto ours = bench::runChild(
        PLINDO_CANVAS_CHECK, {"--video", clip, "--seconds", QString::number(measureSeconds)},
        measureSeconds + 5, dir.filePath("ours.log"));
    const auto mpvX11 = bench::runChild(
        "mpv", {"--loop=inf", "--no-audio", "--hwdec=no", "--vo=x11", "--really-quiet", clip},
        measureSeconds, dir.filePath("mpv.log"));
    const auto mpvNull = bench::runChild(
        "mpv", {"--loop=inf", "--no-audio", "--hwdec=no", "--vo=null", "--really-quiet", clip},
        measureSeconds, dir.filePath("mpvnull.log"));
    std::printf("cpu seconds over %.0f s: ours (2 screens) %.2f, mpv x11 (1 screen) %.2f, "
                "mpv null %.2f\n",
                measureSeconds, ours.cpuSeconds, mpvX11.cpuSeconds, mpvNull.cpuSeconds);
    bench::printRatio("video_desktop_cpu_vs_mpv_x11", ours.cpuSeconds / mpvX11.cpuSeconds,
                      "<= 1.2");
    bench::printRatio("video_desktop_cpu_vs_mpv_null", ours.cpuSeconds / mpvNull.cpuSeconds,
                      "report");

    double overall = 0;
    const double atLoop = loopPointInterval(shortClip, &overall);
    bench::printRatio("video_loop_point_interval_frame_periods", atLoop, "<= 1.5");
    bench::printRatio("video_largest_interval_frame_periods", overall, "report");
    return 0;
}
