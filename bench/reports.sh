#!/bin/sh
# What a fan that sends 50 list reports per second costs the host (target: under 5% of one core).
# Starts talveros-sim on 127.0.0.1 with 100 videos and a report every 20 ms, follows it with
# `talveros-cli watch` for a while, and reads the watcher's CPU time from /proc.
#   bench/reports.sh [BIN_DIR] [SECONDS]      (default: build/release/bin, 10 s)
set -eu
bin=${1:-build/release/bin}
seconds=${2:-10}
work=$(mktemp -d)
sim_pid=
watch_pid=
cleanup() {
    [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

mkdir "$work/card"
i=0
while [ $i -lt 100 ]; do
    : >"$work/card/clip $i.BIN" # short names: the whole report stays within one host-sized frame
    i=$((i + 1))
done

"$bin/talveros-sim" --listen 127.0.0.1 --port 0 --card "$work/card" --report-interval 20 \
    >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
tries=0
until grep -q '^listening on ' "$work/sim.out"; do
    tries=$((tries + 1))
    [ $tries -lt 300 ] || { echo "talveros-sim did not start" >&2; exit 1; }
    sleep 0.1
done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/sim.out")

"$bin/talveros-cli" --host 127.0.0.1 --port "$port" watch >"$work/watch.out" 2>"$work/watch.err" &
watch_pid=$!
sleep 1 # connected and the first list printed: measure the steady state only

ticks() { awk '{ print $14 + $15 }' "/proc/$watch_pid/stat"; } # utime + stime in clock ticks
hz=$(getconf CLK_TCK)
start_ticks=$(ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(ticks)
end_ns=$(date +%s%N)

kill -0 "$sim_pid" 2>/dev/null || { echo "talveros-sim ended early:" >&2; cat "$work/sim.err" >&2; exit 1; }
grep -q 'clip 99' "$work/watch.out" || { echo "the watcher never showed the list" >&2; exit 1; }
kill -INT "$watch_pid"
wait "$watch_pid" || true
watch_pid=

awk -v t0="$start_ticks" -v t1="$end_ticks" -v n0="$start_ns" -v n1="$end_ns" -v hz="$hz" 'BEGIN {
    cpu = (t1 - t0) / hz; wall = (n1 - n0) / 1e9;
    printf "talveros-cli watch, 100 videos, a report every 20 ms: %.3f s CPU in %.1f s = %.2f%% of one core\n",
           cpu, wall, 100 * cpu / wall
}'
