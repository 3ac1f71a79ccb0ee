#!/bin/sh
# Runs a test program against a throw-away keyring: a private session bus, an unlocked
# gnome-keyring with only its secrets component, and a private HOME that is removed afterwards.
# The keyring daemon ends with the bus. Exits 77 (test skipped) when the tools are missing.
set -u
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v gnome-keyring-daemon >/dev/null 2>&1 || exit 77

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM
export HOME="$tmp/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export QUELVARA_TEST_KEYRING=1

dbus-run-session -- sh -c '
    printf "pass" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null || exit 77
    exec "$@"
' sh "$@"
