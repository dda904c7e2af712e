# Shared helpers of the end-to-end tests on the desktop host: the app on a real desktop session
# (no host root), with its own home, XDG folders, runtime folder and a private session bus. Source
# it after nothing else; it sources lib.sh for the common helpers and the clean-up.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
unset PLINDO_HOST_ROOT
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$WORK/run"
export XDG_SESSION_TYPE=x11
unset XDG_SESSION_ID DBUS_SESSION_BUS_ADDRESS
# No system bus unless a test gives one: the machine's must never be reached.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/no-system-bus"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

plindo() { "$APP" "$@"; }

# One X screen of $1 (default 1280x800) and nothing else on it yet.
start_bare_x() {
    start_xvfb -screen 0 "${1:-1280x800}x24"
}

# A private session bus for the desktop's services and the app.
start_session_bus() {
    eval "$(dbus-launch --sh-syntax)"
    X_PIDS+=("$DBUS_SESSION_BUS_PID")
}

# Starts a background process logged to $WORK/<name>.log and remembered for the clean-up.
run_bg() {
    local name=$1; shift
    "$@" >"$WORK/$name.log" 2>&1 &
    X_PIDS+=($!)
}

# The app on the desktop host, its window hidden (a launch at login), answering its command line.
start_desktop_app() {
    "$APP" --launched-at-login "$@" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    wait_for 20 plindo status || fail "the app did not come up"
}

# Asks the app to quit and expects it gone with status 0.
quit_desktop_app() {
    plindo quit || fail "quit failed"
    local status=0
    wait_for 10 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "the app is still running after quit"
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status"
}

# The pair the tests apply: $WORK/desk.png in red (200,40,40), $WORK/lock.png in blue (40,60,200).
make_pair_pictures() {
    convert -size 1600x1000 xc:'rgb(200,40,40)' "$WORK/desk.png"
    convert -size 1600x1000 xc:'rgb(40,60,200)' "$WORK/lock.png"
}

# Whether pixel ($1, $2) of the root window, as on screen now, has the colour $3 ("r,g,b").
root_pixel_is() {
    import -window root "$WORK/root.png" 2>/dev/null &&
        [ "$(pixel_at "$WORK/root.png" "$1" "$2")" = "$3" ]
}

# Writes to $1 the configuration of a session bus that listens at $2 ("unix:dir=..." or
# "unix:path=...") and activates nothing; with $3 = "any-user" every user may connect, not only the
# one that runs it.
bus_config() {
    local users=""
    [ "${3:-}" = any-user ] && users='<allow user="*"/>'
    cat >"$1" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    $users
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

# A private bus standing for the system bus, given to the app as DBUS_SYSTEM_BUS_ADDRESS.
start_system_bus() {
    dbus-daemon --session --nofork --print-address=3 3>"$WORK/system-bus" >"$WORK/system-bus.log" 2>&1 &
    X_PIDS+=($!)
    bus_known() { [ -s "$WORK/system-bus" ]; }
    wait_for 10 bus_known || fail "the private system bus did not start"
    export DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$WORK/system-bus")
}

# Starts tests/support/$1_double.py on the private system bus and sets $2 to its process id.
start_double() {
    local name=$1
    rm -f "$WORK/$name-ready"
    DBUS_SESSION_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS \
        /usr/bin/python3 "$PLINDO_SOURCE_DIR/tests/support/${name}_double.py" "$WORK/$name-ready" \
        >"$WORK/$name.log" 2>&1 &
    X_PIDS+=($!)
    printf -v "$2" '%s' "$!"
    double_up() { [ -s "$WORK/$1-ready" ]; }
    wait_for 10 double_up "$name" || fail "the $name double did not start"
}

# openbox as the window manager of X screen $1 (default 0; openbox manages one screen), up before
# this returns.
start_openbox() {
    local screen=${1:-0} attempt
    openbox_up() { DISPLAY="$DISPLAY.$1" xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
    # On a loaded machine openbox now and then fails to open a display that xdpyinfo just reached.
    up_or_gone() { openbox_up "$1" || ! kill -0 "$2" 2>/dev/null; }
    for attempt in 1 2 3; do
        DISPLAY="$DISPLAY.$screen" run_bg "openbox$screen" openbox
        wait_for 20 up_or_gone "$screen" "${X_PIDS[-1]}" || true
        openbox_up "$screen" && return 0
        echo "openbox start $attempt on screen $screen failed: $(cat "$WORK/openbox$screen.log")" >&2
        kill "${X_PIDS[-1]}" 2>/dev/null || true
    done
    fail "openbox did not start on screen $screen"
}
