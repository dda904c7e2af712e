// The looping video desktop: CPU of our player showing a 1080p60 H.264 file on two screens of two
// sizes (one decoder, one conversion per size) against mpv decoding it alone (--vo=null, the floor)
// and playing it on one screen
// (--vo=x11), the sides alternating over several rounds and compared by their medians; the CPU
// while every display is covered; the time from a resume to the next frame; and the frame interval
// across the loop point.
// Needs an X display; without DISPLAY it starts its own Xvfb with two screens and openbox.
#include "BenchSupport.h"
#include "platform/qt/QtVideoPlayer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdlib>

using plindo::qt::QtVideoPlayer;

namespace {

constexpr double measureSeconds = 12;
constexpr int rounds = 3;
constexpr double coveredSeconds = 30;
constexpr double playBeforeCover = 3;

bool makeClip(const QString& path, int seconds, int rate = 30) {
    return bench::runTool(
        "ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         QString("testsrc2=size=1920x1080:rate=%1:duration=%2").arg(rate).arg(seconds), "-c:v",
         "libx264", "-preset", "medium", "-crf", "20", "-g", "60", "-pix_fmt", "yuv420p", path});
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
    QtVideoPlayer player(QUrl::fromLocalFile(clip));
    QMutex mutex;
    std::vector<std::pair<int, qint64>> seen; // loop, presented
    player.setFrameObserver([&](const QtVideoPlayer::FrameEvent& e) {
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

// Frame periods from `resume()` to the next published frame, the median of a few pauses.
double resumeLatency(const QString& clip) {
    QtVideoPlayer player(QUrl::fromLocalFile(clip));
    QMutex mutex;
    qint64 firstAfterNs = 0;
    player.setFrameObserver([&](const QtVideoPlayer::FrameEvent& e) {
        QMutexLocker lock(&mutex);
        if (firstAfterNs == 0)
            firstAfterNs = e.presentedNs;
    });
    auto waitMs = [](int ms) {
        QEventLoop wait;
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        wait.exec();
    };
    player.play();
    waitMs(1000);
    std::vector<double> periods;
    for (int i = 0; i < 5; ++i) {
        player.pause();
        waitMs(500);
        {
            QMutexLocker lock(&mutex);
            firstAfterNs = 0;
        }
        const qint64 resumedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        player.resume();
        waitMs(300);
        QMutexLocker lock(&mutex);
        if (firstAfterNs > 0)
            periods.push_back((firstAfterNs - resumedNs) / (1e9 / 30));
    }
    player.stop();
    return bench::median(periods);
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
    const QString clip60 = dir.filePath("clip1080p60.mp4");
    const QString shortClip = dir.filePath("loop1080.mp4");
    if (!makeClip(clip, 10) || !makeClip(clip60, 10, 60) || !makeClip(shortClip, 2)) {
        std::fprintf(stderr, "ffmpeg could not make the test clips\n");
        return 1;
    }

    // The sides take turns, each round starting with the one that went last before, so that a
    // machine warming up or busy for a while weighs on every side alike.
    std::vector<double> ours, mpvX11, mpvNull;
    for (int round = 0; round < rounds; ++round) {
        auto runOurs = [&] {
            ours.push_back(
                bench::runChild(PLINDO_CANVAS_CHECK,
                                {"--video", clip60, "--seconds", QString::number(measureSeconds)},
                                measureSeconds + 5, dir.filePath("ours.log"))
                    .cpuSeconds);
        };
        auto runMpv = [&] {
            mpvNull.push_back(bench::runChild("mpv",
                                              {"--loop=inf", "--no-audio", "--hwdec=no",
                                               "--vo=null", "--really-quiet", clip60},
                                              measureSeconds, dir.filePath("mpvnull.log"))
                                  .cpuSeconds);
            mpvX11.push_back(bench::runChild("mpv",
                                             {"--loop=inf", "--no-audio", "--hwdec=no", "--vo=x11",
                                              "--really-quiet", clip60},
                                             measureSeconds, dir.filePath("mpv.log"))
                                 .cpuSeconds);
        };
        if (round % 2 == 0) {
            runOurs();
            runMpv();
        } else {
            runMpv();
            runOurs();
        }
    }
    const double oursCpu = bench::median(ours), x11Cpu = bench::median(mpvX11),
                 nullCpu = bench::median(mpvNull);
    std::printf("cpu seconds over %.0f s, medians of %d rounds: ours (2 screens) %.2f, mpv x11 "
                "(1 screen) %.2f, mpv null %.2f\n",
                measureSeconds, rounds, oursCpu, x11Cpu, nullCpu);
    bench::printRatio("video_desktop_cpu_vs_mpv_null", oursCpu / nullCpu, "<= 1.2", rounds);
    bench::printRatio("video_desktop_cpu_vs_mpv_x11", oursCpu / x11Cpu, "report", rounds);

    // Covered: the same start, then every display covered for 30 s; the start alone is taken off.
    const auto covered =
        bench::runChild(PLINDO_CANVAS_CHECK,
                        {"--video", clip, "--cover-after", QString::number(playBeforeCover),
                         "--seconds", QString::number(playBeforeCover + coveredSeconds)},
                        playBeforeCover + coveredSeconds + 5, dir.filePath("covered.log"));
    const auto startOnly =
        bench::runChild(PLINDO_CANVAS_CHECK,
                        {"--video", clip, "--cover-after", QString::number(playBeforeCover),
                         "--seconds", QString::number(playBeforeCover + 0.2)},
                        playBeforeCover + 5, dir.filePath("start.log"));
    const double coveredShare =
        std::max(0.0, covered.cpuSeconds - startOnly.cpuSeconds) / coveredSeconds;
    std::printf("covered for %.0f s: %.3f cpu seconds (start %.2f taken off)\n", coveredSeconds,
                covered.cpuSeconds - startOnly.cpuSeconds, startOnly.cpuSeconds);
    bench::printRatio("video_desktop_covered_cpu_share_of_one_core", coveredShare, "<= 0.005");
    bench::printRatio("video_resume_latency_frame_periods", resumeLatency(clip), "<= 2");

    double overall = 0;
    const double atLoop = loopPointInterval(shortClip, &overall);
    bench::printRatio("video_loop_point_interval_frame_periods", atLoop, "<= 1.5");
    bench::printRatio("video_largest_interval_frame_periods", overall, "report");
    return 0;
}
