/*
 * Builds the main window. It creates the view models and the lock-screen clock, registers the QML
 * modules, and sets up an engine with symbol and preview image providers and design fonts. It then
 * loads Main.qml with the model, clock and browser as initial properties. Once the window exists,
 * its visibility drives the content model's appear and the clock's running state. One constructor
 * builds and owns the backends from UiServices; the other borrows given backends, and both finish
 * in build. When loading fails, the models survive but window stays null.
 */
#include "ui/MainWindow.h"

#include "catalog/SystemWallpaperCatalog.h"
#include "design/Design.h"
#include "design/SymbolImageProvider.h"
#include "platform/Platform.h"
#include "ui/CatalogBrowserBackend.h"
#include "ui/CatalogPreviewSources.h"
#include "ui/ContentViewModel.h"
#include "ui/LockScreenClock.h"
#include "ui/PreviewImageProvider.h"
#include "ui/SwitcherPairBackend.h"
#include "ui/SystemWallpaperBrowserModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

// The QML modules live in static libraries; calling their registration pulls them into the link.
void qml_register_types_Plindo_Ui();
void qml_register_types_Plindo_Design();

namespace plindo {

// The backends are made before build, which takes references to them. Because pair_, sources_ and
// browserBackend_ are declared before the models, they are destroyed after them.
MainWindow::MainWindow(const UiServices& services, QObject* parent) : QObject(parent) {
    pair_ = std::make_unique<SwitcherPairBackend>(*services.switcher);
    sources_ = std::make_unique<CatalogPreviewSources>(
        services.catalog->posters(), services.catalog->folders(), services.catalog);
    browserBackend_ = std::make_unique<CatalogBrowserBackend>(*services.platform, *services.catalog,
                                                              services.downloads,
                                                              *services.switcher, services.shell);
    build(*services.platform, *pair_, *services.shell, *browserBackend_, services.images,
          sources_.get(), services.fonts, services.shortVersion);
    // Listed once in the background at launch, so that captions and the menu name what the
    // catalog knows before the browser is first opened.
    if (browser_)
        browser_->loadItemsFast();
}

// Here the backend members stay null, so the caller must keep every passed backend alive for as
// long as this window.
MainWindow::MainWindow(Platform& platform, PairBackend& pair, ShellServices& shell,
                       BrowserBackend& browser, ImageLoading* images, PreviewSources* sources,
                       FontRegistrar* fonts, std::optional<QString> shortVersion, QObject* parent)
    : QObject(parent) {
    build(platform, pair, shell, browser, images, sources, fonts, std::move(shortVersion));
}

void MainWindow::build(Platform& platform, PairBackend& pair, ShellServices& shell,
                       BrowserBackend& browser, ImageLoading* images, PreviewSources* sources,
                       FontRegistrar* fonts, std::optional<QString> shortVersion) {
    // Registration has to come before the engine loads Main.qml, or its Plindo imports would not
    // resolve.
    qml_register_types_Plindo_Design();
    qml_register_types_Plindo_Ui();

    browser_ = std::make_unique<SystemWallpaperBrowserModel>(platform, browser, images);
    model_ = std::make_unique<ContentViewModel>(platform, pair, shell, images, sources,
                                                std::move(shortVersion));
    // Each viewport refreshes its name whenever the browser lists items, so captions follow the
    // catalog. A connection ends when either object is destroyed.
    for (WallpaperViewportModel* viewport : {model_->desktopViewport(), model_->loginViewport()})
        QObject::connect(browser_.get(), &SystemWallpaperBrowserModel::itemsListed, viewport,
                         &WallpaperViewportModel::refreshName);
    clock_ = std::make_unique<LockScreenClock>(*platform.clock, *platform.scheduler, QLocale());

    engine_ = std::make_unique<QQmlEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/"));
    // The engine takes ownership of both providers. The "preview" provider exists only when an
    // image store was given.
    engine_->addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider());
    if (images)
        engine_->addImageProvider(QStringLiteral("preview"), new PreviewImageProvider(*images));
    // Design::of may return null, and then no fonts are set.
    design_ = Design::of(*engine_);
    if (design_)
        design_->setFonts(fonts);

    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/Plindo/Ui/Main.qml")));
    // Initial properties are set before the component completes, so Main.qml's bindings see the
    // model, clock and browser from the start.
    QVariantMap properties{{QStringLiteral("model"), QVariant::fromValue(model_.get())},
                           {QStringLiteral("clock"), QVariant::fromValue(clock_.get())},
                           {QStringLiteral("browser"), QVariant::fromValue(browser_.get())}};
    // Qt 6.4 dereferences a null creator when asked to create from a component that failed to
    // load, so a broken QML file must be caught here rather than inside Qt.
    QObject* root =
        component.isReady() ? component.createWithInitialProperties(properties) : nullptr;
    // The cast yields null both when nothing was created and when the root is not a QQuickWindow.
    window_ = qobject_cast<QQuickWindow*>(root);
    if (!window_) {
        qWarning().noquote() << "Plindo: could not load the main window:"
                             << component.errorString();
        // A root that is not a window is discarded; deleting null does nothing.
        delete root;
        return;
    }
    // With model_ as the context, this connection ends when the model is destroyed. appear runs on
    // each showing, never on hiding.
    QObject::connect(window_, &QWindow::visibleChanged, model_.get(), [this](bool visible) {
        if (visible)
            model_->appear();
    });
    // The lock-screen preview's clock renews only while someone can see it.
    const auto seen = [this] {
        // Only Hidden and Minimized stop the clock; windowed, maximized and full-screen states
        // keep it running.
        const QWindow::Visibility visibility = window_->visibility();
        clock_->setRunning(visibility != QWindow::Hidden && visibility != QWindow::Minimized);
    };
    QObject::connect(window_, &QWindow::visibilityChanged, clock_.get(), seen);
    // Run once now because visibilityChanged fires only on a change. The clock starts running in
    // its own constructor, so this stops it for a window not yet shown.
    seen();
}

MainWindow::~MainWindow() {
    // The destructor body runs before any member is destroyed, so the QML window goes before the
    // engine and the models it binds to. The QPointer is null if the window was already deleted.
    delete window_.data();
}

QWindow* MainWindow::window() const {
    return window_;
}

} // namespace plindo
