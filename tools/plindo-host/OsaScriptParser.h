#pragma once

#include <QString>
#include <optional>

namespace plindo::host {

// The one AppleScript statement the host's osascript runs:
//   do shell script "<literal>" with administrator privileges
// Keywords match without regard to case and may be separated by any run of spaces or tabs; spaces
// and tabs may surround the statement. Inside the literal only \" and \\ are escapes (undone here);
// any other backslash, text after the statement or a second statement refuses it. Returns the shell
// command line, or nothing when refused.
std::optional<QString> parseDoShellScript(const QString& statement);

} // namespace plindo::host
