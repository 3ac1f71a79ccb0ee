#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need. Quiet and idempotent:
# packages already installed are not asked for again.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache make lld
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-multimedia-dev qt6-svg-dev qt6-pdf-dev
  qt6-l10n-tools qt6-translations-l10n qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0
  libqrencode-dev librlottie-dev libsqlite3-dev libhpdf-dev nlohmann-json3-dev libgl-dev
  libbenchmark-dev fonts-paratype fonts-dejavu-core sqlite3
  xvfb xauth x11-utils x11-apps imagemagick poppler-utils zbar-tools dbus-daemon gnome-keyring at-spi2-core
  xdotool
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Instalando: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
