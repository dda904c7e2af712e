#!/usr/bin/env bash
# KDE Plasma on Wayland (kwin_wayland --virtual with two outputs, kactivitymanagerd, plasmashell as
# a Wayland client): the Plasma host works as on X11. An apply puts the lock picture into
# kscreenlockerrc and the desktop picture on both screens' containments, drawn by Plasma (KWin's
# own screenshots); quit hands the desktop choice to the locker and Plasma keeps drawing it.
source "$(dirname "$0")/plasma_lib.sh"
export QT_QUICK_BACKEND=software

# kwin_wayland carries a file capability (cap_sys_resource) that a container refuses to grant at
# exec ("Operation not permitted"), and KWin refuses to run from another path: clear it.
if getcap /usr/bin/kwin_wayland | grep -q cap_; then
    echo "clearing the file capability of /usr/bin/kwin_wayland (setcap -r): $(getcap /usr/bin/kwin_wayland)"
    setcap -r /usr/bin/kwin_wayland
fi

start_session_bus
unset DISPLAY
export XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY=plindo-kwin QT_QPA_PLATFORM=wayland
run_bg kwin kwin_wayland --virtual --output-count 2 --width 1280 --height 720 --socket "$WAYLAND_DISPLAY"
wait_for 30 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "kwin_wayland did not start"
# Without the activity manager plasmashell draws nothing.
run_bg kactivitymanagerd /usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd
run_bg plasmashell plasmashell
containments_up() { [ "$(shell_script 'print(desktops().length)')" -ge 2 ]; }
wait_for 60 containments_up || fail "plasmashell did not come up with two desktop containments"

# KWin's screenshots answer only callers that a desktop file allows.
mkdir -p "$XDG_DATA_HOME/applications"
cat >"$XDG_DATA_HOME/applications/plindo-e2e-screenshot.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Plindo test screenshots
Exec=$(readlink -f /usr/bin/python3)
NoDisplay=true
X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2
DESKTOP
kbuildsycoca5 >/dev/null 2>&1
# Screenshot of KWin output $1 (Virtual-0, Virtual-1) into $WORK/$1.png.
kwin_shot() {
    local size
    size=$(/usr/bin/python3 "$PLINDO_SOURCE_DIR/tests/support/kwin_screenshot.py" "$1" "$WORK/$1.raw") &&
        convert -size "${size/ /x}" -depth 8 "bgra:$WORK/$1.raw" "$WORK/$1.png"
}
output_shows() { kwin_shot "$1" && [ "$(pixel_at "$WORK/$1.png" 640 300)" = "$2" ]; }

make_pair_pictures
start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
[ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "the locker shows $(locker Image)"
for output in Virtual-0 Virtual-1; do
    wait_for 20 output_shows "$output" "200,40,40" || fail "Plasma does not draw the desktop picture on $output"
    keep "$WORK/$output.png" "plasma-wayland-$output"
done

quit_desktop_app
[ "$(locker Image)" = "org.kde.image file://$WORK/desk.png" ] ||
    fail "quit did not hand the desktop choice to the locker: $(locker Image)"
output_shows Virtual-0 "200,40,40" || fail "Plasma does not draw the desktop choice after quit"
echo "PASS"
