// ui_menu_shot OUTPUT.png [--option]
// Shows the status item's menu for a sample pair (a decoded desktop image and a video lock screen)
// and saves what it draws. With --option the menu is drawn as while Alt is held.
#include "app/LoginItemManager.h"
#include "app/MenuBarManager.h"
#include "support/FakeImageLoader.h"
#include "support/FakePairBackend.h"
#include "support/Fakes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTimer>

using namespace plindo;
using namespace plindo::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without an output path it prints the usage and exits with status 2, before any fake or
    // window is built.
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_menu_shot OUTPUT.png [--option]\n");
        return 2;
    }
    QApplication::setFont(QFont(QStringLiteral("Inter"), 10));
    const QString output = QString::fromLocal8Bit(argv[1]);
    // Only an exact second argument of "--option" turns the Alt state on; any other second
    // argument, and anything after it, is ignored.
    const bool option = argc > 2 && QByteArray(argv[2]) == "--option";

    TestPlatform tp;
    FakePairBackend pair;
    FakeImageLoader images;
    pair.savedDesktop = QUrl::fromLocalFile(QStringLiteral("/Pictures/Desert Dusk.jpg"));
    pair.savedLogin = QUrl::fromLocalFile(QStringLiteral("/Movies/Coastline.mov"));
    // A 320 by 200 gradient drawn here is put in the loader's cache under the saved desktop URL,
    // so the menu finds the desktop picture already decoded.
    QImage sky(320, 200, QImage::Format_RGB32);
    QPainter painter(&sky);
    QLinearGradient gradient(0, 0, 0, 200);
    gradient.setColorAt(0, QColor(0x2B, 0x3A, 0x67));
    gradient.setColorAt(1, QColor(0xF2, 0x9E, 0x6B));
    painter.fillRect(sky.rect(), gradient);
    painter.end();
    images.cache.insert(*pair.savedDesktop, sky);
    tp.loginItems.state = LoginItemService::Status::enabled;
    LoginItemManager loginItems(tp.loginItems);

    // The menu is taken from the manager only after setMenuSources and install have run.
    MenuBarManager manager(tp.platform, [] { return false; });
    manager.setMenuSources(&pair, &images, &loginItems);
    manager.install();
    QMenu* menu = manager.menu();
    menu->popup(QPoint(40, 40));
    if (option) {
        // The Alt press is sent straight to the menu after it pops up, so the menu already holds
        // that state when it is grabbed.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(menu, &press);
    }
    // The grab waits 600 ms on the event loop so the popup can show and lay out; quitting then
    // makes exec return.
    QTimer::singleShot(600, [&] {
        menu->grab().save(output);
        app.quit();
    });
    return app.exec();
}
