#!/usr/bin/env bash
# Builds the browser version of the game and serves it on this machine only, for a player to
# open in a browser: ./tools/serve-web.sh [PORT] (8000 by default), then the address it prints.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
port="${1:-8000}"
source "$root/tools/packages.sh"
install_missing "${WEB_PACKAGES[@]}"

# Before the build, so that a port in use is known at once.
if ! python3 -c 'import socket, sys; socket.socket().bind(("127.0.0.1", int(sys.argv[1])))' \
    "$port" 2>/dev/null; then
  echo "Port $port on 127.0.0.1 is in use or not allowed; give another: $0 PORT" >&2
  exit 1
fi

"$root/tools/build-web.sh" "$root/build-web"

# Only the page's own files, with the game as the folder's index (index.html, written by the
# build), so that / is the game and nothing else of the build folder is on offer.
site="$root/build-web/site"
rm -rf "$site"
mkdir -p "$site"
for file in index.html morbleck.html morbleck.js morbleck.wasm morbleck.data \
    manifest.webmanifest service-worker.js icons; do
  ln -s "../$file" "$site/$file"
done

echo "Morbleck in the browser: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
