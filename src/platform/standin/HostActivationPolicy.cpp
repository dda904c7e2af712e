/*
 * Keeps the activation policy as text in the host state's "activationPolicy" key: `name` maps each
 * policy to its text, `current` matches the stored text back to a policy, and `set` writes the
 * text through a locked state update.
 */
#include "platform/standin/HostActivationPolicy.h"

#include "platform/standin/HostState.h"

namespace plindo::host {

HostActivationPolicy::HostActivationPolicy(HostState& state) : state_(state) {}

QString HostActivationPolicy::name(Policy policy) {
    switch (policy) {
    case Policy::regular:
        return QStringLiteral("regular");
    case Policy::accessory:
        return QStringLiteral("accessory");
    case Policy::prohibited:
        return QStringLiteral("prohibited");
    }
    // Reached only for a value outside the three enumerators.
    return QStringLiteral("regular");
}

ActivationPolicy::Policy HostActivationPolicy::current() const {
    const QString text = state_.read().value("activationPolicy").toString();
    for (Policy p : {Policy::regular, Policy::accessory, Policy::prohibited})
        if (text == name(p))
            return p;
    // Missing or unknown text reads as regular, the same as the state's default.
    return Policy::regular;
}

void HostActivationPolicy::set(Policy policy) {
    const auto written =
        state_.update([&](QJsonObject& s) { s.insert("activationPolicy", name(policy)); });
    // A failed write is only logged, so `current` keeps returning the earlier stored value.
    if (!written)
        qWarning().noquote() << "Plindo: could not record the activation policy:"
                             << written.error().localizedDescription();
}

} // namespace plindo::host
