#pragma once

#include <QString>

namespace plindo {

// The login item on a Linux desktop: an XDG autostart entry, "plindo.desktop" in
// `$XDG_CONFIG_HOME/autostart`, that starts the installed binary with "--launched-at-login" so
// the app knows the user did not start it. Pure text; writing and removing the file is the
// desktop host's login-item service.
class AutostartEntry {
public:
    static QString fileName() { return QStringLiteral("plindo.desktop"); }

    // The Exec value for `binary` (an absolute path): the path quoted as desktop entries require
    // when it holds a space or another reserved character, then the flag.
    static QString execLine(const QString& binary);

    // The whole entry, ready to be saved.
    static QString text(const QString& binary);

    // The binary an entry's Exec line starts, or empty when `entryText` is not such an entry
    // (to tell whether an entry on disk still names the binary that runs now).
    static QString binaryOf(const QString& entryText);

    // Whether `binary` may be named by a login item: a copy inside a CMake build tree is not an
    // installed application, and an entry naming it would break with the next clean build.
    static bool isInstalledLocation(const QString& binary);
};

} // namespace plindo
