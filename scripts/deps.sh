#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when any is
# missing: with apt-get as root, otherwise it prints the exact command and
# stops. Sourced by the other scripts.
set -euo pipefail

XELT_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libgl-dev
  libcsv-dev libisal-dev libpng-dev libdeflate-dev libspng-dev pngcheck libharfbuzz-dev fonts-dejavu-core poppler-utils librsvg2-bin qt6-translations-l10n
  xvfb xauth
  qt6-tools-dev libqt6opengl6-dev
  qt6-base-private-dev at-spi2-core dbus-x11 python3-pyatspi xdotool
  # Qt Quick: the QML module, its menu (QtQuick.Controls), the example's
  # layouts, and qmllint for its type information.
  qt6-declarative-dev qt6-declarative-dev-tools qml6-module-qtquick qml6-module-qtqml
  qml6-module-qtqml-workerscript qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window
  # Qt Designer with the plugin under Xvfb, driven and photographed by hand.
  designer-qt6 imagemagick
  # The Debian packages, built and checked by the packaging tests.
  dpkg-dev debhelper lintian
)

xelt_missing_packages() {
  local missing=()
  for p in "${XELT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  echo "${missing[@]:-}"
}

xelt_install_deps() {
  local missing
  missing=$(xelt_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing
  else
    echo "These packages are missing. Install them with:"
    echo "  sudo apt-get install -y $missing"
    exit 1
  fi
}
