#!/usr/bin/env bash
# Builds the browser version of the game and serves it on this machine only, for a player to
# open in a browser: ./tools/serve-web.sh [PORT] (8000 by default), then the address it prints.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${1:-8000}"
source "$root/tools/packages.sh"
install_missing "${WEB_PACKAGES[@]}"
"$root/tools/build-web.sh" "$root/build-web"
echo "Morbleck in the browser: http://127.0.0.1:$port/morbleck.html (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web"
