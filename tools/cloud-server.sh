#!/usr/bin/env bash
# Runs the cloud service on this machine: a PostgreSQL cluster of its own (tools/pg-cluster.sh,
# kept in DIR, made on the first run), then velmora-cloud-server on it, which applies the schema
# migrations and seeds the game's default title data at start. Prints the --cloud-url to give
# the game. Ctrl-C (or SIGTERM) stops the
# server, which finishes the requests in flight, and then the cluster.
#
#   bash tools/cloud-server.sh [--dir DIR] [--listen HOST:PORT] [--build BUILD_DIR] [SERVER OPTIONS...]
#
# DIR defaults to $XDG_DATA_HOME/velmora/cloud-server (~/.local/share/...), HOST:PORT to
# 127.0.0.1:8080, BUILD_DIR to build/ (the server is built there when it is missing). Other
# options go to the server (velmora-cloud-server --help). The operators' tool works on the same
# database: build/velmora-cloud --pg "$(cat DIR/pg/url)" accounts
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${XDG_DATA_HOME:-$HOME/.local/share}/velmora/cloud-server
listen=127.0.0.1:8080
build=$root/build
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) dir=$2; shift 2 ;;
    --listen) listen=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    *) extra+=("$1"); shift ;;
  esac
done

server=$build/velmora-cloud-server
if [ ! -x "$server" ]; then
  echo "cloud-server: building velmora-cloud-server in $build"
  [ -f "$build/build.ninja" ] || [ -f "$build/Makefile" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target velmora-cloud-server velmora-cloud
fi

url=$(bash "$root/tools/pg-cluster.sh" start "$dir/pg")
echo "cloud-server: PostgreSQL at $url (data kept in $dir)"
stop_cluster() { bash "$root/tools/pg-cluster.sh" stop "$dir/pg" || true; }
trap stop_cluster EXIT

"$server" --pg "$url" --listen "$listen" --title-defaults "$root/assets/cloud/title_data.json" "${extra[@]}" &
pid=$!
trap 'kill -TERM $pid 2>/dev/null || true' INT TERM
host=${listen%:*}
port=${listen##*:}
for _ in $(seq 1 200); do
  if (exec 3<>"/dev/tcp/${host#[}/${port}") 2>/dev/null; then break; fi
  kill -0 $pid 2>/dev/null || break
  sleep 0.05
done
scheme=http
for a in "${extra[@]}"; do [ "$a" = --tls-cert ] && scheme=https; done
echo "cloud-server: give the game  --cloud-url $scheme://$listen"
wait $pid || true
wait $pid 2>/dev/null || true
