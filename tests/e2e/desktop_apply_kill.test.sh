#!/usr/bin/env bash
# A kill at any moment of an apply on the desktop host (root picture under openbox) leaves the old
# pair or the new one.
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/apply_kill_lib.sh"
unset XDG_CURRENT_DESKTOP

start_bare_x 1280x800
start_session_bus
start_openbox
defaults_file() { find "$HOME" -name com.plindo.Plindo.plist -print -quit; }
kill_test
echo "apply kill (desktop host): ok"
