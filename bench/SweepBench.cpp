// Idle cost of keeping an image pair: one reconciliation sweep over two displays against the host's
// real desktop-picture store, as a share of the 4-second sweep period (target: at most 0.5 % of a
// core), and the sweep against its floor, the two per-display reads of the host state it makes.
#include "BenchSupport.h"
#include "core/WallpaperSwitcher.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "platform/qt/QtScheduler.h"
#include "platform/qt/SystemClock.h"
#include "platform/standin/HostDesktopPictures.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"

#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>
#include <ctime>

using namespace plindo;

namespace {

// Uses CPU time of the whole process, all threads, rather than wall time, so time spent waiting is
// not counted.
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Two displays with fixed ids and different sizes and scale factors, the second to the right of
// the first, so every sweep handles a mismatched pair.
class TwoScreens : public Screens {
public:
    QList<plindo::Display> screens() const override {
        return {plindo::Display{1u, QRectF(0, 0, 1920, 1080), 2.0},
                plindo::Display{2u, QRectF(1920, 0, 1280, 720), 1.0}};
    }
};

// Windows that cost nothing, so the sweep's own work is what is measured.
class NullWindow : public CanvasWindow {
public:
    explicit NullWindow(QRectF frame) : frame_(frame) {}
    QRectF frame() const override { return frame_; }
    void setFrame(const QRectF& frame) override { frame_ = frame; }
    void orderFront() override {}
    void orderOut() override {}
    void setReceivesFrames(bool) override {}

private:
    QRectF frame_;
};

// Every image or video window is a NullWindow at the display's frame, and no video player is ever
// made.
class NullWindows : public CanvasWindowFactory {
public:
    std::unique_ptr<CanvasWindow> createImageWindow(const plindo::Display& d,
                                                    const QImage&) override {
        return std::make_unique<NullWindow>(d.frame);
    }
    std::unique_ptr<CanvasWindow> createVideoWindow(const plindo::Display& d,
                                                    CanvasVideoPlayer&) override {
        return std::make_unique<NullWindow>(d.frame);
    }
    std::unique_ptr<CanvasVideoPlayer> createVideoPlayer(const QUrl&) override { return nullptr; }
};

// Completes synchronously with a blank 8x8 image, so a load never waits; nothing is reported as
// cached, so every request goes through load.
class InstantImages : public ImageLoading {
public:
    void load(const QUrl&, int, Completion completion) override {
        completion(QImage(8, 8, QImage::Format_RGB32));
    }
    std::optional<QImage> cachedImage(const QUrl&) const override { return std::nullopt; }
};

// Keeps values in an in-memory map. Strings are stored and read back. Bools are stored but
// boolean() never returns them. Dictionaries are dropped and always read as absent.
class MapDefaults : public UserDefaults {
public:
    std::optional<QString> string(const QString& key) const override {
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key).toString();
    }
    std::optional<bool> boolean(const QString&) const override { return std::nullopt; }
    std::optional<StringDictionary> dictionary(const QString&) const override {
        return std::nullopt;
    }
    void setString(const QString& key, const QString& value) override { values.insert(key, value); }
    void setBool(const QString& key, bool value) override { values.insert(key, value); }
    void setDictionary(const QString&, const StringDictionary&) override {}
    void remove(const QString& key) override { values.remove(key); }
    QMap<QString, QVariant> values;
};

} // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built so that the offscreen platform plugin is chosen and no
    // display server is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The host store lives in a directory that is removed at exit. Each host object is built from
    // the one declared before it.
    QTemporaryDir dir;
    host::HostRoot root(dir.path());
    host::HostState state(root);
    host::HostDesktopPictures pictures(state);
    host::HostPaths paths(root, QStringLiteral("bench"));
    qt::QtScheduler scheduler;
    qt::SystemClock clock;
    TwoScreens screens;
    Workspace workspace;
    NotificationCenter notifications;
    MapDefaults defaults;
    NullWindows windows;
    InstantImages images;

    // Writes real image files so that the paths saved in the defaults point at files that exist.
    QImage(64, 64, QImage::Format_RGB32).save(dir.filePath("desktop.png"));
    QImage(64, 64, QImage::Format_RGB32).save(dir.filePath("login.png"));
    defaults.setString("PlindoDesktopImagePath", dir.filePath("desktop.png"));
    defaults.setString("PlindoLoginImagePath", dir.filePath("login.png"));

    Platform platform;
    platform.screens = &screens;
    platform.desktopPictures = &pictures;
    platform.workspace = &workspace;
    platform.paths = &paths;
    platform.defaults = &defaults;
    platform.clock = &clock;
    platform.scheduler = &scheduler;
    platform.notifications = &notifications;

    // Ten untimed sweeps first, so costs paid only on the first sweeps are not part of the
    // 300-sweep average.
    WallpaperSwitcher switcher(platform, windows, images, nullptr, PosterLocation{});
    const int sweeps = 300;
    for (int i = 0; i < 10; ++i)
        switcher.reconcile();

    double start = cpuSeconds();
    for (int i = 0; i < sweeps; ++i)
        switcher.reconcile();
    const double perSweep = (cpuSeconds() - start) / sweeps;

    // The floor is the same desktopImageUrl read once per display, repeated the same 300 times, so
    // perReads is also a per-sweep figure.
    const QList<plindo::Display> displays = screens.screens();
    start = cpuSeconds();
    for (int i = 0; i < sweeps; ++i)
        for (const plindo::Display& display : displays)
            (void)pictures.desktopImageUrl(display);
    const double perReads = (cpuSeconds() - start) / sweeps;

    // The share is the per-sweep seconds over the 4-second period, times 100. For example, 2 ms
    // per sweep gives 0.002 / 4 × 100 = 0.05 %, well under the 0.5 % target.
    std::printf(
        "sweep %.3f ms CPU; the two host reads alone %.3f ms; share of the period %.4f %%\n",
        perSweep * 1000, perReads * 1000, perSweep / 4.0 * 100);
    bench::printRatio("idle_sweep_cpu_share_percent", perSweep / 4.0 * 100, "<= 0.5");
    // A ratio near 1 means the sweep costs little beyond its two host reads.
    bench::printRatio("sweep_vs_host_reads", perSweep / perReads, "report");
    return 0;
}
