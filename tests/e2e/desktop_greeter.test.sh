#!/usr/bin/env bash
# XFCE locked by the LightDM greeter (light-locker), with xfdesktop drawing its icons: an apply
# hands the desktop picture to xfdesktop's backdrop, so the icons and the desktop's menu stay, and
# gives the lock picture to the greeter through AccountsService (the real accounts-daemon and
# polkitd on a private system bus), as a copy in the folder LightDM shares with the greeter. A
# movie desktop is drawn by Plindo's canvas and says it hides the icons. A greeter picture set
# elsewhere becomes the lock choice. Quit leaves the desktop picture on the desktop and the lock
# picture on the greeter.
source "$(dirname "$0")/desktop_lib.sh"
export XDG_CURRENT_DESKTOP=XFCE

start_bare_x 1280x800
start_session_bus
# The system bus: polkitd drops to a user of its own, so this bus lets every user in.
cat >"$WORK/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$WORK/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
# polkitd reaches the socket through the test's folder.
chmod 711 "$WORK"
run_bg system-bus dbus-daemon --config-file="$WORK/system-bus.conf" --nofork --nopidfile
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/system_bus_socket"
system_bus_up() { dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames; }
wait_for 10 system_bus_up || fail "the private system bus did not start"
# polkit lets a user change their own entry; accounts-daemon keeps every entry under
# /var/lib/AccountsService, so it gets an empty folder there in a mount namespace of its own and the
# machine's entries are never touched.
run_bg polkitd /usr/lib/polkit-1/polkitd --no-debug
polkit_up() {
    dbus-send --system --print-reply --dest=org.freedesktop.PolicyKit1 /org/freedesktop/PolicyKit1/Authority \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.PolicyKit1.Authority string:BackendName
}
wait_for 10 polkit_up || fail "polkitd did not start"
run_bg accounts unshare -m sh -c 'mount -t tmpfs tmpfs /var/lib/AccountsService && exec /usr/libexec/accounts-daemon'
user_object=/org/freedesktop/Accounts/User$(id -u)
accounts_up() {
    dbus-send --system --print-reply --dest=org.freedesktop.Accounts /org/freedesktop/Accounts \
        org.freedesktop.Accounts.FindUserById int64:"$(id -u)"
}
wait_for 10 accounts_up || fail "accounts-daemon did not start"
greeter_picture() {
    dbus-send --system --print-reply=literal --dest=org.freedesktop.Accounts "$user_object" \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.DisplayManager.AccountsService \
        string:BackgroundFile 2>/dev/null | awk '{print $NF}'
}
# The folder LightDM makes for the session and names in its environment.
export XDG_GREETER_DATA_DIR="$WORK/lightdm-data/user"
mkdir -p "$XDG_GREETER_DATA_DIR" && chmod 0770 "$XDG_GREETER_DATA_DIR"

run_bg xfconfd /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd
xfconf_up() { dbus-send --session --print-reply --dest=org.xfce.Xfconf /org/xfce/Xfconf org.xfce.Xfconf.ListChannels; }
wait_for 10 xfconf_up || fail "xfconfd did not start"
run_bg xfwm4 xfwm4 --compositor=off
run_bg xfdesktop xfdesktop
xfdesktop_up() { xprop -root XFCE_DESKTOP_WINDOW | grep -q 'window id'; }
wait_for 20 xfdesktop_up || fail "xfdesktop did not start"
workspaces_known() { [ "$(xfconf-query -c xfce4-desktop -l | grep -c '/monitorscreen/workspace[0-9]*/last-image')" -ge 4 ]; }
wait_for 20 workspaces_known || fail "xfdesktop did not fill in the workspaces' backdrops"
backdrop() { xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitorscreen/workspace0/last-image; }

make_pair_pictures
convert -size 1600x1000 xc:'rgb(40,160,60)' "$WORK/third.png"
start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"

# The desktop: xfdesktop draws the picture with its icons ("File System" and "Home" at the top
# left) on it, from a copy Plindo keeps among its data.
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the desktop does not show the desktop picture"
[[ "$(backdrop)" == "$XDG_DATA_HOME"/* ]] || fail "the backdrop is not Plindo's copy of the desktop picture: $(backdrop)"
icon_pixels=$(convert "$WORK/root.png" -crop 100x200+20+20 +repage -format %c histogram:info:- |
    grep -v -c 'srgb(200,40,40)')
[ "$icon_pixels" -gt 20 ] || fail "no icon is drawn on the desktop"
cp "$WORK/root.png" "$WORK/applied.png"
# The desktop's own menu opens on a right-click, drawn at the pointer.
xdotool mousemove 700 400 click 3
menu_open() { import -window root "$WORK/menu.png" && [ "$(pixel_at "$WORK/menu.png" 730 420)" != "200,40,40" ]; }
wait_for 10 menu_open || fail "xfdesktop's menu did not open"
xdotool key Escape

# The lock: the greeter's picture is a copy of the lock picture it can read.
copy=$(greeter_picture)
[[ "$copy" == "$XDG_GREETER_DATA_DIR"/* ]] || fail "the greeter's picture is not in its shared folder: $copy"
cmp -s "$copy" "$WORK/lock.png" || fail "the greeter's picture is not the lock picture"
[ "$(stat -c %a "$copy")" = 644 ] || fail "the greeter cannot read its picture: $(stat -c %a "$copy")"
[ "$(plindo status | jq -r '.displays[0].wallpaper')" = "$WORK/lock.png" ] || fail "the system wallpaper is not the lock picture: $(plindo status)"

# A picture the person sets for the greeter elsewhere becomes the lock choice.
dbus-send --system --print-reply --dest=org.freedesktop.Accounts "$user_object" \
    org.freedesktop.DBus.Properties.Set string:org.freedesktop.DisplayManager.AccountsService \
    string:BackgroundFile variant:string:"$WORK/third.png" >/dev/null
lock_adopted() { [ "$(plindo status | jq -r .lock)" = "$WORK/third.png" ]; }
wait_for 30 lock_adopted || fail "the greeter picture set elsewhere was not adopted: $(plindo status)"
[ "$(plindo status | jq -r .desktop)" = "$WORK/desk.png" ] || fail "adopting the lock side changed the desktop"

# A movie desktop: Plindo's canvas draws it, over the icons, and says so.
make_clip "$WORK/movie.mp4" 320x180 2
out=$(plindo apply --desktop "$WORK/movie.mp4" --lock "$WORK/lock.png") || fail "apply of a movie failed: $out"
notice_logged() { grep -q "Plindo: The movie on your desktop hides the desktop icons." "$WORK/app.log"; }
wait_for 10 notice_logged || fail "the movie's notice was not given"
not_red() { import -window root "$WORK/root.png" && [ "$(pixel_at "$WORK/root.png" 1200 760)" != "200,40,40" ]; }
wait_for 10 not_red || fail "the canvas does not draw the movie"

out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the desktop picture did not come back"
quit_desktop_app
wait_for 10 root_pixel_is 1200 760 "200,40,40" || fail "the desktop picture is gone after quit"
cmp -s "$(greeter_picture)" "$WORK/lock.png" || fail "quit changed the greeter's picture: $(greeter_picture)"
echo "PASS"
