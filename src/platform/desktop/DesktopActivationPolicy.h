#pragma once

#include "platform/ActivationPolicy.h"

#include <atomic>

namespace plindo::desktop {

// A Linux session has no Dock; the policy is only remembered, and the composition root shows or
// hides the main window's task-bar entry to match it.
class DesktopActivationPolicy : public ActivationPolicy {
public:
    Policy current() const override { return policy_; }
    void set(Policy policy) override { policy_ = policy; }

private:
    std::atomic<Policy> policy_ = Policy::regular;
};

} // namespace plindo::desktop
