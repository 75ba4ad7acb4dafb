#!/usr/bin/env bash
# Installs what building and testing Tessaly needs on Debian 12, skipping what is there.
# rsvg-convert (librsvg2-bin) draws the PNG icons from their SVG at build time;
# desktop-file-validate, appstreamcli and update-mime-database check the installed desktop files;
# the sqlite3 shell checks that another SQLite tool reads and writes Tessaly's files.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config ccache gettext
          qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libsodium-dev
          libgl-dev fonts-dejavu-core
          librsvg2-bin desktop-file-utils appstream shared-mime-info sqlite3)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
command -v npm >/dev/null 2>&1 || missing+=(npm)

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
