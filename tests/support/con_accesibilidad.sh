#!/bin/sh
# Runs a test program as a screen reader would meet it: a private session bus with the
# accessibility bus on it, an X server (Xvfb) and Qt's accessibility bridge always on, in a private
# HOME that is removed afterwards. Exits 77 (test skipped) when the tools are missing.
set -u
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v xvfb-run >/dev/null 2>&1 || exit 77
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || exit 77

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
export HOME="$tmp/home"
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

dbus-run-session -- xvfb-run -a sh -c '
    "$0" &
    bus=$!
    "$@"
    status=$?
    kill $bus 2>/dev/null
    exit $status
' "$launcher" "$@"
