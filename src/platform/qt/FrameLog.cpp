#include "platform/qt/FrameLog.h"

namespace plindo::qt {

std::unique_ptr<FrameLog> FrameLog::fromEnvironment() {
    const QString path = qEnvironmentVariable("PLINDO_FRAME_LOG");
    if (path.isEmpty())
        return nullptr;
    return std::make_unique<FrameLog>(path);
}

FrameLog::FrameLog(const QString& path) : file_(path) {
    // Appended and unbuffered, so a test reading it sees every line as soon as it is written.
    file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

void FrameLog::write(const QString& line) {
    if (file_.isOpen())
        file_.write((line + QLatin1Char('\n')).toUtf8());
}

} // namespace plindo::qt
