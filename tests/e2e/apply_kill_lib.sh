# The kill test of an apply, shared by the stand-in host and the desktop host: the app is killed
# just before and just after each rename an apply makes (strace's fault injection) and at random
# moments of one; after a restart the saved pair is the old pair or the new one, never
# a mix. The caller starts the session, defines `defaults_file` (prints the path of the app's
# defaults file) and `plindo`, and sources lib.sh first.

command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 0; }

# Starts the app (its window hidden) and waits until it answers.
launch() {
    "$APP" --launched-at-login >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    wait_for 20 plindo status || fail "the app did not come up"
}

# "desktop|lock" as the running app reports its saved pair.
saved_pair() { plindo status | jq -r '(.desktop // "none") + "|" + (.lock // "none")'; }

# The app's main thread is traced.
traced() { [ "$(awk '/^TracerPid:/ {print $2}' /proc/"$APP_PID"/status 2>/dev/null)" != 0 ]; }

app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }

# Ends the app however it is (killed or running) and reaps it.
end_app() {
    kill -9 "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
}

RENAMES=rename,renameat,renameat2

# One apply of the new pair over the old one, with strace's arguments $@ attached to the app
# (none: no strace); then a restart that must find the old pair or the new one.
run_apply() {
    cp "$WORK/old-defaults.plist" "$DEFAULTS"
    launch
    local tracer=""
    if [ $# -gt 0 ]; then
        strace -qq -p "$APP_PID" "$@" 2>>"$WORK/strace.log" &
        tracer=$!
        wait_for 20 traced || fail "strace did not attach"
    fi
    timeout $((30 * SLACK)) "$APP" apply --desktop "$WORK/new-desk.png" --lock "$WORK/new-lock.png" \
        >>"$WORK/apply.log" 2>&1 || true
    [ -n "$tracer" ] && { kill "$tracer" 2>/dev/null || true; wait "$tracer" 2>/dev/null || true; }
    end_app
    launch
    local pair
    pair=$(saved_pair)
    end_app
    case "$pair" in
    "$OLD_PAIR") echo old ;;
    "$NEW_PAIR") echo new ;;
    *) fail "after a kill (${*:-no strace}) the saved pair is a mix: $pair" ;;
    esac
}

# $1: a function that prints the strace arguments of a dry run's log. Runs every kill.
kill_test() {
    convert -size 1600x1000 xc:'rgb(200,40,40)' "$WORK/old-desk.png"
    convert -size 1600x1000 xc:'rgb(40,60,200)' "$WORK/old-lock.png"
    convert -size 1600x1000 xc:'rgb(40,200,40)' "$WORK/new-desk.png"
    convert -size 1600x1000 xc:'rgb(200,200,40)' "$WORK/new-lock.png"
    OLD_PAIR="$WORK/old-desk.png|$WORK/old-lock.png"
    NEW_PAIR="$WORK/new-desk.png|$WORK/new-lock.png"

    launch
    out=$(plindo apply --desktop "$WORK/old-desk.png" --lock "$WORK/old-lock.png") ||
        fail "the first apply failed: $out"
    end_app
    DEFAULTS=$(defaults_file)
    [ -f "$DEFAULTS" ] || fail "no defaults file after an apply"
    cp "$DEFAULTS" "$WORK/old-defaults.plist"

    # A dry run counts the renames the main thread makes in one apply: the defaults are written
    # there. strace counts an injection's calls per thread, so the app's main thread alone is
    # traced for the kills; the pool's renames (the stand-in's host state) are reached by the
    # kills at random moments below.
    [ "$(run_apply -ff -e trace=$RENAMES -o "$WORK/renames")" = new ] || fail "an apply without a kill did not save the new pair"
    local main_log
    main_log=$(ls "$WORK"/renames.* | sort -t. -k2 -n | head -1)
    grep -qF "$DEFAULTS" "$main_log" || fail "the main thread did not save the defaults"
    local count kills=0 j when outcome
    count=$(grep -c '= 0$' "$main_log")
    for ((j = 1; j <= count; ++j)); do
        # The signal alone arrives as the call returns, so the file is replaced; with a failure
        # injected the call never happens: the kill just before the rename and just after it.
        for when in "error=EIO:signal=KILL:when=$j before" "signal=KILL:when=$j after"; do
            outcome=$(run_apply -e trace=$RENAMES -e inject=$RENAMES:${when% *})
            echo "killed ${when#* } rename $j of $count: $outcome pair"
            kills=$((kills + 1))
        done
    done
    # And at random moments of an apply.
    local i delay
    for i in 1 2 3 4; do
        delay=$(printf '0.%03d' $((RANDOM % 400)))
        cp "$WORK/old-defaults.plist" "$DEFAULTS"
        launch
        "$APP" apply --desktop "$WORK/new-desk.png" --lock "$WORK/new-lock.png" >>"$WORK/apply.log" 2>&1 &
        local client=$!
        sleep "$delay"
        end_app
        wait "$client" 2>/dev/null || true
        launch
        case "$(saved_pair)" in
        "$OLD_PAIR" | "$NEW_PAIR") echo "killed after ${delay}s: fine" ;;
        *) fail "after a kill at ${delay}s the saved pair is a mix: $(saved_pair)" ;;
        esac
        end_app
    done
    echo "$kills kills at renames, 4 at random moments"
}
