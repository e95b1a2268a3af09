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
