#!/usr/bin/env bash
# The demo works whatever else runs: with the port the demo catalog names already taken (here by
# a second demo server with an authority of its own, the way a leftover server would hold it), the
# demo server takes a free port, announces it to the host, and a catalog download still arrives
# over verified HTTPS from the right server.
source "$(dirname "$0")/lib.sh"

SERVER="$PLINDO_BINARY_DIR/tools/plindo-demo-server/plindo-demo-server"
CATALOG="$PLINDO_BINARY_DIR/tools/plindo-catalog/plindo-catalog"

# The squatter: its own root, its own authority, the catalog's port (if nothing else has it yet).
mkdir -p "$WORK/other"
"$HOST" --root "$WORK/other" init >/dev/null
echo '[]' >"$WORK/other/.plindo-host/demo-downloads.json"
"$SERVER" --root "$WORK/other" --port 8443 >"$WORK/squatter.log" 2>&1 &
X_PIDS+=($!)
port_taken() { (exec 3<>/dev/tcp/127.0.0.1/8443) 2>/dev/null; }
wait_for 20 port_taken || fail "nothing holds the port 8443: $(cat "$WORK/squatter.log")"

host init --demo >/dev/null
home=$(host status | jq -r .home)
manifest="$home/Library/Application Support/com.apple.wallpaper/aerials/manifest/entries.json"
id=$(jq -r '.assets[] | select(.accessibilityLabel == "Kelp Forest") | .id' "$manifest")
grep -q "https://127.0.0.1:8443/aerials/$id.mov" "$manifest" || fail "the catalog no longer names port 8443"
# Only the one aerial fetched here is made and served.
downloads="$ROOT/.plindo-host/demo-downloads.json"
jq --arg a "/aerials/$id.mov" '[.[] | select(.path == $a)]' "$downloads" >"$WORK/downloads.json"
mv "$WORK/downloads.json" "$downloads"

"$SERVER" --root "$ROOT" >"$WORK/server.log" 2>&1 &
X_PIDS+=($!)
wait_for 60 grep -q "serving 1 of 1" "$WORK/server.log" || fail "the demo server did not start: $(cat "$WORK/server.log")"
port=$(jq -r .port "$ROOT/.plindo-host/demo-server.json")
[ "$(jq -r .address "$ROOT/.plindo-host/demo-server.json")" = "127.0.0.1:8443" ] ||
    fail "the server announced $(cat "$ROOT/.plindo-host/demo-server.json")"
[ "$port" != 8443 ] || fail "the server took the port that was already taken"

file=$("$CATALOG" --root "$ROOT" --download "$id" 2>"$WORK/download.log") ||
    fail "the download failed: $(tr '\r' '\n' <"$WORK/download.log" | tail -3)"
same=no
for made in "$ROOT/.plindo-host/demo-media"/*; do cmp -s "$file" "$made" && same=yes; done
[ "$same" = yes ] || fail "$file is not what the demo server made"
echo "demo port: ok"
