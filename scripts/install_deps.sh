#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, when missing.
set -euo pipefail
packages=(
  cmake g++ ninja-build ccache pkg-config python3
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev libqt6sql6-sqlite libsqlite3-dev zlib1g-dev
  libqt6sql6-psql libpq-dev postgresql-15 postgresql-client-15
  qt6-translations-l10n libbenchmark-dev
  libbotan-2-dev libzint-dev libxlsxwriter-dev libgtest-dev
  fonts-noto-cjk fonts-arphic-uming poppler-utils
  libcups2-dev zbar-tools
  cups-daemon cups-client  # print tests run a CUPS scheduler of their own, with a device that fails
  iproute2 nftables  # the lost-network test drops a test server's packets in a network namespace
  xvfb openbox x11-utils  # the screen walk runs on an X server under a window manager
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
