#pragma once

#include <QString>
#include <functional>

namespace plindo {

class ActivationPolicy;
class UserDefaults;

// The Dock-icon setting ("PlindoHideDockIcon", absent means shown) and its effect: a regular
// application with a Dock icon, or an accessory one living in the menu bar only. On the host the
// Dock icon is the main window's taskbar entry, which `taskbarEntry` shows or hides. Main thread
// only.
class DockIconManager {
public:
    static inline const QString hideDockIconKey = QStringLiteral("PlindoHideDockIcon");

    // `taskbarEntry(visible)` may be empty.
    DockIconManager(UserDefaults& defaults, ActivationPolicy& policy,
                    std::function<void(bool visible)> taskbarEntry = {});

    bool isHidden() const;
    // Saves the setting, reads it back and applies it at once.
    void setHidden(bool hidden);
    // Applies the saved setting.
    void apply();

private:
    void applyHidden(bool hidden);

    UserDefaults& defaults_;
    ActivationPolicy& policy_;
    std::function<void(bool)> taskbarEntry_;
};

} // namespace plindo
