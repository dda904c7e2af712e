/*
 * Registers the app for login by writing an XDG autostart desktop entry under the user's home, and
 * records the status as text in the host state's "loginItem" key. `registerApp` refuses an
 * executable outside an installed location, builds an Exec line that runs the executable through
 * env with PLINDO_HOST_ROOT set to this state's root, writes the entry atomically and then records
 * enabled. `unregisterApp` removes the entry and records notRegistered. `status` reads only the
 * recorded text, never the entry file.
 */
#include "platform/standin/HostLoginItemService.h"

#include "platform/AtomicFile.h"
#include "platform/AutostartEntry.h"
#include "platform/Paths.h"
#include "platform/standin/HostState.h"

#include <QFileInfo>

namespace plindo::host {

namespace {

// One argument of a desktop entry's Exec key: quoted, with the characters the format reserves
// inside quotes escaped, then the string escapes of the key's value applied.
QString execArgument(const QString& argument) {
    // First a backslash goes before each quote, backtick, dollar or backslash. Then the whole
    // quoted text has its backslashes doubled, its percent signs doubled and its newlines written
    // as \n. For a"b this gives a\"b, then "a\"b", then "a\\"b". For 50% it gives "50%%".
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Doubling must come before the newline step, or the backslash of each written \n would be
    // doubled too.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    quoted.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return quoted;
}

} // namespace

HostLoginItemService::HostLoginItemService(HostState& state, const Paths& paths,
                                           QString executablePath)
    : state_(state), paths_(paths), executable_(std::move(executablePath)) {}

QString HostLoginItemService::name(Status status) {
    switch (status) {
    case Status::notRegistered:
        return QStringLiteral("notRegistered");
    case Status::enabled:
        return QStringLiteral("enabled");
    case Status::requiresApproval:
        return QStringLiteral("requiresApproval");
    case Status::notFound:
        return QStringLiteral("notFound");
    }
    // Reached only for a value outside the four enumerators.
    return QStringLiteral("notRegistered");
}

QString HostLoginItemService::entryPath() const {
    return paths_.home(QStringLiteral(".config/autostart/plindo.desktop"));
}

LoginItemService::Status HostLoginItemService::status() const {
    const QString text = state_.read().value("loginItem").toString();
    for (Status s :
         {Status::notRegistered, Status::enabled, Status::requiresApproval, Status::notFound})
        if (text == name(s))
            return s;
    // Missing or unknown text reads as notRegistered, the same as the state's default.
    return Status::notRegistered;
}

bool HostLoginItemService::isInstalledLocation() const {
    return AutostartEntry::isInstalledLocation(executable_);
}

Result<void> HostLoginItemService::record(Status status) {
    const auto written =
        state_.update([&](QJsonObject& s) { s.insert("loginItem", name(status)); });
    if (!written)
        return written.error();
    return Result<void>::success();
}

Result<void> HostLoginItemService::registerApp() {
    // Refused with the same error text as a permission failure.
    if (!isInstalledLocation())
        return Error::platform(QStringLiteral("Operation not permitted"));
    const QString path = entryPath();
    // env sets PLINDO_HOST_ROOT, so a launch at login uses this same host root. The flag is
    // appended unquoted because it holds no reserved characters.
    const QString exec = execArgument(QStringLiteral("/usr/bin/env")) + QLatin1Char(' ') +
                         execArgument(QStringLiteral("PLINDO_HOST_ROOT=") + state_.root().path()) +
                         QLatin1Char(' ') + execArgument(executable_) +
                         QStringLiteral(" --launched-at-login");
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Plindo\n"
                                         "Exec=%1\nX-GNOME-Autostart-enabled=true\n")
                              .arg(exec);
    // On a failed write the recorded status stays as it was.
    if (Result<void> written = AtomicFile::write(path, entry.toUtf8()); !written)
        return written;
    return record(Status::enabled);
}

Result<void> HostLoginItemService::unregisterApp() {
    const QString path = entryPath();
    // A missing entry is not an error, so unregistering twice succeeds and records notRegistered
    // each time.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return Error::platform(QStringLiteral("Operation not permitted"));
    return record(Status::notRegistered);
}

} // namespace plindo::host
