#!/usr/bin/env bash
# A kill at any moment of an apply on the stand-in host leaves the old pair or the new one.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/apply_kill_lib.sh"

host init
start_x
plindo() { "$APP" "$@"; }
defaults_file() { find "$ROOT" -name com.plindo.Plindo.plist -print -quit; }
kill_test
echo "apply kill (stand-in host): ok"
