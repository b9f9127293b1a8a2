#!/usr/bin/env bash
# Installs, from Debian's packages, what building, running and testing
# Tintora need: apt-get when root, sudo when it is available, else it prints
# the one line to run and stops. With --web, also what the browser build and
# its tests need: Emscripten, Node.js with npm, Chromium, the Debian sources
# of the libraries it compiles, and the test driver from npm.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
web=false
[ "${1:-}" = "--web" ] && web=true

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libjpeg62-turbo-dev libpng-dev libgif-dev libimagequant-dev python3-pil
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libx11-dev libxtst6 libjpeg-turbo-progs xclip openbox xdotool
  clang libclang-rt-14-dev
)
if $web; then
  packages+=(emscripten node-acorn chromium dpkg-dev)
  # Node.js may come from elsewhere than Debian, with npm inside it.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
web_extras() {
  $web || return 0
  "$root/scripts/web-sources"
  if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
    (cd "$root/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  web_extras
  exit 0
fi

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
elif command -v sudo >/dev/null 2>&1; then
  sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "setup: cannot install packages without root or sudo; run this, then try again:" >&2
  echo "  apt-get install -y ${missing[*]}" >&2
  exit 1
fi
web_extras
