#pragma once

#include <QString>

namespace plindo {

// Where the system's locations are. Logic spells every system path as the platform spells it
// ("/System/Library/Desktop Pictures", "/usr/bin/killall") and asks this interface for the real
// file-system path; on the host that path lies under the host root, on macOS it is the path itself.
// Abstract so tests can point it at a temporary folder.
class Paths {
public:
    virtual ~Paths() = default;

    // The real path of an absolute system path such as "/Library/Caches/...".
    virtual QString system(const QString& absoluteSystemPath) const = 0;
    // The real path of the current user's home folder.
    virtual QString homeDirectory() const = 0;
    // The real path of the user's application-support folder (home, then
    // "Library/Application Support").
    virtual QString applicationSupportDirectory() const = 0;
    // The real path of the user's temporary folder.
    virtual QString temporaryDirectory() const = 0;

    // The real path of the user's pictures folder, where the open panel starts; "Pictures" in the
    // home folder unless the platform keeps it elsewhere.
    virtual QString picturesDirectory() const { return home(QStringLiteral("Pictures")); }

    // A path under the home folder, given relative to it ("Library/Application Support/...").
    QString home(const QString& relativePath) const {
        return homeDirectory() + QLatin1Char('/') + relativePath;
    }
};

} // namespace plindo
