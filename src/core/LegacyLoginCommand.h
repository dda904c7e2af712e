#pragma once

#include <QString>

namespace plindo {

// The administrator command that installs the legacy login picture, as pure text functions so the
// quoting can be checked without a shell. All paths are real file-system paths.
class LegacyLoginCommand {
public:
    struct Locations {
        QString dscl;              // the directory-service tool
        QString userName;          // the user's short name
        QString pngPath;           // the temporary PNG copy
        QString perUserFolderBase; // "/Library/Caches/Desktop Pictures/" (GeneratedUID follows)
        QString sharedPicture;     // "/Library/Caches/com.apple.desktop.admin.png"
    };

    // One single-quoted shell word: every `'` inside becomes `'\''`. Nothing in it is expanded.
    static QString shellQuoted(const QString& value);
    // The shell command line: look up the GeneratedUID, make the per-user folder, replace its
    // "lockscreen.png", copy the PNG to both locations with mode 644. Steps are separated by ";" so
    // each runs even if an earlier one failed.
    static QString commandLine(const Locations& locations);
    // `do shell script "<line>" with administrator privileges`, with the line's backslashes and
    // double quotes escaped so that it reaches the shell unchanged.
    static QString appleScript(const QString& commandLine);
};

} // namespace plindo
