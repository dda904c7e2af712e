#pragma once

namespace plindo {

// Whether the application shows a Dock icon (regular) or lives in the menu bar only (accessory).
class ActivationPolicy {
public:
    enum class Policy { regular, accessory, prohibited };

    virtual ~ActivationPolicy() = default;
    virtual Policy current() const = 0;
    virtual void set(Policy policy) = 0;
};

} // namespace plindo
