/*
 * Tests LoginItemManager over a fake login item service, and DockIconManager over in-memory
 * defaults and a fake activation policy. The login manager reports enabled only for
 * Status::enabled, and it wraps a refusal in a LoginItemError that adds the platform's reason to a
 * fixed text. The dock manager reads the boolean "PlindoHideDockIcon", and an absent or
 * non-boolean value means shown. Applying the setting sets the policy to regular when shown or
 * accessory when hidden, and passes the visibility to an optional taskbar callback.
 */
#include "app/DockIconManager.h"
#include "app/LoginItemManager.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace plindo;
using namespace plindo::test;
using Status = LoginItemService::Status;
using Policy = ActivationPolicy::Policy;

namespace {

TEST(LoginItemManager, EnabledOnlyWhenRegistered) {
    FakeLoginItemService service;
    LoginItemManager manager(service);
    // Only the registered state counts as enabled. A login item that still needs approval, or was
    // not found, reads as disabled.
    const std::pair<Status, bool> rows[] = {{Status::enabled, true},
                                            {Status::notRegistered, false},
                                            {Status::requiresApproval, false},
                                            {Status::notFound, false}};
    for (auto [status, enabled] : rows) {
        service.state = status;
        EXPECT_EQ(manager.isEnabled(), enabled);
    }
}

TEST(LoginItemManager, RefusalCarriesTheFixedTextAndThePlatformReason) {
    FakeLoginItemService service;
    // failNext makes the next service call fail with this error. The manager adds its reason in
    // parentheses after the fixed text.
    service.failNext = Error::platform("Operation not permitted");
    LoginItemManager manager(service);
    const Result<void> result = manager.enable();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain(), "LoginItemError");
    EXPECT_EQ(result.error().localizedDescription(),
              "Auto-start requires Plindo to live in the Applications folder. Move Plindo.app "
              "into /Applications and try again. (Operation not permitted)");
}

TEST(LoginItemManager, EnableAndDisableRegister) {
    FakeLoginItemService service;
    LoginItemManager manager(service);
    ASSERT_TRUE(manager.enable());
    EXPECT_TRUE(manager.isEnabled());
    ASSERT_TRUE(manager.disable());
    EXPECT_FALSE(manager.isEnabled());
}

TEST(DockIconManager, AbsentSettingShowsTheIcon) {
    MemoryUserDefaults defaults;
    FakeActivationPolicy policy;
    // The policy starts as accessory, so apply's switch to regular can be seen.
    policy.policy = Policy::accessory;
    QList<bool> taskbar;
    DockIconManager manager(defaults, policy, [&](bool visible) { taskbar << visible; });
    EXPECT_FALSE(manager.isHidden());
    manager.apply();
    EXPECT_EQ(policy.policy, Policy::regular);
    EXPECT_EQ(taskbar, QList<bool>{true});
}

TEST(DockIconManager, SetHiddenSavesAndAppliesAtOnce) {
    MemoryUserDefaults defaults;
    FakeActivationPolicy policy;
    QList<bool> taskbar;
    DockIconManager manager(defaults, policy, [&](bool visible) { taskbar << visible; });
    manager.setHidden(true);
    // setHidden writes the setting and applies the policy in the same call, with no separate
    // apply.
    EXPECT_EQ(defaults.boolean("PlindoHideDockIcon"), true);
    EXPECT_EQ(policy.policy, Policy::accessory);
    manager.setHidden(false);
    EXPECT_EQ(defaults.boolean("PlindoHideDockIcon"), false);
    // history records every policy set in order. The taskbar list gets the matching visibility for
    // each, so hidden gives false and shown gives true.
    EXPECT_EQ(policy.history, (QList<Policy>{Policy::accessory, Policy::regular}));
    EXPECT_EQ(taskbar, (QList<bool>{false, true}));
}

TEST(DockIconManager, ValueOfAnotherTypeCountsAsShown) {
    MemoryUserDefaults defaults;
    // A string, even "yes", is not a boolean, so it counts as shown.
    defaults.setRaw("PlindoHideDockIcon", QStringLiteral("yes"));
    FakeActivationPolicy policy;
    // This builds the manager without a taskbar callback, so the third argument is optional.
    DockIconManager manager(defaults, policy);
    EXPECT_FALSE(manager.isHidden());
}

} // namespace
