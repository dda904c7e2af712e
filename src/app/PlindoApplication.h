#pragma once

#include <QApplication>

namespace plindo {

// The application object. It differs from QApplication in one way: becoming inactive does not
// close the open popup menu. The only widget popup is the status item's menu; on X11 the window
// manager moves the focus away from a window that was just closed a moment later, which can come
// after a click on the status item has opened the menu, and QApplication would then close the
// menu as soon as it opened. While the menu is open it holds the pointer and the keyboard, so a
// deactivation then never comes from the person leaving for another application.
class PlindoApplication : public QApplication {
public:
    PlindoApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace plindo
