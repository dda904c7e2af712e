#pragma once

#include "live/SwitcherAccess.h"

namespace plindo::test {

// The switcher as the live lock screen sees it: a pause flag, a saved lock-screen video and a count
// of the catch-up sweeps it was asked for.
class FakeSwitcherAccess : public SwitcherAccess {
public:
    bool isPaused() const override { return paused; }
    std::optional<QUrl> savedLoginVideoURL() const override { return savedVideo; }
    void scheduleCatchUpSweeps() override { ++catchUpSweeps; }

    bool paused = false;
    std::optional<QUrl> savedVideo;
    int catchUpSweeps = 0;
};

} // namespace plindo::test
