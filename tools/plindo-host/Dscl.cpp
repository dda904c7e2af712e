#include "HostTools.h"
#include "platform/standin/HostState.h"

#include <cstdio>

namespace plindo::host {

int dsclMain(const QString& root, const QStringList& arguments) {
    const QString prefix = QStringLiteral("/Users/");
    if (arguments.size() != 4 || arguments[0] != QLatin1String(".") ||
        arguments[1] != QLatin1String("-read") || !arguments[2].startsWith(prefix) ||
        arguments[3] != QLatin1String("GeneratedUID")) {
        std::fputs(
            "usage: dscl . -read /Users/NAME GeneratedUID (the only form this host answers)\n",
            stderr);
        return 2;
    }
    const QJsonObject state = HostState(HostRoot(root)).read();
    // For "/Users/NAME", cutting the seven-character prefix leaves "NAME".
    const QString name = arguments[2].mid(prefix.size());
    const QString uid = state.value("generatedUID").toString();
    if (name != state.value("user").toString() || uid.isEmpty()) {
        // What the real tool says for a record that does not exist.
        std::fputs("<dscl_cmd> DS Error: -14136 (eDSRecordNotFound)\n", stderr);
        return 56;
    }
    std::fputs(qPrintable(QStringLiteral("GeneratedUID: ") + uid + QLatin1Char('\n')), stdout);
    return 0;
}

} // namespace plindo::host
