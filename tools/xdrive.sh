# Shared by the screenshot scripts (sourced): waiting for a window and taking a screenshot
# on the X display in $DISPLAY. shot writes "$out/NAME.png".

# Waits for a visible window whose name holds $1; prints its id.
wait_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    echo "$(basename "$0"): no window named $1" >&2
    return 1
}

shot() {
    import -window root "$out/$1.png"
    echo "$out/$1.png"
}

# The start of a script that takes screenshots on the display in $DISPLAY, run as
# SCRIPT BUILD_DIR [OUT_DIR]: sets build, out (docs/screenshots unless given) and work (a
# folder of its own, removed at the end with the program whose id the script puts in program).
begin_shots() {
    build=$(cd "$1" && pwd)
    out=${2:-$root/docs/screenshots}
    mkdir -p "$out"
    out=$(cd "$out" && pwd)
    : "${DISPLAY:?run it on an X display}"
    work=$(mktemp -d)
    program=""
    trap end_shots EXIT
}

end_shots() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    rm -rf "$work"
}
