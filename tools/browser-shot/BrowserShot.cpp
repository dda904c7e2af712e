// browser_shot OUTPUT.png SCENE [COUNT]
// Shows the wallpaper browser over a generated catalog and saves what it draws. SCENE is one of
// grid, downloading, hovered, applied, nomatch, empty. With COUNT the catalog has that many entries
// and the tool prints how many thumbnails were decoded (only visible tiles should ask).
#include "design/Design.h"
#include "design/SymbolImageProvider.h"
#include "support/Await.h"
#include "support/FakeBrowserBackend.h"
#include "support/FakeImageLoader.h"
#include "support/Fakes.h"
#include "ui/PreviewImageProvider.h"
#include "ui/SystemWallpaperBrowserModel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

// These register the Plindo.Ui and Plindo.Design QML modules; main calls them before the component
// is created so its "import Plindo.Ui" resolves.
void qml_register_types_Plindo_Ui();
void qml_register_types_Plindo_Design();

using namespace plindo;
using namespace plindo::test;

namespace {

// Stands in for a decoded thumbnail: a 480×300 diagonal gradient whose hue steps 47 degrees per
// seed. For example, seed 8 starts at hue 376 % 360 = 16 and ends at 96.
QImage gradientImage(int seed) {
    QImage image(480, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 480, 300);
    gradient.setColorAt(0, QColor::fromHsv((seed * 47) % 360, 120, 200));
    gradient.setColorAt(1, QColor::fromHsv((seed * 47 + 80) % 360, 160, 110));
    painter.fillRect(image.rect(), gradient);
    return image;
}

// Kind cycles aerial, dynamic, static by i % 3, and every entry with i % 4 == 3 moves to the
// landscapes collection. Every non-aerial entry gets a local file, and so does E3 as the one
// aerial exception. E0 therefore has no local file, which the downloading scene relies on.
QList<SystemWallpaperItem> catalog(int count, const FakeBrowserBackend& backend) {
    const QStringList names{"Sonoma Horizon", "Big Sur Coastline", "Ventura",    "Iridescence",
                            "Dune",           "Monterey Bay",      "Hello Blue", "Tahoe Morning"};
    QList<SystemWallpaperItem> items;
    for (int i = 0; i < count; ++i) {
        SystemWallpaperItem item;
        item.id = QStringLiteral("E%1").arg(i);
        // The fixed names are used only when they cover the whole catalog, so names.at(i) stays
        // within the eight names.
        item.name = count <= names.size() ? names.at(i) : QStringLiteral("Wallpaper %1").arg(i);
        item.kind = i % 3 == 0 ? SystemWallpaperItem::Kind::aerial
                               : (i % 3 == 1 ? SystemWallpaperItem::Kind::dynamic
                                             : SystemWallpaperItem::Kind::staticImage);
        item.collection = WallpaperCollection::macOS14;
        if (i % 4 == 3)
            item.collection = WallpaperCollection::landscapes;
        if (i % 3 != 0 || i == 3)
            item.localContentURL =
                QUrl::fromLocalFile(backend.aerialsDirectory() + "/" + item.id + ".mov");
        item.thumbnailURL = QUrl::fromLocalFile(QStringLiteral("/thumbs/%1.png").arg(item.id));
        items.append(item);
    }
    return items;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: browser_shot OUTPUT.png SCENE [COUNT]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString scene = QString::fromLocal8Bit(argv[2]);
    // Without COUNT the catalog has 8 entries, matching the fixed names; a non-numeric COUNT
    // parses as 0.
    const int count = argc > 3 ? std::atoi(argv[3]) : 8;
    qml_register_types_Plindo_Design();
    qml_register_types_Plindo_Ui();

    TestPlatform tp;
    FakeBrowserBackend backend;
    FakeImageLoader images;
    // The empty scene gets no entries at all, to show the browser's empty state.
    backend.listing = scene == "empty" ? QList<SystemWallpaperItem>() : catalog(count, backend);
    SystemWallpaperBrowserModel browser(tp.platform, backend, &images);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider());
    engine.addImageProvider(QStringLiteral("preview"), new PreviewImageProvider(images));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Plindo.Ui\nWindow { width: 960; height: 640; "
                      "color: \"#FBFBFD\"; property alias browser: view.browser;\n"
                      "SystemWallpaperBrowserView { id: view; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/BrowserShot.qml")));
    QObject* root = component.create();
    auto* window = qobject_cast<QQuickWindow*>(root);
    // A QML error, or a root that is not a window, leaves no window; the component's error text is
    // printed and the tool exits with status 1.
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    window->setProperty("browser", QVariant::fromValue(&browser));
    QCursor::setPos(0, 0); // no tile is hovered unless the scene says so
    window->show();

    // Delivers a gradient for every thumbnail request not yet finished, filling the cache before
    // finishing as the image store would. decodes counts only the requests made so far, so it
    // measures how many tiles asked.
    auto finish = [&] {
        // Thumbnails for the tiles that asked, as the image store would deliver them.
        int decodes = 0;
        for (int i = 0; i < images.requests.size(); ++i) {
            if (images.requests[i].finished)
                continue;
            images.cache.insert(images.requests[i].url, gradientImage(i));
            images.finish(i, gradientImage(i));
            ++decodes;
        }
        if (argc > 3)
            std::printf("catalog %d entries, thumbnails decoded %d\n", count, decodes);
    };

    // After 300 ms the scene's state changes are applied and pending thumbnails delivered. The
    // window is grabbed and saved at 1200 ms, and the app then quits.
    QTimer::singleShot(300, [&] {
        if (scene == "nomatch")
            browser.setSearchText(QStringLiteral("Zebra"));
        if (scene == "downloading") {
            // E0 has no local file, so performing it sets off a download whose progress is then
            // pinned at 42.6%.
            browser.perform(QStringLiteral("E0"), true);
            backend.setProgress(QStringLiteral("E0"), 0.426);
            browser.perform(QStringLiteral("E1"), false); // on disk: "Applying…"
        }
        finish();
        if (scene == "hovered") {
            // The third tile is looked up through the grid's itemAtIndex. If the grid or tile is
            // missing, nothing is hovered and the shot is still saved.
            auto* grid = window->findChild<QQuickItem*>(QStringLiteral("browserGrid"));
            QQuickItem* tile = nullptr;
            if (grid)
                QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                          Q_ARG(int, 2));
            if (tile)
                tile->setProperty("forceHover", true);
        }
    });
    QTimer::singleShot(1200, [&] {
        window->grabWindow().save(output);
        app.quit();
    });
    if (scene == "applied") {
        // One entry applied to both sides.
        backend.savedDesktop = backend.listing[1].localContentURL;
        backend.savedLogin = backend.listing[1].localContentURL;
    }
    // appear() starts loading the listing; exec runs until the 1200 ms timer quits.
    browser.appear();
    return app.exec();
}
