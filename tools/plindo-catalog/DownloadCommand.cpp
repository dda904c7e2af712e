/*
 * Runs one catalog download from the command line. It builds a host-backed platform, adding a tool
 * runner to what the listing uses, and looks the entry up in the catalog. The download center's
 * coroutine then runs inside a local event loop. Each progress change for that id redraws a bar on
 * standard error, and the outcome is printed as the local path or an error.
 */
#include "DownloadCommand.h"

#include "catalog/SystemWallpaperCatalog.h"
#include "catalog/WallpaperDownloadCenter.h"
#include "platform/qt/QtToolRunner.h"
#include "platform/standin/HostPaths.h"
#include "platform/standin/HostRoot.h"
#include "platform/standin/HostState.h"
#include "platform/standin/HostSystemInfo.h"

#include <QEventLoop>
#include <cstdio>

namespace {

// One line on standard error, redrawn in place: "[#########           ]  45%".
void drawBar(double fraction) {
    constexpr int kWidth = 40;
    // Rounds to the nearest cell and clamps to the bar. For example, 0.45 × 40 + 0.5 = 18.5 gives
    // 18 '#' cells and 22 spaces, shown as 45%.
    const int filled = std::clamp(int(fraction * kWidth + 0.5), 0, kWidth);
    std::fprintf(stderr, "\r[%s%s] %3d%%", QByteArray(filled, '#').constData(),
                 QByteArray(kWidth - filled, ' ').constData(), int(fraction * 100.0 + 0.5));
    std::fflush(stderr);
}

} // namespace

int runDownloadCommand(const QString& rootPath, const QString& id) {
    using namespace plindo;
    const host::HostRoot root(rootPath);
    const host::HostState state(root);
    host::HostSystemInfo systemInfo(state);
    host::HostPaths paths(root, systemInfo.userName());
    qt::QtToolRunner tools(paths);
    Platform platform;
    platform.paths = &paths;
    platform.systemInfo = &systemInfo;
    platform.tools = &tools;
    SystemWallpaperCatalog catalog(platform);

    std::optional<SystemWallpaperItem> item;
    // The whole list is scanned, so if ids repeat the last match wins.
    for (const SystemWallpaperItem& entry : catalog.items(true)) {
        if (entry.id == id)
            item = entry;
    }
    if (!item) {
        std::fprintf(stderr, "plindo-catalog: no catalog entry has the id %s\n", qPrintable(id));
        return 1;
    }

    WallpaperDownloadCenter center(platform, catalog,
                                   DownloadSettings::forHostState(root.stateDirectory()));
    bool drawn = false;
    QObject::connect(&center, &WallpaperDownloadCenter::progressChanged, &center, [&] {
        // Progress for other ids is ignored; drawn records that a bar line is open.
        if (center.progress().contains(id)) {
            drawBar(center.progress().value(id));
            drawn = true;
        }
    });

    QEventLoop loop;
    std::optional<Result<QUrl>> outcome;
    auto run = [&]() -> QCoro::Task<void> {
        outcome = co_await center.ensureDownloaded(*item);
        loop.quit();
    };
    // The coroutine starts at this call; task must stay alive until it completes.
    auto task = run();
    // If the download finished synchronously, loop.quit ran before any loop was running, so exec
    // would never return; the outcome check skips it.
    if (!outcome)
        loop.exec();
    // Ends the carriage-return bar line so later output starts on a fresh line.
    if (drawn)
        std::fputs("\n", stderr);

    if (!*outcome) {
        std::fprintf(stderr, "plindo-catalog: %s\n",
                     qPrintable(outcome->error().localizedDescription()));
        return 1;
    }
    std::printf("%s\n", qPrintable(outcome->value().toLocalFile()));
    return 0;
}
