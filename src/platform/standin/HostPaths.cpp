#include "platform/standin/HostPaths.h"

namespace plindo::host {

HostPaths::HostPaths(HostRoot root, QString userName)
    : root_(std::move(root)), user_(std::move(userName)) {}

QString HostPaths::system(const QString& absoluteSystemPath) const {
    return root_.system(absoluteSystemPath);
}

QString HostPaths::homeDirectory() const {
    // The user name is one path component; a separator in it must not move the home elsewhere.
    QString component = user_;
    component.replace(QLatin1Char('/'), QLatin1Char(':'));
    if (component.isEmpty() || component == QLatin1String(".") || component == QLatin1String(".."))
        component = QStringLiteral("_");
    return root_.system(QStringLiteral("/Users")) + QLatin1Char('/') + component;
}

QString HostPaths::applicationSupportDirectory() const {
    return home(QStringLiteral("Library/Application Support"));
}

QString HostPaths::temporaryDirectory() const {
    return root_.system(QStringLiteral("/private/tmp"));
}

} // namespace plindo::host
