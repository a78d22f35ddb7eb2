#!/usr/bin/env bash
# What idle connections cost talveros-sim: opens CONNECTIONS (default 1100) connections on
# 127.0.0.1 that never send their greeting, with the emulator limited to 1024 file descriptors and
# its greeting limit out of the way (so the connection cap alone bounds what it holds),
# then prints its threads, its resident memory (also as a ratio against the same emulator with no
# connection, measured first) and the processor time it takes over 3 s of doing nothing (targets:
# at most 65 threads, a few MB, no processor time: no spinning at the descriptor limit).
# Usage: bench/sim_connections.sh [BIN_DIR (build/release/bin)] [CONNECTIONS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/release/bin}
connections=${2:-1100}

work=$(mktemp -d)
sim_pid=
cleanup() {
    [[ -n $sim_pid ]] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" || true
    rm -rf "$work"
}
trap cleanup EXIT

field() { awk -v name="$1:" '$1 == name { print $2 }' "/proc/$sim_pid/status"; }
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$sim_pid/stat"; }

ulimit -n $((connections + 64))
mkfifo "$work/out"
(ulimit -n 1024 && exec "$bin/talveros-sim" --listen 127.0.0.1 --port 0 --greeting-timeout 3600000) >"$work/out" 2>"$work/sim.log" &
sim_pid=$!
exec 3<"$work/out"
read -r -t 30 line <&3
port=${line##*:}
idle_rss=$(field VmRSS)

opened=0
started=$SECONDS
for ((i = 0; i < connections; i++)); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" || break
    opened=$((opened + 1))
done
sleep 1
before=$(cpu_ticks)
sleep 3
after=$(cpu_ticks)
rss=$(field VmRSS)
ticks=$(getconf CLK_TCK)
echo "connections opened:  $opened in $((SECONDS - started)) s"
echo "emulator threads:    $(field Threads)"
echo "processor time:      $(awk -v t=$((after - before)) -v hz="$ticks" 'BEGIN { printf "%.2f", t / hz }') s over 3 s idle"
echo "resident memory:     $rss kB ($(awk -v a="$rss" -v b="$idle_rss" 'BEGIN { printf "%.1f", a / b }') x the idle emulator's $idle_rss kB)"
