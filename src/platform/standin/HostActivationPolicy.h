#pragma once

#include "platform/ActivationPolicy.h"

#include <QString>

namespace plindo::host {

class HostState;

// Linux has no Dock: the host records the policy in the state ("activationPolicy": "regular",
// "accessory" or "prohibited") where tests and `plindo-host status` read it.
class HostActivationPolicy : public ActivationPolicy {
public:
    explicit HostActivationPolicy(HostState& state);

    Policy current() const override;
    void set(Policy policy) override;

    static QString name(Policy policy);

private:
    HostState& state_;
};

} // namespace plindo::host
