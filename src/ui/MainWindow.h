#pragma once

#include "ui/UiServices.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QWindow>
#include <memory>

class QQmlEngine;

namespace plindo {

class BrowserBackend;
class ContentViewModel;
class SystemWallpaperBrowserModel;
class Design;
class LockScreenClock;
class ImageLoading;
class PairBackend;
class PreviewSources;
class ShellServices;
class FontRegistrar;
struct Platform;

// The main window: builds the view models from the services, loads the QML that lays them out
// into one QQuickWindow (760 × 500, at least 640 × 440, content under a hidden title bar, movable
// by its background) and keeps it alive. Showing and hiding belong to the menu bar manager. Main
// thread only.
class MainWindow : public QObject {
    Q_OBJECT
public:
    explicit MainWindow(const UiServices& services, QObject* parent = nullptr);
    // The same window over given backends (for the window's own checks and screenshots).
    MainWindow(Platform& platform, PairBackend& pair, ShellServices& shell, BrowserBackend& browser,
               ImageLoading* images, PreviewSources* sources, FontRegistrar* fonts,
               std::optional<QString> shortVersion, QObject* parent = nullptr);
    ~MainWindow() override;

    // The window, or null when the QML could not be loaded (the error is logged).
    QWindow* window() const;
    QQuickWindow* quickWindow() const { return window_; }
    ContentViewModel* model() const { return model_.get(); }
    Design* design() const { return design_; }
    // The browser sheet's model.
    SystemWallpaperBrowserModel* browser() const { return browser_.get(); }

private:
    void build(Platform& platform, PairBackend& pair, ShellServices& shell, BrowserBackend& browser,
               ImageLoading* images, PreviewSources* sources, FontRegistrar* fonts,
               std::optional<QString> shortVersion);

    std::unique_ptr<PairBackend> pair_;
    std::unique_ptr<PreviewSources> sources_;
    std::unique_ptr<BrowserBackend> browserBackend_;
    std::unique_ptr<SystemWallpaperBrowserModel> browser_;
    Design* design_ = nullptr; // the engine's
    std::unique_ptr<ContentViewModel> model_;
    std::unique_ptr<LockScreenClock> clock_;
    std::unique_ptr<QQmlEngine> engine_;
    QPointer<QQuickWindow> window_;
};

} // namespace plindo
