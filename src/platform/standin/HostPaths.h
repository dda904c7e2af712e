#pragma once

#include "platform/Paths.h"
#include "platform/standin/HostRoot.h"

namespace plindo::host {

// System paths resolved under the host root. The home is "<root>/Users/<user>", the temporary
// folder "<root>/private/tmp" (created on first use of the root by `plindo-host init`).
class HostPaths : public Paths {
public:
    HostPaths(HostRoot root, QString userName);

    QString system(const QString& absoluteSystemPath) const override;
    QString homeDirectory() const override;
    QString applicationSupportDirectory() const override;
    QString temporaryDirectory() const override;

    const HostRoot& root() const { return root_; }

private:
    HostRoot root_;
    QString user_;
};

} // namespace plindo::host
