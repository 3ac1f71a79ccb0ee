#!/usr/bin/env bash
# Builds and starts the program. Without QUELVARA_SERVICE_URL it starts the stand-in service on
# loopback with the demo data and points the program at it, and stops it when the program ends.
# The program is built optimised, in a folder of its own (make test keeps its Debug build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD_DIR:-build-release}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Release} -DQUELVARA_BUILD_TESTS=OFF \
  -DQUELVARA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD" --target Runner App standin

# The keychain needs a session bus and a secret service. Without a desktop session, run inside a
# private bus with a throw-away keyring, unlocked for this run only (the session is not kept).
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ -z "${QUELVARA_IN_BUS:-}" ] \
  && command -v dbus-run-session >/dev/null && command -v gnome-keyring-daemon >/dev/null; then
  export QUELVARA_IN_BUS=1
  exec ./scripts/with-keyring.sh "$0" "$@"
fi

cleanup() { [ -n "${STANDIN_PID:-}" ] && kill "$STANDIN_PID" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${QUELVARA_SERVICE_URL:-}" ]; then
  PORT=${STANDIN_PORT:-8765}
  "$BUILD/bin/standin" --port "$PORT" &
  STANDIN_PID=$!
  export QUELVARA_SERVICE_URL="http://127.0.0.1:$PORT"
  echo "Servicio de demostración en $QUELVARA_SERVICE_URL (usuario: demo@quelvara.com.ar / demo1234)"
fi

# Not exec'd: this shell stays to stop the stand-in when the program ends.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  xvfb-run -a "$BUILD/bin/quelvara" "$@"
else
  "$BUILD/bin/quelvara" "$@"
fi
