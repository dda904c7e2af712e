#!/usr/bin/env bash
# Plindo as a Linux desktop installs it: the install tree holds the binary, a valid desktop entry,
# the icon in the hicolor theme and the manual page; the installed binary runs on its own (its QML
# is compiled in), shows its window and answers its command line; the Plasma wallpaper package is
# installed where Plasma finds it. The Debian package carries the same files, declares its
# dependencies and passes lintian.
source "$(dirname "$0")/lib.sh"

PREFIX="$WORK/prefix"
cmake --install "$PLINDO_BINARY_DIR" --prefix "$PREFIX" >"$WORK/install.log" || fail "install failed: $(cat "$WORK/install.log")"
installed=(bin/plindo share/applications/plindo.desktop
           share/icons/hicolor/scalable/apps/plindo.svg share/man/man1/plindo.1.gz
           share/doc/plindo/copyright share/doc/plindo/changelog.gz
           share/plasma/wallpapers/com.plindo.video/metadata.json
           share/plasma/wallpapers/com.plindo.video/contents/config/main.xml
           share/plasma/wallpapers/com.plindo.video/contents/ui/main.qml
           share/plasma/wallpapers/com.plindo.video/contents/ui/MoviePlayer.qml)
for file in "${installed[@]}"; do
    [ -f "$PREFIX/$file" ] || fail "the install tree lacks $file"
done
desktop-file-validate "$PREFIX/share/applications/plindo.desktop" || fail "the desktop entry is not valid"
convert -background none "$PREFIX/share/icons/hicolor/scalable/apps/plindo.svg" -resize 48x48 "$WORK/icon.png" ||
    fail "the icon does not render"
zcat "$PREFIX/share/man/man1/plindo.1.gz" | grep -q '^\.TH PLINDO 1' || fail "the manual page is not one"
# The Plasma wallpaper package: Plasma finds it by the id in its metadata, and this build is for
# Plasma 5, whose root reads the configuration from the `wallpaper` object.
plasma_package="$PREFIX/share/plasma/wallpapers/com.plindo.video"
jq -e '.KPlugin.Id == "com.plindo.video" and (.KPlugin.ServiceTypes | index("Plasma/Wallpaper"))' \
    "$plasma_package/metadata.json" >/dev/null || fail "the wallpaper package's metadata is not Plasma's"
grep -q 'wallpaper\.configuration\.Movie' "$plasma_package/contents/ui/main.qml" ||
    fail "the wallpaper package's root is not the Plasma 5 one"
# A staged install (DESTDIR, as distribution packaging does) carries the same package.
DESTDIR="$WORK/staged" cmake --install "$PLINDO_BINARY_DIR" --prefix /usr >"$WORK/install.log" ||
    fail "the staged install failed: $(cat "$WORK/install.log")"
diff -r "$plasma_package" "$WORK/staged/usr/share/plasma/wallpapers/com.plindo.video" ||
    fail "the staged install's wallpaper package differs"

APP="$PREFIX/bin/plindo"
version=$("$APP" --version) || fail "--version failed"
[[ "$version" =~ ^plindo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version said: $version"

host init
start_x
(cd / && start_app)
grep -q 'could not load the main window' "$WORK/app.log" && fail "the installed binary could not load its window"
visible_window_named '^Plindo$' >/dev/null || fail "the installed binary shows no window"
"$APP" status | jq -e '.paused == false' >/dev/null || fail "the installed binary does not answer status"
"$APP" quit || fail "the installed binary did not quit"
app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
wait_for 10 app_gone || fail "the installed binary is still running after quit"
APP_PID=""

# The package, built from the same tree.
cpack --config "$PLINDO_BINARY_DIR/CPackConfig.cmake" -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1 ||
    fail "the package was not built: $(tail -5 "$WORK/cpack.log")"
deb=$(ls "$WORK"/package/plindo_*_*.deb) || fail "no package in $(ls "$WORK/package")"
contents=$(dpkg-deb --contents "$deb")
for file in "${installed[@]}"; do
    grep -q " \./usr/$file\$" <<<"$contents" || fail "the package lacks /usr/$file"
done
depends=$(dpkg-deb --field "$deb" Depends)
for dependency in libqt6quick6 libqt6widgets6 libvips42 qml6-module-qtquick-controls qml6-module-qtquick-dialogs; do
    grep -q "$dependency" <<<"$depends" || fail "the package does not depend on $dependency: $depends"
done
grep -q 'qml-module-qtmultimedia' <<<"$(dpkg-deb --field "$deb" Recommends)" ||
    fail "the package does not recommend the wallpaper package's player"
lintian --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1 || fail "lintian: $(cat "$WORK/lintian.log")"
echo "installed app: ok"
