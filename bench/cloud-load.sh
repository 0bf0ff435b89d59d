#!/usr/bin/env bash
# The cloud service under load: for 1,000, 10,000 and 100,000 accounts, one and then two
# velmora-cloud-server processes on one PostgreSQL (a cluster of its own with the default,
# durable settings), bench_cloud_load with 64 kept-alive connections in a player's mix and in
# writes only, then pgbench on the same database with the same 64 connections: its TPC-B-like
# transactions and a script of the service's own update statements. Prints the tables and the
# servers' memory. Needs a build with -DVELMORA_BENCH=ON.
#
#   bash bench/cloud-load.sh [BUILD_DIR] [SECONDS] [ACCOUNTS...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
secs=${2:-15}
shift $(( $# > 2 ? 2 : $# ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000 100000)
connections=64
work=$(mktemp -d /tmp/velmora-cloud-load.XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  bash "$root/tools/pg-cluster.sh" destroy "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

admin=$(bash "$root/tools/pg-cluster.sh" start "$work/pg")

# Starts a server on the database with a pool of $2; sets $started_pid and $started_url.
start_server() {
  local log=$work/server-$RANDOM.log
  "$build/velmora-cloud-server" --pg "$1" --listen 127.0.0.1:0 --pool "$2" --io-threads 4 \
    --login-rate-ip 0 --login-rate-device 0 >"$log.out" 2>"$log" &
  started_pid=$!
  pids+=("$started_pid")
  for _ in $(seq 1 400); do
    if grep -q serving "$log.out" 2>/dev/null; then break; fi
    sleep 0.05
  done
  started_url=$(grep -o 'http://[0-9.:]*' "$log.out")
}

memory() {  # peak and current resident memory of the processes, in MiB
  local peak=0 now=0
  for p in "$@"; do
    peak=$((peak + $(awk '/VmHWM/ {print $2}' "/proc/$p/status")))
    now=$((now + $(awk '/VmRSS/ {print $2}' "/proc/$p/status")))
  done
  echo "server memory: peak $((peak / 1024)) MiB, now $((now / 1024)) MiB (all processes)"
}

# Both mixes against the servers (comma-separated URLs) for $n accounts.
run_mixes() {
  for mix in player writes; do
    echo "--- mix: $mix"
    "$build/bench/bench_cloud_load" --servers "$1" --accounts "$n" --connections $connections \
      --seconds "$secs" --mix $mix
  done
}

stop_servers() {
  for p in "$@"; do kill -TERM "$p"; wait "$p" 2>/dev/null || true; done
  pids=()
}

for n in "${sizes[@]}"; do
  db=bench_$n
  psql "$admin" -X -q -c "CREATE DATABASE $db"
  url=${admin%/*}/$db
  start_server "$url" $connections
  a=$started_pid
  psql "$url" -X -q <<SQL
INSERT INTO accounts (id, device_id, device_model, display_name)
  SELECT upper(lpad(to_hex(g), 16, '0')), 'bench-' || g, 'Bench', 'Player ' || g FROM generate_series(1, $n) g;
INSERT INTO user_data (account_id, key, value)
  SELECT a.id, k, '0' FROM accounts a, unnest(ARRAY['adsItem1', 'adsItem2', 'adsItem3', 'C_sv_00_rc']) k;
INSERT INTO scores (board, account_id, score) SELECT 'Score', id, (random() * 100000)::bigint FROM accounts;
INSERT INTO score_buckets (board, bucket, players)
  SELECT board, CAST(floor(score / 1000.0) AS bigint), count(*) FROM scores GROUP BY 1, 2;
INSERT INTO title_data (key, value) VALUES ('reviewWinCount', '5'), ('reviewStageIndex', '1'),
  ('interstitialAdsInterval', '300');
VACUUM ANALYZE;
SQL
  echo "=== $n accounts, one server (pool $connections), $connections connections, ${secs}s each"
  run_mixes "$started_url"
  memory "$a"
  stop_servers "$a"

  start_server "$url" $((connections / 2))
  a=$started_pid
  first=$started_url
  start_server "$url" $((connections / 2))
  b=$started_pid
  echo "=== $n accounts, two servers (pool $((connections / 2)) each), $connections connections, ${secs}s each"
  run_mixes "$first,$started_url"
  memory "$a" "$b"
  stop_servers "$a" "$b"

  echo "=== pgbench on the same database, $connections connections, ${secs}s each"
  pgbench -i -q -s 10 "$url" >/dev/null 2>&1
  echo "--- TPC-B-like (pgbench's default script)"
  pgbench -n -M prepared -c $connections -j 16 -T "$secs" "$url" 2>/dev/null | grep -E "^(tps|latency)"
  cat > "$work/update.sql" <<'SQL'
\set a random(1, :naccounts)
BEGIN;
SELECT account_id FROM sessions WHERE ticket_hash = 'none' AND expires_at > now();
INSERT INTO user_data (account_id, key, value, updated_at) SELECT upper(lpad(to_hex(CAST(:a AS bigint)), 16, '0')), t.k, t.v, now() FROM unnest('{adsItem1,C_sv_00_rc}'::text[], ARRAY[CAST(:a AS text), '1']) AS t (k, v) ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at;
COMMIT;
SQL
  echo "--- the service's update statements"
  pgbench -n -M prepared -c $connections -j 16 -T "$secs" -D naccounts="$n" -f "$work/update.sql" "$url" 2>/dev/null |
    grep -E "^(tps|latency)"
done
