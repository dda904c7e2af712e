# Shared helpers of the end-to-end tests on KDE Plasma: its window manager (kwin_x11) and desktop
# (plasmashell) on the test's X server, scripted through plasmashell's desktop scripts, and KDE's
# lock screen greeter in its test mode. Source it instead of desktop_lib.sh, which it sources.
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
GREETER=/usr/lib/x86_64-linux-gnu/libexec/kscreenlocker_greet

# plasmashell's file workers outlive it; they are this test's alone, named by its runtime folder.
# (The services the bus starts end with the bus.) The tests run with errexit, which holds in here
# too: a failing step, even the one that hands the test's status on, would skip the clean-up that
# ends plasmashell, kwin and the X server.
plasma_cleanup() {
    local status=$? pid
    set +e
    for pid in $(pgrep -f -- "local:$XDG_RUNTIME_DIR/" || true); do kill -KILL "$pid" 2>/dev/null || true; done
    (exit "$status")
    cleanup
}
trap plasma_cleanup EXIT

# Two screens of 1280x800 side by side. Plasma makes one desktop containment per Qt screen, and
# Qt 5 makes one screen per RandR output; Xvfb has one output only (its Xinerama heads all sit at
# 0,0, and plasmashell crashes at start without RandR). Xorg's dummy video driver has RandR outputs
# that its configuration switches on, so lib.sh's start_xvfb (its choice of display and its
# checks) starts Xorg with it, through a stand-in of Xvfb's name on PATH. No VT is taken or
# switched to.
start_two_screens() {
    mkdir -p "$WORK/xorg"
    local modeline='Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831'
    cat >"$WORK/xorg/two-screens.conf" <<EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 65536
    Option "Monitor-DUMMY0" "left"
    Option "Monitor-DUMMY1" "right"
EndSection
Section "Monitor"
    Identifier "left"
    $modeline
    Option "PreferredMode" "1280x800"
    Option "Primary" "true"
EndSection
Section "Monitor"
    Identifier "right"
    $modeline
    Option "PreferredMode" "1280x800"
    Option "Enable" "true"
    Option "RightOf" "left"
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    DefaultDepth 24
EndSection
EOF
    cat >"$WORK/xorg/Xvfb" <<EOF
#!/bin/sh
exec Xorg -config "$WORK/xorg/two-screens.conf" -logfile "$WORK/xorg/server.log" \
    -novtswitch -sharevts "\$@"
EOF
    chmod +x "$WORK/xorg/Xvfb"
    PATH="$WORK/xorg:$PATH" start_xvfb
    [ "$(xrandr --listmonitors | head -1)" = "Monitors: 2" ] ||
        fail "the X server has not two screens: $(xrandr --listmonitors)"
}

shell_script() { qdbus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript "$1"; }

# kwin and plasmashell, up with a desktop containment on each of $1 screens (default 1).
start_plasma() {
    local screens=${1:-1}
    run_bg kwin kwin_x11
    run_bg plasmashell plasmashell
    containments_up() { [ "$(shell_script 'print(desktops().length)')" -ge "$1" ]; }
    wait_for 60 containments_up "$screens" ||
        fail "plasmashell did not come up with $screens desktop containment(s)"
}

# The locker's wallpaper plugin, and the value of key $1 of its settings.
locker() {
    local plugin
    plugin=$(kreadconfig5 --file kscreenlockerrc --group Greeter --key WallpaperPlugin)
    echo "$plugin $(kreadconfig5 --file kscreenlockerrc --group Greeter --group Wallpaper \
        --group "$plugin" --group General --key "$1")"
}

# Keeps a copy of screenshot $1 as $2.png in $PLINDO_E2E_SHOTS, when set, for looking at it.
keep() { [ -z "${PLINDO_E2E_SHOTS:-}" ] || { mkdir -p "$PLINDO_E2E_SHOTS" && cp "$1" "$PLINDO_E2E_SHOTS/$2.png"; }; }

status_of() { plindo status | jq -r ".$1"; }

# KDE's lock screen greeter in its test mode, drawing the locker's wallpaper from kscreenlockerrc
# as it is now; stop_greeter ends it.
GREETER_PID=""
start_greeter() {
    "$GREETER" --testing >>"$WORK/greeter.log" 2>&1 &
    GREETER_PID=$!
    X_PIDS+=("$GREETER_PID")
}
# Captures the greeter's window (on the first screen), its own content whatever covers it, into $1.
# (xdotool's search here misses the window: it is found in the window tree by its class.)
greeter_shot() {
    local id
    id=$(xwininfo -root -tree | awk '/"kscreenlocker_greet": \("kscreenlocker_greet"/ { print $1; exit }') &&
        [ -n "$id" ] && import -window "$id" "$1" 2>/dev/null
}
stop_greeter() {
    kill "$GREETER_PID" 2>/dev/null || true
    wait "$GREETER_PID" 2>/dev/null || true
    GREETER_PID=""
}

# The mean brightness (0-1) of image $1, or of its region $2 (a geometry such as 16x800+0+0).
brightness() { convert "$1" ${2:+-crop "$2" +repage} -format '%[fx:mean]' info:; }
dark() { awk "BEGIN { exit !($(brightness "$@") < 0.05) }"; }
