#include "app/PlindoApplication.h"

namespace plindo {

PlindoApplication::PlindoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool PlindoApplication::notify(QObject* receiver, QEvent* event) {
    // QApplication closes every popup on this event before delivering it; deliver it without that.
    if (event->type() == QEvent::ApplicationDeactivate && activePopupWidget())
        return QGuiApplication::notify(receiver, event);
    return QApplication::notify(receiver, event);
}

} // namespace plindo
