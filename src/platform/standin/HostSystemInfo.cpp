/*
 * Reads the OS version, user name and languages from the host state once, when constructed;
 * `parseVersion` splits dotted text into three numbers.
 */
#include "platform/standin/HostSystemInfo.h"

#include <QJsonArray>

namespace plindo::host {

HostSystemInfo::HostSystemInfo(const HostState& state) {
    const QJsonObject s = state.read();
    version_ = parseVersion(s.value("osVersion").toString());
    user_ = s.value("user").toString();
    for (const QJsonValue& language : s.value("languages").toArray())
        languages_ << language.toString();
}

OperatingSystemVersion HostSystemInfo::parseVersion(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    // A missing piece reads as 0, so "26" gives {26, 0, 0}.
    auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    return {part(0), part(1), part(2)};
}

} // namespace plindo::host
