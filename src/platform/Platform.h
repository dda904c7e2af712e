#pragma once

namespace plindo {

class ActivationPolicy;
class ApplicationEvents;
class Clock;
class DesktopPictures;
class DisplayVisibility;
class LoginItemService;
class NotificationCenter;
class OutsideMenu;
class Paths;
class Scheduler;
class Screens;
class SystemInfo;
class SystemTrayWatch;
class TaskbarEntries;
class ToolRunner;
class UserDefaults;
class Workspace;

// The operating-system services the logic uses, handed to every subsystem by the composition root
// (the host in the app, fakes in tests). Nothing here is owned: the root keeps them alive for as
// long as any subsystem runs.
struct Platform {
    Screens* screens = nullptr;
    DesktopPictures* desktopPictures = nullptr;
    Workspace* workspace = nullptr;
    SystemInfo* systemInfo = nullptr;
    Paths* paths = nullptr;
    ToolRunner* tools = nullptr;
    UserDefaults* defaults = nullptr;
    LoginItemService* loginItems = nullptr;
    ActivationPolicy* activationPolicy = nullptr;
    ApplicationEvents* applicationEvents = nullptr;
    Clock* clock = nullptr;
    Scheduler* scheduler = nullptr;
    NotificationCenter* notifications = nullptr;
    // Where the Dock icon shows; absent where nothing stands for it.
    TaskbarEntries* taskbar = nullptr;
    // May stay null: every display then counts as seen.
    DisplayVisibility* visibility = nullptr;
    // Tells when a system tray comes up later; without it the tray is looked for once, at start.
    SystemTrayWatch* systemTray = nullptr;
    // The menu another program draws where there is no tray (GNOME Shell's top bar); may be null.
    OutsideMenu* outsideMenu = nullptr;
};

} // namespace plindo
