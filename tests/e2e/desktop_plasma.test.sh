#!/usr/bin/env bash
# KDE Plasma: Plasma draws the desktop (kwin_x11 and plasmashell under Xvfb) and its locker has a
# wallpaper of its own. An apply while plasmashell is away fails clearly and changes nothing; with
# it, the lock picture goes into kscreenlockerrc and the desktop picture into every desktop
# containment, drawn by Plasma. A desktop picture set Plasma's own way (a desktop script, as its
# settings do) is adopted as the desktop choice after the settle period, the lock choice staying;
# a locker picture set with KDE's config tool is adopted as the lock choice, the desktop choice
# staying. Quit leaves Plasma drawing the desktop choice, and KDE's lock screen greeter shows it too.
source "$(dirname "$0")/plasma_lib.sh"
export QT_QUICK_BACKEND=software

start_bare_x 1280x800
start_session_bus

convert -size 1600x1000 xc:'rgb(200,40,40)' "$WORK/desk.png"
convert -size 1600x1000 xc:'rgb(40,60,200)' "$WORK/lock.png"
convert -size 1600x1000 xc:'rgb(40,160,60)' "$WORK/third.png"
convert -size 1600x1000 xc:'rgb(220,200,40)' "$WORK/fourth.png"

locker_image() {
    kreadconfig5 --file kscreenlockerrc --group Greeter --group Wallpaper --group org.kde.image \
        --group General --key Image
}
locker_plugin() { kreadconfig5 --file kscreenlockerrc --group Greeter --key WallpaperPlugin; }

# The app starts before plasmashell, as it may at login; its window stays clear of the point looked at.
start_desktop_app
out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png" 2>&1) &&
    fail "an apply without plasmashell succeeded: $out"
grep -q "plasmashell" <<<"$out" || fail "the apply's error does not say plasmashell is away: $out"
[ -z "$(locker_image)" ] || fail "a failed apply changed the locker: $(locker_image)"
[ "$(status_of desktop)" = null ] || fail "a failed apply armed a pair: $(plindo status)"

start_plasma
desktop_image() {
    shell_script 'var d = desktops()[0]; d.currentConfigGroup = ["Wallpaper", "org.kde.image", "General"];
print(d.wallpaperPlugin + " " + d.readConfig("Image"))'
}

out=$(plindo apply --desktop "$WORK/desk.png" --lock "$WORK/lock.png") || fail "apply failed: $out"
[ "$(locker_plugin)" = org.kde.image ] || fail "the locker's plugin is $(locker_plugin)"
[ "$(locker_image)" = "file://$WORK/lock.png" ] || fail "the locker shows $(locker_image)"
wait_for 20 root_pixel_is 1100 600 "200,40,40" ||
    fail "Plasma does not draw the desktop picture: $(desktop_image)"
cp "$WORK/root.png" "$WORK/applied.png"

# An outside set made within the settle period after an apply waits it out; then an adoption needs
# two looks two seconds apart.
shell_script "var all = desktops(); for (var i = 0; i < all.length; ++i) { var d = all[i];
d.wallpaperPlugin = 'org.kde.image'; d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];
d.writeConfig('Image', 'file://$WORK/third.png'); }"
adopted_desktop() { [ "$(status_of desktop)" = "$WORK/third.png" ]; }
wait_for 30 adopted_desktop || fail "the desktop picture set in Plasma was not adopted: $(plindo status)"
[ "$(status_of lock)" = "$WORK/lock.png" ] || fail "the lock choice changed: $(plindo status)"
[ "$(locker_image)" = "file://$WORK/lock.png" ] || fail "the locker changed: $(locker_image)"
wait_for 10 root_pixel_is 1100 600 "40,160,60" || fail "Plasma does not draw the adopted picture"

kwriteconfig5 --file kscreenlockerrc --group Greeter --group Wallpaper --group org.kde.image \
    --group General --key Image "file://$WORK/fourth.png"
adopted_lock() { [ "$(status_of lock)" = "$WORK/fourth.png" ]; }
wait_for 30 adopted_lock || fail "the locker picture set with KDE's tool was not adopted: $(plindo status)"
[ "$(status_of desktop)" = "$WORK/third.png" ] || fail "the desktop choice changed: $(plindo status)"
[ "$(locker_image)" = "file://$WORK/fourth.png" ] || fail "the locker does not keep it: $(locker_image)"
root_pixel_is 1100 600 "40,160,60" || fail "the desktop changed with the lock side"

quit_desktop_app
# The lock screen keeps a picture of its own on Plasma: quit leaves it the lock choice, and the
# desktop keeps the desktop choice.
[ "$(locker_image)" = "file://$WORK/fourth.png" ] ||
    fail "quit changed the locker's picture: $(locker_image)"
wait_for 10 root_pixel_is 1100 600 "40,160,60" || fail "Plasma does not draw the desktop choice after quit"
start_greeter
greeter_shows() { greeter_shot "$WORK/greeter.png" && [ "$(pixel_at "$WORK/greeter.png" 1000 600)" = "220,200,40" ]; }
wait_for 30 greeter_shows || fail "the lock screen greeter does not show the lock choice after quit"
keep "$WORK/greeter.png" plasma-greeter-after-quit
echo "PASS"
