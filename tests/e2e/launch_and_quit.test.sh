#!/usr/bin/env bash
# The app comes up on a fresh host, answers the system's quit with status 0 within 3 seconds and
# leaves its defaults file readable.
source "$(dirname "$0")/lib.sh"

host init
start_x
host defaults write PlindoPaused -bool false
start_app
[ "$(host status | jq '.displays | length')" -ge 2 ] || fail "status shows fewer than two displays"
quit_app 3
plist="$(host status | jq -r .home)/Library/Preferences/com.plindo.Plindo.plist"
plistutil -i "$plist" -f xml >/dev/null || fail "defaults file unreadable: $plist"
[ "$(host status | jq -r .appRunning)" = "false" ] || fail "status still reports the app running"
echo "launch and quit: ok"
