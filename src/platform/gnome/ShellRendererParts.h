#pragma once

#include "platform/CanvasWindows.h"
#include "platform/DisplayVisibility.h"
#include "platform/Screens.h"
#include "platform/gnome/ShellDesktopChoice.h"

#include <memory>

namespace plindo::gnome {

// What the desktop renderer that Plindo's Shell extension starts draws with: the Wayland
// screens, canvas windows titled with their monitor's rectangle (the extension shows each as that
// monitor's background), what the extension says nobody sees, and the app's desktop choice.
// Main thread.
struct ShellRendererParts {
    std::unique_ptr<Screens> screens;
    std::unique_ptr<CanvasWindowFactory> windows;
    std::unique_ptr<DisplayVisibility> visibility;
    std::unique_ptr<ShellDesktopChoice> choice;

    ShellRendererParts();
    ~ShellRendererParts();
    ShellRendererParts(ShellRendererParts&&) noexcept;
    static ShellRendererParts make();
};

} // namespace plindo::gnome
