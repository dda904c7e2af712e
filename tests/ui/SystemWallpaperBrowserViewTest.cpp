/*
 * Loads the real SystemWallpaperBrowserView in a QML window over a model fed 1,000 generated
 * macOS15 entries. It checks, through the FakeImageLoader's recorded requests, that thumbnails are
 * decoded only for tiles in view and never twice. It also checks, through the sidebar's text
 * items, that header padding follows the model's sections. SetUp registers the Plindo QML modules,
 * installs the symbol and preview image providers, and creates the window with the model as its
 * required browser property. Each test then calls appear() and waits for the load.
 */
#include "design/SymbolImageProvider.h"
#include "support/Await.h"
#include "support/FakeBrowserBackend.h"
#include "support/FakeImageLoader.h"
#include "support/Fakes.h"
#include "ui/PreviewImageProvider.h"
#include "ui/SystemWallpaperBrowserModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// These are the registration functions Qt generates for the two QML modules; SetUp calls them
// before loading, so the component's import of Plindo.Ui resolves.
void qml_register_types_Plindo_Ui();
void qml_register_types_Plindo_Design();

using namespace plindo;
using namespace plindo::test;

namespace {

// The real browser view over a generated catalog of 1,000 entries in one collection.
class BrowserViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        qml_register_types_Plindo_Design();
        qml_register_types_Plindo_Ui();
        // Ids E0 to E999 each get their own thumbnail file, so every tile asks for a distinct URL,
        // which requestedUrls relies on to spot repeats.
        for (int i = 0; i < 1000; ++i) {
            SystemWallpaperItem item;
            item.id = QStringLiteral("E%1").arg(i);
            item.name = QStringLiteral("Wallpaper %1").arg(i);
            item.collection = WallpaperCollection::macOS15;
            item.localContentURL = QUrl::fromLocalFile(QStringLiteral("/pics/%1.heic").arg(i));
            item.thumbnailURL = QUrl::fromLocalFile(QStringLiteral("/thumbs/%1.png").arg(i));
            backend.listing.append(item);
        }
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider());
        engine.addImageProvider(QStringLiteral("preview"), new PreviewImageProvider(images));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Plindo.Ui\nWindow { id: w; width: 960; height: 640;\n"
            "required property SystemWallpaperBrowserModel browser\n"
            "SystemWallpaperBrowserView { browser: w.browser; anchors.fill: parent } }",
            QUrl(QStringLiteral("qrc:/BrowserViewTest.qml")));
        // Qt 6.4 crashes when asked to create from a component that did not load.
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The browser property is required, so it is given at creation. The qobject_cast yields
        // null if the root is not a QQuickWindow, which the next assertion catches.
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{QStringLiteral("browser"), QVariant::fromValue(&browser)}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->show();
    }

    // Collapses the requests to distinct URLs; a size equal to the request count means no URL was
    // asked for twice.
    QSet<QUrl> requestedUrls() const {
        QSet<QUrl> urls;
        for (const auto& request : images.requests)
            urls.insert(request.url);
        return urls;
    }

    TestPlatform platform;
    FakeBrowserBackend backend;
    FakeImageLoader images;
    SystemWallpaperBrowserModel browser{platform.platform, backend, &images};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(BrowserViewTest, ThumbnailsAreDecodedOnlyForTilesOnScreen) {
    browser.appear();
    ASSERT_TRUE(waitUntil([&] { return browser.hasLoaded() && !images.requests.isEmpty(); }));
    // A predicate that never holds makes waitUntil a plain 200 ms pump of the event loop.
    waitUntil([] { return false; }, 200); // let the grid settle
    const qsizetype first = images.requests.size();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 60) << "a screen holds a few rows of tiles, not the whole catalog";
    for (const auto& request : images.requests)
        EXPECT_EQ(request.maxPixelSize, 480);

    auto* grid = window->findChild<QQuickItem*>(QStringLiteral("browserGrid"));
    ASSERT_TRUE(grid);
    // Scrolling to a content y of 20000 skips far down the 1,000 tiles. The total stays under 140,
    // so the tiles scrolled past were not decoded.
    grid->setProperty("contentY", 20000);
    waitUntil([] { return false; }, 200);
    const qsizetype afterScroll = images.requests.size();
    EXPECT_GT(afterScroll, first);
    EXPECT_LT(afterScroll, 140);
    // Scrolling back asks for nothing twice.
    grid->setProperty("contentY", 0);
    waitUntil([] { return false; }, 200);
    EXPECT_EQ(requestedUrls().size(), images.requests.size());
}

// The sidebar's section headers take their gap from the model: the release section's sits flush
// with the top of the list, the others keep theirs.
TEST_F(BrowserViewTest, TheReleaseSectionHeaderSitsFlush) {
    // A copy of the first entry is moved into landscapes, so the sidebar has both the release
    // section and Collections, giving two headers.
    SystemWallpaperItem named = backend.listing.first();
    named.id = QStringLiteral("N1");
    named.collection = WallpaperCollection::landscapes;
    backend.listing.append(named);
    browser.appear();
    ASSERT_TRUE(waitUntil([&] { return browser.hasLoaded(); }));
    QHash<QString, double> gaps;
    // Walks the whole item tree and records the top padding of each text item that carries a
    // section property, keyed by that section.
    const std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (item->inherits("QQuickText") && item->property("section").isValid())
            gaps.insert(item->property("section").toString(),
                        item->property("topPadding").toDouble());
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    // The walk is retried inside waitUntil until both headers exist.
    ASSERT_TRUE(waitUntil([&] {
        collect(window->contentItem());
        return gaps.size() == 2;
    })) << gaps.size();
    // The release header has no gap; the Collections header keeps 14.
    EXPECT_EQ(gaps.value(SidebarRowModel::releaseSection), 0.0);
    EXPECT_EQ(gaps.value(SidebarRowModel::collectionsSection), 14.0);
}

} // namespace
