/*
 * Test double for the shell services the main window uses: each mutating call appends a fixed name
 * to `calls` in call order and updates the public flag its getter reads back, so a test can check
 * both the sequence of requests and the state that results.
 */
#pragma once

#include "ui/ShellServices.h"

#include <QStringList>
#include <optional>

namespace plindo::test {

// The shell as the main window sees it; records every call by name.
class FakeShellServices : public ShellServices {
public:
    bool isLoginItemEnabled() const override { return loginItemEnabled; }
    Result<void> enableLoginItem() override {
        calls.append(QStringLiteral("enableLoginItem"));
        // A set `enableError` is returned on every call after the name is recorded, and
        // `loginItemEnabled` stays as it was.
        if (enableError)
            return *enableError;
        loginItemEnabled = true;
        return {};
    }
    Result<void> disableLoginItem() override {
        calls.append(QStringLiteral("disableLoginItem"));
        loginItemEnabled = false;
        return {};
    }
    bool isDockIconHidden() const override { return dockIconHidden; }
    void setDockIconHidden(bool hidden) override {
        calls.append(hidden ? QStringLiteral("hideDockIcon") : QStringLiteral("showDockIcon"));
        dockIconHidden = hidden;
    }
    void attachToMainWindowIfNeeded() override { calls.append(QStringLiteral("attach")); }
    void showMainWindow() override { calls.append(QStringLiteral("showMainWindow")); }
    void reassertMainWindowIfVisible() override { calls.append(QStringLiteral("reassert")); }

    bool loginItemEnabled = false;
    bool dockIconHidden = false;
    std::optional<Error> enableError;
    QStringList calls;
};

} // namespace plindo::test
