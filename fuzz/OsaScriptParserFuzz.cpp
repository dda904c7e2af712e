// Bytes -> the osascript stand-in's statement parser. A command it accepts, escaped and wrapped
// again, must parse back to itself.
#include "OsaScriptParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString statement =
        QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> command = plindo::host::parseDoShellScript(statement);
    if (!command)
        return 0;
    QString literal = *command;
    literal.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    literal.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QString rewrapped = QStringLiteral("do shell script \"") + literal +
                              QStringLiteral("\" with administrator privileges");
    if (plindo::host::parseDoShellScript(rewrapped) != command)
        std::abort();
    return 0;
}
