#include "app/PlindoApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plindo"));
    QApplication::setOrganizationDomain(QStringLiteral("plindo.com"));
    QApplication::setApplicationVersion(QStringLiteral(PLINDO_VERSION));
    // Plindo lives in the menu bar: hiding or closing its window never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    plindo::PlindoApp app(application);
    return app.run();
}
