#!/usr/bin/env bash
# A video lock screen applied through the app's own apply path ("Apply Wallpapers", Ctrl+Shift+S)
# is registered with the stand-in wallpaper agent, which plays the registered copy after its
# restart; the background re-encode then makes that copy temporally scalable and refreshes the
# registry. On an older system the same apply writes nothing.
source "$(dirname "$0")/lib.sh"

make_clip "$WORK/clip.mp4" 320x240 2
convert -size 1600x900 xc:'#c03030' "$WORK/desk.png"

save_pair() {
    host defaults write PlindoDesktopImagePath -string "$WORK/desk.png"
    host defaults write PlindoDesktopSourceKind -string image
    host defaults write PlindoLoginImagePath -string "$WORK/clip.mp4"
    host defaults write PlindoLoginSourceKind -string video
}

# The window, drawn and active, takes the command; it ends when the window is at rest again (no
# spinner), showing the apply's toast or its alert.
apply_from_window() {
    local win
    win=$(visible_window_named '^Plindo$') || fail "the main window never showed"
    xdotool windowactivate --sync "$win"
    wait_for 10 window_at_rest "$win" || fail "the main window was not drawn"
    import -window "$win" "$WORK/before-apply.png"
    xdotool key --clearmodifiers ctrl+shift+s
    wait_for 10 window_changed "$win" "$WORK/before-apply.png" || fail "the window did not take the command"
    wait_for 30 window_at_rest "$win" || fail "the apply did not end"
}

# Newer system: registered, played, upgraded.
host init --os-version 26.1
start_x
save_pair
start_app
apply_from_window
registered() { [ "$(host defaults read PlindoLoginImagePath)" != "$WORK/clip.mp4" ]; }
wait_for 30 registered || fail "the lock-screen video was not registered"
copy=$(host defaults read PlindoLoginImagePath)
playing() { [ "$(host status | jq -r .agent.video)" = "$copy" ] && [ "$(host status | jq -r .agent.exists)" = "true" ]; }
wait_for 10 playing || fail "the agent does not play the registered copy: $(host status | jq -c .agent)"
upgraded() { "$PLINDO_BINARY_DIR/tools/plindo-probe/plindo-probe" "$copy" | grep -q 'temporally-scalable: yes'; }
wait_for 120 upgraded || fail "the background re-encode did not make the copy temporally scalable"
host defaults read PlindoLiveAerialRegistry | grep -q . || fail "no registry entry"
quit_app 5

# Older system: the apply fails and nothing is written into the agent's folders.
rm -rf "$ROOT"
host init --os-version 15.4
save_pair
start_app
apply_from_window
aerials="$(host status | jq -r .home)/Library/Application Support/com.apple.wallpaper"
[ ! -e "$aerials/aerials/videos" ] || [ -z "$(ls -A "$aerials/aerials/videos")" ] || fail "a video was copied on an older system"
[ "$(host defaults read PlindoLoginImagePath)" = "$WORK/clip.mp4" ] || fail "the saved pair changed on an older system"
[ "$(host status | jq '.killall | length')" = "0" ] || fail "the agent was restarted on an older system"
quit_app 5
echo "live lock screen: ok"
