#!/usr/bin/env bash
# Builds the web game (the "web" preset; its libraries come from the cache that
# tools/build-wasm-deps.sh fills) and serves it on http://127.0.0.1:8080/ (the address is
# printed). --lan serves it on every address of this machine, so that a phone on the same
# network can open it; --port N picks another port.
set -euo pipefail
cd "$(dirname "$0")/.."
host=127.0.0.1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --lan) host=0.0.0.0 ;;
    --port) port="$2"; shift ;;
    *) echo "usage: tools/serve-web.sh [--lan] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
tools/install-deps.sh test
cmake --preset web >/dev/null
cmake --build --preset web
exec node tools/web-serve/serve.js --dir build/web/site --host "$host" --port "$port"
