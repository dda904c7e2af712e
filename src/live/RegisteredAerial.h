#pragma once

#include <QString>

namespace plindo {

// A registration found in the live-aerial registry whose source is unchanged and whose installed
// copy is still on disk.
struct RegisteredAerial {
    QString assetID;
    QString videoPath; // the installed copy in the agent's aerial video folder
    QString name;      // the display name

    bool operator==(const RegisteredAerial&) const = default;
};

} // namespace plindo
