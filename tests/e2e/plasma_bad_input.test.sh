#!/usr/bin/env bash
# KDE Plasma, an apply one side cannot take (kwin_x11 and plasmashell under Xvfb): it fails with
# the reason and leaves both sides as they were, the locker's kscreenlockerrc and the desktop Plasma
# draws. First KDE's config writer is missing from the app's PATH; then plasmashell refuses every
# desktop script, as it does under an administrator's policy in kdeglobals. A movie that cannot
# play, on either side, changes nothing either.
source "$(dirname "$0")/plasma_lib.sh"
export QT_QUICK_BACKEND=software

start_bare_x 1280x800
start_session_bus
make_pair_pictures
convert -size 1600x1000 xc:'rgb(40,160,60)' "$WORK/third.png"
convert -size 1600x1000 xc:'rgb(220,200,40)' "$WORK/fourth.png"

start_plasma
PLASMASHELL_PID=${X_PIDS[-1]}
# Plasma's own wallpaper, drawn once it has loaded: two looks a second apart agree.
desktop_colour() { import -window root "$WORK/root.png" 2>/dev/null && pixel_at "$WORK/root.png" 1100 600; }
settled() { local a; a=$(desktop_colour) && sleep 1 && [ "$(desktop_colour)" = "$a" ]; }
wait_for 30 settled || fail "Plasma's desktop does not settle"
cp "$WORK/root.png" "$WORK/before.png"
# What the first desktop containment shows, as plasmashell answers it: an answer also means
# plasmashell has taken every change sent to it before.
containment() {
    shell_script 'var d = desktops()[0]; d.currentConfigGroup = ["Wallpaper", d.wallpaperPlugin, "General"];
print(d.wallpaperPlugin + " " + d.readConfig("Image", "") + d.readConfig("Movie", ""))'
}
before_containment=$(containment)
keep "$WORK/before.png" bad-input-before
# Whether the desktop above the panel (whose clock moves) looks as it did before.
desktop_unchanged() {
    import -window root "$WORK/now.png" 2>/dev/null &&
        [ "$(compare -metric AE "$WORK/before.png" "$WORK/now.png" -crop 1280x740+0+0 null: 2>&1)" = 0 ]
}

# KDE's config writer missing: the app finds KDE's tools on its PATH, which has the reader only.
mkdir -p "$WORK/bin"
ln -s "$(command -v kreadconfig5)" "$WORK/bin/kreadconfig5"
PATH="$WORK/bin" "$APP" --launched-at-login >"$WORK/app.log" 2>&1 &
APP_PID=$!
wait_for 20 plindo status || fail "the app did not come up"
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png" 2>&1) &&
    fail "an apply without kwriteconfig5 succeeded: $out"
grep -q "kwriteconfig5 is missing" <<<"$out" || fail "the apply's error does not name the missing tool: $out"
grep -q "^Plindo: .*kwriteconfig5 is missing" "$WORK/app.log" ||
    fail "the app did not say at start that the tool is missing: $(cat "$WORK/app.log")"
[ ! -e "$XDG_CONFIG_HOME/kscreenlockerrc" ] || fail "a failed apply wrote the locker's settings: $(locker Image)"
[ "$(containment)" = "$before_containment" ] || fail "a failed apply changed the desktop: $(containment)"
wait_for 10 desktop_unchanged || fail "a failed apply changed the desktop"
keep "$WORK/now.png" bad-input-no-writer
[ "$(status_of desktop)" = null ] || fail "a failed apply armed a pair: $(plindo status)"
quit_desktop_app

# With the tools, the pair applies.
start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
[ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "the locker shows $(locker Image)"
wait_for 20 root_pixel_is 1100 600 "200,40,40" || fail "Plasma does not draw the desktop picture"

# A movie that cannot play, on either side, is turned down by the apply's own check of the files
# before anything changes.
echo "not a movie" >"$WORK/broken.mp4"
shown=$(containment)
for pair in "--desktop $WORK/broken.mp4 --lock $WORK/fourth.png" "--desktop $WORK/third.png --lock $WORK/broken.mp4"; do
    # shellcheck disable=SC2086 # the pair is two options with their files
    out=$(plindo apply $pair 2>&1) && fail "an apply with a broken movie succeeded: $out"
    grep -q "broken.mp4.*isn't a movie Plindo can play" <<<"$out" || fail "the apply's error does not say why: $out"
    [ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "a failed apply changed the locker: $(locker Image)"
    [ "$(containment)" = "$shown" ] || fail "a failed apply left the desktop changed: $(containment), was $shown"
    # The drawing may trail the containment's settings by a transition.
    wait_for 10 root_pixel_is 1100 600 "200,40,40" ||
        fail "a failed apply left the desktop changed: $(pixel_at "$WORK/root.png" 1100 600)"
    [ "$(status_of desktop)" = "$WORK/desk.png" ] || fail "a failed apply changed the pair: $(plindo status)"
done

# plasmashell started again under a policy that forbids desktop scripts refuses Plindo's.
kill "$PLASMASHELL_PID"
wait "$PLASMASHELL_PID" 2>/dev/null || true
shell_up() { qdbus org.kde.plasmashell /PlasmaShell >/dev/null 2>&1; }
shell_gone() { ! shell_up; }
wait_for 20 shell_gone || fail "plasmashell did not end"
kwriteconfig5 --file kdeglobals --group "KDE Action Restrictions" --key plasma-desktop/scripting_console false
run_bg plasmashell plasmashell
wait_for 60 shell_up || fail "plasmashell did not come back"
wait_for 30 root_pixel_is 1100 600 "200,40,40" || fail "plasmashell did not come back with the desktop picture"
out=$(plindo apply --desktop "$WORK/third.png" --lock "$WORK/fourth.png" 2>&1) &&
    fail "an apply that plasmashell refused succeeded: $out"
grep -q "Plasma's desktop refused Plindo's change: Administrative policies prevent script execution" <<<"$out" ||
    fail "the apply's error does not say why: $out"
[ "$(locker Image)" = "org.kde.image file://$WORK/lock.png" ] || fail "a refused apply changed the locker: $(locker Image)"
# The refusal was plasmashell's answer to the app's script, given before the app answered: nothing
# of it is left for plasmashell to draw.
root_pixel_is 1100 600 "200,40,40" || fail "a refused apply changed the desktop: $(pixel_at "$WORK/root.png" 1100 600)"
keep "$WORK/root.png" bad-input-refused
[ "$(status_of desktop)" = "$WORK/desk.png" ] || fail "a refused apply changed the pair: $(plindo status)"
[ "$(status_of lock)" = "$WORK/lock.png" ] || fail "a refused apply changed the pair: $(plindo status)"
echo "PASS"
