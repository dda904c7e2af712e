#include "app/PlindoApplication.h"

#include <QMenu>
#include <gtest/gtest.h>

using namespace plindo;

namespace {

// The application turning inactive while the status item's menu is open, as when the window
// manager takes the focus off a just-closed window after a click on the status item opened the
// menu.
TEST(PlindoApplicationTest, BecomingInactiveLeavesTheOpenMenuOpen) {
    QMenu menu;
    menu.addAction(QStringLiteral("Open Plindo"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(menu.isVisible());
    ASSERT_EQ(QApplication::activePopupWidget(), &menu);

    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_TRUE(menu.isVisible());

    // QApplication's own handling closes it: what the application object is there to avoid.
    qApp->QApplication::notify(qApp, &deactivate);
    EXPECT_FALSE(menu.isVisible());
}

TEST(PlindoApplicationTest, OtherEventsReachTheApplicationAsBefore) {
    int seen = 0;
    struct Counter : QObject {
        int& seen;
        explicit Counter(int& s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ApplicationDeactivate)
                ++seen;
            return false;
        }
    } counter(seen);
    qApp->installEventFilter(&counter);
    QMenu menu;
    menu.addAction(QStringLiteral("Quit Plindo"));
    menu.popup(QPoint(100, 100));
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate); // with the menu open
    menu.hide();
    QCoreApplication::sendEvent(qApp, &deactivate); // with none
    qApp->removeEventFilter(&counter);
    EXPECT_EQ(seen, 2);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PlindoApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
