#include "platform/host/HostFrameLog.h"

namespace plindo::host {

std::unique_ptr<HostFrameLog> HostFrameLog::fromEnvironment() {
    const QString path = qEnvironmentVariable("PLINDO_FRAME_LOG");
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<HostFrameLog>(path);
}

HostFrameLog::HostFrameLog(const QString& path) : file_(path) {
    // Appended and unbuffered, so a test reading it sees every line as soon as it is written.
    file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void HostFrameLog::write(const QString& line) {
    if (file_.isOpen())
        file_.write((line + QLatin1Char('\n')).toUtf8());
}

} // namespace plindo::host
