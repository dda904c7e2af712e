#pragma once

#include "platform/SystemInfo.h"
#include "platform/standin/HostState.h"

namespace plindo::host {

// The OS version, user and languages the host state names ("osVersion", "user", "languages"), read
// once when made: they do not change while the app runs.
class HostSystemInfo : public SystemInfo {
public:
    explicit HostSystemInfo(const HostState& state);

    OperatingSystemVersion operatingSystemVersion() const override { return version_; }
    QString userName() const override { return user_; }
    QStringList preferredLanguages() const override { return languages_; }
    QString appliedMessage() const override {
        return QStringLiteral("Done. Lock your Mac (⌃⌘Q) to see your lock screen wallpaper.");
    }

    // "26.1" -> {26, 1, 0}; pieces that are not numbers read as 0.
    static OperatingSystemVersion parseVersion(const QString& text);

private:
    OperatingSystemVersion version_;
    QString user_;
    QStringList languages_;
};

} // namespace plindo::host
