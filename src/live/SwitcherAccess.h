#pragma once

#include <QUrl>
#include <optional>

namespace plindo {

// What the live lock screen may ask of the switcher after a background re-encode. The switcher
// implements it; it lives here so that the live module does not depend on the core.
class SwitcherAccess {
public:
    virtual ~SwitcherAccess() = default;
    virtual bool isPaused() const = 0;
    // The saved lock-screen choice when it is a video, else nothing.
    virtual std::optional<QUrl> savedLoginVideoURL() const = 0;
    virtual void scheduleCatchUpSweeps() = 0;
};

} // namespace plindo
