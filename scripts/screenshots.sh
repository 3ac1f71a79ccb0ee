#!/usr/bin/env bash
# Photographs the program as a user sees it: the stand-in service and the real program under a
# private X server, driven with xdotool (keys and clicks), each page saved as the whole screen
# captured from the X server (never a widget's own grab, which hides what its parents paint).
#
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
#
# Pages: the sign-in, the registration with its messages, the home at 1440 and at 800 wide, a
# section page chosen low in the sidebar, the notices and the profile; then each scene of
# scripts/shots/*.sh (sourced in name order after sign-in, from the home page, each photographing
# its own screens with the helpers below); then, in <output>/ventanas, the windows of every test
# program that has a `screenshots` function (dialogs and widgets in a small test window, fed with the
# stand-in's data). The clicks aim at places of the 1440 x 900 layout; look at every picture after a
# change of layout.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${BUILD_DIR:-build}
OUT=$(realpath -m "${1:-$BUILD/screenshots}")

for tool in Xvfb xdotool import dbus-run-session gnome-keyring-daemon; do
  command -v "$tool" >/dev/null || { echo "Falta $tool: corré scripts/install-deps.sh" >&2; exit 1; }
done

if [ -z "${QUELVARA_SHOTS_INSIDE:-}" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-Debug} >/dev/null
  cmake --build "$BUILD" >/dev/null
  # A throw-away home and keyring, inside a private session bus.
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run"
  export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
  export QUELVARA_SHOTS_INSIDE=1 BUILD
  exec dbus-run-session -- "$0" "$OUT"
fi

printf 'screenshots' | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null
mkdir -p "$OUT"
rm -f "$OUT"/*.png

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

# The X server: the first free display from :91 on.
disp=91
while [ -e "/tmp/.X11-unix/X$disp" ] || [ -e "/tmp/.X$disp-lock" ]; do disp=$((disp + 1)); done
Xvfb ":$disp" -screen 0 1440x900x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$disp"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# The stand-in on a free loopback port.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$BUILD/bin/standin" --port "$port" --realtime-port 0 >/dev/null 2>&1 &
pids+=($!)
export QUELVARA_SERVICE_URL="http://127.0.0.1:$port"
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

"$BUILD/bin/quelvara" >"$OUT/quelvara.log" 2>&1 &
app=$!
pids+=($app)
win=$(xdotool search --sync --onlyvisible --name "Gestión Quelvara" | head -1)
[ -n "$win" ] || { echo "La ventana no apareció" >&2; exit 1; }

# Whole-screen capture of what the X server shows.
shot() { sleep "${2:-1.5}"; import -window root "$OUT/$1.png"; echo "$OUT/$1.png"; }
size() { xdotool windowmove "$win" 0 0 windowsize "$win" "$1" "$2"; }
click() { xdotool mousemove "$1" "$2" click 1; }
type_text() { xdotool type --delay 20 "$1"; }
key() { xdotool key "$@"; }

# Opens a section from the sidebar of the administrator's frame, by its place in the list.
seccion() {
  local orden=(residentes medicacion turno habitaciones personal menus nueva_venta articulos clientes
               ventas caja perfil empleados proveedores compras reportes)
  local finales=(presupuestos remitos notas_credito)
  xdotool mousemove 118 500
  if [ "$1" = inicio ]; then
    for _ in $(seq 10); do xdotool click 4; done
    click 118 106
  fi
  for i in "${!orden[@]}"; do
    if [ "${orden[$i]}" = "$1" ]; then
      for _ in $(seq 10); do xdotool click 4; done
      click 118 $((167 + 46 * i))
    fi
  done
  for i in "${!finales[@]}"; do
    if [ "${finales[$i]}" = "$1" ]; then
      for _ in $(seq 10); do xdotool click 5; done
      click 118 $((780 + 46 * i))
    fi
  done
  xdotool mousemove 1400 880
  sleep 1.5
}

size 1440 900
xdotool mousemove 700 880
shot 01-ingreso 3

# Registration: opened from the sign-in, sent empty (its form scrolled to the end) so that it shows
# its messages.
click 1120 648
sleep 1.5
xdotool mousemove 1120 500
for _ in $(seq 15); do xdotool click 5; done
sleep 0.5
click 1114 852
shot 02-registro-mensajes 1
click 28 28
sleep 1.5

# Sign-in with the demo account.
click 1120 302
type_text "demo@quelvara.com.ar"
click 1100 379
type_text "demo1234"
xdotool key Return
xdotool mousemove 1400 880
shot 03-inicio-1440 5

size 800 900
shot 04-inicio-800 2
size 1440 900
sleep 1.5

# A section chosen low in the sidebar: the list scrolled to its end, then its last entry.
xdotool mousemove 118 600
for _ in $(seq 10); do xdotool click 5; done
click 118 872
xdotool mousemove 1400 880
shot 05-seccion 2

# The notices, from the bell of the top bar.
click 1166 36
xdotool mousemove 1400 880
shot 06-notificaciones 2

# The profile, from the sidebar of the notices page.
seccion perfil
xdotool mousemove 1400 880
shot 07-perfil 2.5

# The scenes of each area.
for scene in scripts/shots/*.sh; do
  [ -e "$scene" ] || continue
  size 1440 900
  seccion inicio
  # shellcheck source=/dev/null
  source "$scene"
done
kill "$app" 2>/dev/null || true

# Dialogs and widgets in test windows, on the same X server.
# A test program holds one test class or several (`programa --clases`); each is run on its own.
for test in "$BUILD"/bin/tst_* "$BUILD"/bin/pruebas_*; do
  [ -x "$test" ] || continue
  for clase in $("$test" --clases 2>/dev/null | cut -d' ' -f1); do
    "$test" "$clase" -functions 2>/dev/null | grep -qx 'screenshots()' || continue
    QT_QPA_PLATFORM=xcb QUELVARA_SHOTS="$OUT/ventanas" "$test" "$clase" screenshots >/dev/null 2>&1 \
      || echo "$clase: sus fotos fallaron" >&2
  done
done
ls "$OUT"/ventanas/*.png 2>/dev/null || true
