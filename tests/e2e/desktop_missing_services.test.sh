#!/usr/bin/env bash
# A desktop whose services are missing (XFCE without xfconfd, on a session bus that starts no
# service on demand; MATE without its schema) or a
# Wayland desktop Plindo does not support yet (Weston): the app starts, says why on its status line (a warning
# beside it on screen) and in one log line, turns every apply down with that text, and falls back
# to nothing (no root picture, no canvas).
source "$(dirname "$0")/desktop_lib.sh"

start_bare_x 1280x800
start_session_bus
start_openbox
make_pair_pictures
mkdir -p "$WORK/no-schemas"

check() { # name, text the notice holds, then the app's environment as VAR=value words
    local name=$1 text=$2 window out
    shift 2
    env "$@" "$APP" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    wait_for 20 plindo status || fail "$name: the app did not come up"
    [ "$(grep -c "^Plindo: .*$text" "$WORK/app.log")" = 1 ] || fail "$name: not one log line about $text: $(cat "$WORK/app.log")"
    window=$(visible_window_named '^plindo$' 20) || fail "$name: the window did not show"
    xdotool windowmove --sync "$window" 0 0
    # The window's first frames take a moment, more on a busy machine.
    wait_for 10 window_pixel_is "$window" 31 463 "255,149,0" || fail "$name: the status line shows no warning"
    import -window "$window" "$WORK/$name.png"
    if out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png" 2>&1); then
        fail "$name: an apply succeeded: $out"
    fi
    grep -q -- "$text" <<<"$out" || fail "$name: the apply's error is: $out"
    xprop -root _XROOTPMAP_ID | grep -q 'pixmap id' && fail "$name: a root picture was set"
    xdotool search --onlyvisible --name '^PlindoCanvas$' >/dev/null 2>&1 && fail "$name: a canvas was shown"
    quit_desktop_app
}
# A session bus that activates nothing: xfconfd, installed here, is not started on demand.
bus_config "$WORK/bare-bus.conf" "unix:dir=$WORK"
dbus-daemon --config-file="$WORK/bare-bus.conf" --nofork --print-address=3 3>"$WORK/bare-bus" \
    >"$WORK/bare-bus.log" 2>&1 &
X_PIDS+=($!)
bare_bus_known() { [ -s "$WORK/bare-bus" ]; }
wait_for 10 bare_bus_known || fail "the bare session bus did not start"
check xfce-without-xfconfd "xfconfd" XDG_CURRENT_DESKTOP=XFCE DBUS_SESSION_BUS_ADDRESS="$(head -1 "$WORK/bare-bus")"
check mate-without-schema "org.mate.background" XDG_CURRENT_DESKTOP=MATE GSETTINGS_BACKEND=keyfile \
    XDG_DATA_DIRS="$WORK/no-schemas"
check wayland "Wayland" XDG_CURRENT_DESKTOP=Weston XDG_SESSION_TYPE=wayland
[ -n "${PLINDO_E2E_KEEP:-}" ] && cp "$WORK"/*.png "$PLINDO_E2E_KEEP/"
echo "PASS"
