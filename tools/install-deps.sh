#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, but only those
# that are missing, so that a second run costs nothing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev xvfb
  libfontconfig-dev   # the font configuration read ahead while the program starts
  qt6-translations-l10n   # Qt's own buttons and dialogs in the program's language
  libxcb-randr0-dev libxcb-xfixes0-dev libxcb-xtest0-dev libsane-dev
  libqt6sql6-sqlite libqt6sql6-mysql
  libmariadb-dev   # many rows inserted through the server's own client library
  libtiff-dev
  libpoppler-qt6-dev qt6-image-formats-plugins   # PDF pages and every page of a scan in the viewer
  # Arial, which the windows' texts are set in, as its metric twin; without
  # it fontconfig gives a Type 1 face that is slower to load at every start.
  fonts-liberation
  xdg-utils cups-client   # at run time: the desktop's programs for documents and mail, and lp
  dbus-daemon dbus-session-bus-common at-spi2-core   # the window link's tests read controls over the accessibility bus
  mariadb-server mariadb-client
  # The office suite that hosts the add-in, and its SDK for the extension.
  # The suite with its windows, as a person meets it: the add-in's test
  # answers its message boxes there. A machine that has the suite without
  # windows keeps it (that test is then left out): the first name of an
  # "a|b" entry is installed only when neither is there.
  libreoffice-dev
  'libreoffice-writer|libreoffice-writer-nogui'
  'libreoffice-calc|libreoffice-calc-nogui'
  'libreoffice-impress|libreoffice-impress-nogui'
  thunderbird   # the mail program that hosts the add-in's mail side
)
installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}
missing=()
for entry in "${packages[@]}"; do
  IFS='|' read -r -a choices <<< "$entry"
  found=no
  for p in "${choices[@]}"; do
    if installed "$p"; then found=yes; break; fi
  done
  [ "$found" = yes ] || missing+=("${choices[0]}")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}; run as root or install them first." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
