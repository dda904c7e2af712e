#include "platform/standin/HostRoot.h"

#include <QDir>

namespace plindo::host {

HostRoot::HostRoot(QString path) {
    if (!path.isEmpty())
        path_ = QDir::cleanPath(QDir(path).absolutePath());
}

HostRoot HostRoot::fromEnvironment() {
    return HostRoot(qEnvironmentVariable("PLINDO_HOST_ROOT"));
}

QString HostRoot::system(const QString& absoluteSystemPath) const {
    // Cleaning the path as an absolute one first drops any ".." that would reach above "/", so
    // the result always stays under the root.
    QString cleaned = QDir::cleanPath(QLatin1Char('/') + absoluteSystemPath);
    while (cleaned == QLatin1String("/..") || cleaned.startsWith(QLatin1String("/../")))
        cleaned = QDir::cleanPath(cleaned.mid(3).prepend(QLatin1Char('/')));
    if (cleaned == QLatin1String("/"))
        return path_;
    return path_ + cleaned;
}

} // namespace plindo::host
