#pragma once

#include <QString>
#include <QStringList>

namespace plindo {

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
    bool operator==(const OperatingSystemVersion&) const = default;
};

// Facts about the running system and user. Abstract so tests choose the OS version and languages.
class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    // The user's short name (NSUserName()).
    virtual QString userName() const = 0;
    // The user's preferred languages, most preferred first, as BCP 47 / Apple identifiers
    // ("en-GB").
    virtual QStringList preferredLanguages() const = 0;
    // What a successful apply tells the user: how to lock the screen and see the lock-screen
    // picture, in the system's own terms.
    virtual QString appliedMessage() const = 0;
    // A user-facing text put in this system's terms: the texts are written for the Mac (Finder,
    // "this Mac", /Applications), which a system that is not one words its own way. The Mac's
    // own words by default.
    virtual QString inSystemTerms(const QString& text) const { return text; }
};

} // namespace plindo
