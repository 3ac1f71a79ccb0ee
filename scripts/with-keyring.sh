#!/bin/sh
# Runs a command inside a private session bus with a throw-away keyring: gnome-keyring's secret
# service, whose "login" collection is created and unlocked at start with a random password for
# this run only, so the first secret is stored without any prompt. The keyring lives in a temporary
# folder removed afterwards (only the daemon is pointed there; the command keeps its own data
# folders) and the daemon ends with the bus. Exits 77 when the tools are missing.
#
#   scripts/with-keyring.sh <command> [arguments...]
set -u
command -v dbus-run-session >/dev/null 2>&1 || exit 77
command -v gnome-keyring-daemon >/dev/null 2>&1 || exit 77

if [ -z "${QUELVARA_KEYRING_DIR:-}" ]; then
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT INT TERM
  export QUELVARA_KEYRING_DIR="$dir"
  dbus-run-session -- "$0" "$@"
  exit $?
fi

# Inside the private bus. An empty password would leave the daemon without a "login" collection
# (and the keychain without a default one to store into).
mkdir -p "$QUELVARA_KEYRING_DIR/data" "$QUELVARA_KEYRING_DIR/run"
chmod 700 "$QUELVARA_KEYRING_DIR/run"
password=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
printf '%s' "$password" \
  | XDG_DATA_HOME="$QUELVARA_KEYRING_DIR/data" XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$QUELVARA_KEYRING_DIR/run}" \
    gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null || exit 77
unset password QUELVARA_KEYRING_DIR
exec "$@"
