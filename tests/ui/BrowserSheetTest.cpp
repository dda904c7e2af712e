/*
 * Checks that clicks inside BrowserSheet act on the sheet and are never also delivered to a
 * TapHandler covering the whole window beneath it. SetUp registers the QML modules, builds an
 * inline window around the sheet with the browser model as a required property, opens the sheet,
 * and waits for the listing to show. The test then clicks the centre of each target in turn. For
 * each click it checks that the expected effect happened and that the window's tapsBeneath counter
 * did not move.
 */
#include "design/SymbolImageProvider.h"
#include "support/Await.h"
#include "support/FakeBrowserBackend.h"
#include "support/Fakes.h"
#include "ui/SystemWallpaperBrowserModel.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Registration functions for the app's QML modules, declared here and called in SetUp before any
// QML that imports Plindo.Ui is compiled.
void qml_register_types_Plindo_Ui();
void qml_register_types_Plindo_Design();

using namespace plindo;
using namespace plindo::test;

namespace {

// The browser sheet open over a window whose whole area answers taps, as the main window's
// previews do: what is clicked inside the sheet must never reach what lies beneath it.
class BrowserSheetTest : public ::testing::Test {
public:
    void SetUp() override {
        qml_register_types_Plindo_Design();
        qml_register_types_Plindo_Ui();
        // Two macOS 15 entries, one of them an aerial, and one macOS 14 entry, so the sheet shows
        // more than one collection and an aerial row.
        backend.listing = {
            entry("LAKE", "Lake", WallpaperCollection::macOS15),
            entry("FOG", "Fog", WallpaperCollection::macOS15, SystemWallpaperItem::Kind::aerial),
            entry("DRIFT", "Drift", WallpaperCollection::macOS14)};
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The engine takes ownership of the image provider, so no delete is needed.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider());
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Plindo.Ui\n"
                          "Window { id: w; width: 760; height: 500\n"
                          "  required property SystemWallpaperBrowserModel browser\n"
                          "  property int tapsBeneath: 0\n"
                          "  Item { anchors.fill: parent\n"
                          "         TapHandler { acceptedButtons: Qt.LeftButton | Qt.RightButton\n"
                          "                      onTapped: w.tapsBeneath++ } }\n"
                          "  BrowserSheet { objectName: \"sheet\"; browser: w.browser } }",
                          QUrl(QStringLiteral("qrc:/BrowserSheetTest.qml")));
        // Qt 6.4 crashes when asked to create from a component that did not load.
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // qobject_cast gives null if the root is not a window, which the next ASSERT catches; the
        // unique_ptr then owns the window.
        window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
            {{QStringLiteral("browser"), QVariant::fromValue(&browser)}})));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QObject* sheet = window->findChild<QObject*>(QStringLiteral("sheet"));
        ASSERT_TRUE(sheet);
        // Opens the sheet through its property directly rather than through a click that would
        // itself have to pass the sheet.
        sheet->setProperty("open_", true);
        ASSERT_TRUE(waitUntil([&] {
            return browser.hasLoaded() && find("title", "Desktop") && find("title", "Sonoma 14");
        }));
        // The predicate is never true, so this always waits the full 300 ms.
        waitUntil([] { return false; }, 300); // the sheet and the hover overlay finish appearing
    }

    static SystemWallpaperItem entry(const char* id, const char* name,
                                     WallpaperCollection collection,
                                     SystemWallpaperItem::Kind kind = {}) {
        SystemWallpaperItem item;
        item.id = QString::fromLatin1(id);
        item.name = QString::fromLatin1(name);
        item.collection = collection;
        item.kind = kind;
        // Gives each entry a local file under /pics, which the Desktop case checks after applying
        // Lake.
        item.localContentURL = QUrl::fromLocalFile(QStringLiteral("/pics/") + item.name);
        return item;
    }

    // The first visible item, in drawing order, whose `property` reads `value`. Tiles found on the
    // way are drawn hovered, so their buttons show.
    QQuickItem* find(const char* property, const QString& value) {
        // Breadth first, in child order. An invisible item is skipped together with its whole
        // subtree, and every item that has a forceHover property is hovered as a side effect of
        // the search.
        QList<QQuickItem*> pending{window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* item = pending.takeFirst();
            if (!item->isVisible())
                continue;
            if (item->property(property).toString() == value)
                return item;
            if (item->property("forceHover").isValid())
                item->setProperty("forceHover", true);
            pending.append(item->childItems());
        }
        return nullptr;
    }

    // Members are built in order, so platform and backend exist before browser uses them. The
    // window, declared last, is destroyed before the engine that made it.
    TestPlatform platform;
    FakeBrowserBackend backend;
    SystemWallpaperBrowserModel browser{platform.platform, backend, nullptr};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

TEST_F(BrowserSheetTest, ClicksInsideTheSheetActThereAndNeverReachWhatLiesBeneath) {
    struct Case {
        const char* property;
        const char* value;
        Qt::MouseButton button;
        std::function<bool(BrowserSheetTest&)> acted;
    };
    // The cases share one sheet and run in order. The right-click on Lake opens a menu whose "Set
    // as Desktop" item the check looks for. Done comes last because it closes the sheet.
    const Case cases[] = {
        {"title", "Desktop", Qt::LeftButton,
         [](BrowserSheetTest& t) {
             return t.backend.applies.size() == 1 && t.backend.applies[0].desktop &&
                    t.backend.applies[0].desktop->url() == QUrl::fromLocalFile("/pics/Lake");
         }},
        {"text", "Still", Qt::LeftButton,
         [](BrowserSheetTest& t) {
             return t.browser.aerialMode() == SystemWallpaperBrowserModel::AerialMode::still;
         }},
        {"text", "Lake", Qt::RightButton,
         [](BrowserSheetTest& t) { return t.find("text", "Set as Desktop") != nullptr; }},
        {"title", "Sonoma 14", Qt::LeftButton,
         [](BrowserSheetTest& t) { return t.browser.title() == "Sonoma 14"; }},
        {"text", "Done", Qt::LeftButton,
         [](BrowserSheetTest& t) { return !t.find("text", "Done"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        QQuickItem* target = find(c.property, QString::fromLatin1(c.value));
        ASSERT_TRUE(target);
        // Each case compares against the count just before its own click, so an earlier stray tap
        // is reported by the case that caused it.
        const int tappedBeneath = window->property("tapsBeneath").toInt();
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        // Clicks at the target's centre, mapped to scene coordinates, which are the window's.
        QTest::mouseClick(window.get(), c.button, {}, centre.toPoint());
        // Waits up to 3 seconds for the case's effect.
        EXPECT_TRUE(waitUntil([&] { return c.acted(*this); }, 3000));
        EXPECT_EQ(window->property("tapsBeneath").toInt(), tappedBeneath);
    }
}

} // namespace
