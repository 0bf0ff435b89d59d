#!/usr/bin/env bash
# A PostgreSQL cluster of its own, for the cloud service on one machine, its tests and its
# benchmark: made with initdb, run with pg_ctl on 127.0.0.1 only, never touching the system's
# clusters.
#
#   tools/pg-cluster.sh start DIR [PORT]   make (first time) and start the cluster kept in DIR;
#                                          prints its libpq URL, also written to DIR/url
#   tools/pg-cluster.sh stop DIR           stop it (DIR and its data stay)
#   tools/pg-cluster.sh restart DIR        restart it (sessions are cut; the port stays)
#   tools/pg-cluster.sh destroy DIR        stop it and remove DIR with its data
#
# Without PORT a free port is taken. The superuser is "velmora" with trust authentication on
# 127.0.0.1 (nothing else may connect: no other address is listened on and the socket lives in
# the data directory). Run as root, the server runs as the "postgres" user (initdb refuses root):
# the data then lives in a folder of /tmp owned by postgres, named in DIR/pgdata.
# PG_CLUSTER_FAST=1 turns off fsync (tests: a crash of the machine may lose the data; a crash or
# kill of the server loses nothing committed). PG_CLUSTER_CONF adds lines to postgresql.conf.
set -euo pipefail

usage() {
  sed -n '2,19p' "$0" >&2
  exit 2
}
[ $# -ge 2 ] || usage
command=$1
dir=$2
port=${3:-}

bindir=""
for d in /usr/lib/postgresql/*/bin; do [ -x "$d/initdb" ] && bindir=$d; done
if [ -z "$bindir" ]; then
  echo "pg-cluster: PostgreSQL's server programs are missing (bash tools/setup.sh installs postgresql)" >&2
  exit 1
fi

# Runs a PostgreSQL program as the user that owns the cluster.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

data_dir() {
  if [ -f "$dir/pgdata" ]; then cat "$dir/pgdata"; else echo "$dir/data"; fi
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

start() {
  mkdir -p "$dir"
  local data
  data=$(data_dir)
  if [ ! -f "$data/PG_VERSION" ]; then
    if [ "$(id -u)" -eq 0 ]; then
      data=$(mktemp -d /tmp/velmora-pg.XXXXXXXX)
      chown postgres: "$data"
      chmod 700 "$data"
      echo "$data" > "$dir/pgdata"
    else
      mkdir -p "$data"
    fi
    as_owner "$bindir/initdb" -D "$data" -U velmora --auth=trust --encoding=UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 ||
      { cat "$dir/initdb.log" >&2; exit 1; }
    {
      echo "listen_addresses = '127.0.0.1'"
      echo "unix_socket_directories = '$data'"
      echo "max_connections = 300"
      echo "logging_collector = off"
      if [ "${PG_CLUSTER_FAST:-0}" = 1 ]; then
        echo "fsync = off"
        echo "full_page_writes = off"
      fi
      if [ -n "${PG_CLUSTER_CONF:-}" ]; then printf '%s\n' "$PG_CLUSTER_CONF"; fi
    } | as_owner tee -a "$data/postgresql.conf" >/dev/null
  fi
  if as_owner "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    cat "$dir/url"
    return
  fi
  local tries=0
  while :; do
    local p=$port
    if [ -z "$p" ]; then
      p=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
      port_in_use "$p" && continue
    fi
    if as_owner "$bindir/pg_ctl" -D "$data" -l "$data/server.log" -w -t 60 -o "-p $p" start >/dev/null; then
      port=$p
      break
    fi
    tries=$((tries + 1))
    if [ -n "$port" ] || [ $tries -ge 5 ]; then
      tail -n 20 "$data/server.log" >&2 || true
      exit 1
    fi
  done
  echo "postgresql://velmora@127.0.0.1:$port/postgres" > "$dir/url"
  cat "$dir/url"
}

stop() {
  local data
  data=$(data_dir)
  [ -f "$data/PG_VERSION" ] || return 0
  if as_owner "$bindir/pg_ctl" -D "$data" status >/dev/null 2>&1; then
    as_owner "$bindir/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null
  fi
}

case "$command" in
  start) start ;;
  stop) stop ;;
  restart)
    data=$(data_dir)
    as_owner "$bindir/pg_ctl" -D "$data" -l "$data/server.log" -m fast -w -t 60 restart >/dev/null
    ;;
  destroy)
    stop
    [ -f "$dir/pgdata" ] && rm -rf "$(cat "$dir/pgdata")"
    rm -rf "$dir"
    ;;
  *) usage ;;
esac
