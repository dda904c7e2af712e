# Shared helpers of the end-to-end tests. Source it; it sets up a temporary host root and an X
# session (Xvfb with two screens, openbox, tint2) that are torn down when the test exits.
set -euo pipefail

: "${PLINDO_SOURCE_DIR:?}" "${PLINDO_BINARY_DIR:?}"
HOST="$PLINDO_BINARY_DIR/tools/plindo-host/plindo-host"
APP="$PLINDO_BINARY_DIR/src/app/plindo"
WORK=$(mktemp -d /tmp/plindo-e2e.XXXXXX)
ROOT="$WORK/root"
export PLINDO_HOST_ROOT="$ROOT"
APP_PID=""
X_PIDS=()

cleanup() {
    local status=$?
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    for pid in "${X_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ] && [ -f "$WORK/app.log" ]; then
        echo "---- app log ----"; tail -50 "$WORK/app.log"
    fi
    rm -rf "$WORK"
    exit "$status"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

host() { "$HOST" --root "$ROOT" "$@"; }

# Waits until the command succeeds, at most $1 seconds.
wait_for() {
    local seconds=$1; shift
    local end=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -ge $end ] && return 1
        sleep 0.1
    done
}

start_x() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    done
    Xvfb ":$n" -screen 0 1920x1080x24 -screen 1 1280x720x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
    X_PIDS+=($!)
    export DISPLAY=":$n"
    wait_for 10 xdpyinfo || fail "Xvfb did not start"
    openbox >"$WORK/openbox.log" 2>&1 &
    X_PIDS+=($!)
    tint2 >"$WORK/tint2.log" 2>&1 &
    X_PIDS+=($!)
    sleep 1.5 # the panel's tray must be up before the app looks for it
}

status_json() { host status; }

app_running() { [ "$(host status | jq -r .appRunning)" = "true" ]; }

start_app() {
    "$APP" "$@" >"$WORK/app.log" 2>&1 &
    APP_PID=$!
    wait_for 20 app_running || fail "the app did not come up"
}

# Sends the system's quit and expects exit status 0 within $1 seconds.
quit_app() {
    local seconds=${1:-3}
    host quit
    local end=$((SECONDS + seconds))
    while kill -0 "$APP_PID" 2>/dev/null; do
        [ $SECONDS -ge $end ] && fail "the app did not exit within $seconds s"
        sleep 0.05
    done
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "the app exited with status $status"
}

# A screenshot of X screen $1 (0 or 1) into $2.
screenshot() { import -display "$DISPLAY.$1" -window root "$2"; }
