#!/usr/bin/env bash
# Quit never waits for the network: while the browser lists a remote aerial catalog whose server
# trickles (a loopback server on 127.0.0.1 that sends its answer 4 bytes a second, for two
# minutes at most), `plindo quit` returns at once and the app is gone.
source "$(dirname "$0")/desktop_lib.sh"
unset XDG_CURRENT_DESKTOP

# Accepts each connection, takes what the client sends, then starts a TLS handshake record and
# trickles its body; every connection ends after 120 seconds.
cat >"$WORK/trickle.py" <<'PY'
import socket, sys, threading, time
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(("127.0.0.1", 0))
server.listen(8)
print("port", server.getsockname()[1], flush=True)
def trickle(conn):
    conn.settimeout(1)
    try:
        conn.recv(4096)
    except OSError:
        pass
    print("accepted", flush=True)
    end = time.monotonic() + 120
    try:
        conn.sendall(b"\x16\x03\x03\x40\x00")
        while time.monotonic() < end:
            conn.sendall(b"\x02\x00\x3f\xfc")
            time.sleep(1)
    except OSError:
        pass
    conn.close()
while True:
    conn, _ = server.accept()
    threading.Thread(target=trickle, args=(conn,), daemon=True).start()
PY
run_bg trickle timeout 600 python3 -u "$WORK/trickle.py"
wait_for 10 grep -q '^port ' "$WORK/trickle.log" || fail "the trickling server did not start"
port=$(awk '/^port / {print $2; exit}' "$WORK/trickle.log")

# The catalog's address in the app's defaults, as the user sets it.
mkdir -p "$XDG_CONFIG_HOME/Plindo"
python3 -c 'import plistlib, sys
plistlib.dump({"PlindoAerialCatalogURL": sys.argv[2]}, open(sys.argv[1], "wb"), fmt=plistlib.FMT_BINARY)' \
    "$XDG_CONFIG_HOME/Plindo/com.plindo.Plindo.plist" "https://127.0.0.1:$port/entries.json"

start_bare_x 1280x800
start_session_bus
run_bg openbox openbox
openbox_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
wait_for 20 openbox_up || fail "openbox did not start"

start_desktop_app
plindo >/dev/null 2>&1 || fail "a second plindo did not show the window"
win=$(visible_window_named '^Plindo$') || fail "the main window never showed"
click 661 25 # the browse button
wait_for 20 grep -q '^accepted' "$WORK/trickle.log" || fail "the browser did not ask the remote catalog"

start=$(date +%s%N)
timeout 120 "$APP" quit || fail "quit failed"
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
echo "quit returned after ${elapsed_ms} ms"
[ "$elapsed_ms" -le $((2000 * SLACK)) ] || fail "quit took ${elapsed_ms} ms while the catalog trickled"
wait_for 2 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "the app is still running after quit"
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "the app exited with status $status"
echo "quit while a catalog trickles: ok"
