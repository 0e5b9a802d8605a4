#!/usr/bin/env bash
# Brings every build, test and run dependency onto a Debian 12 machine.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
  qt6-l10n-tools libqt6svg6 qt6-qpa-plugins libgl-dev libxkbcommon-dev
  qcoro-qt6-dev libgumbo-dev libsqlite3-dev sqlite3 zlib1g-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  wordnet-base dict-gcide fonts-material-design-icons-iconfont
  xvfb xauth x11-apps imagemagick fonts-dejavu-core
)


missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# npm may come bundled with a Node.js that was not installed from Debian's packages.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Poppins typeface comes from the npm registry; it is fetched once into a cache
# inside the project folder and copied into the asset folder by the build.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
fonts_dir="$here/third_party/fonts"
if [ ! -f "$fonts_dir/node_modules/@expo-google-fonts/poppins/package.json" ]; then
  echo "install-deps: fetching the Poppins typeface"
  mkdir -p "$fonts_dir"
  (cd "$fonts_dir" && npm install --no-audit --no-fund --silent --prefix . @expo-google-fonts/poppins@0.2.3 >/dev/null)
fi
echo "install-deps: all dependencies present"
