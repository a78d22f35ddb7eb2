#!/bin/sh
# What a fan that sends 50 list reports per second costs the host. Two emulators on 127.0.0.1 with
# the same 100 videos, one reporting every 20 ms, one every 60 s, each followed by
# `talveros-cli watch` over the same SECONDS; the watchers' CPU time comes from /proc (in
# nanoseconds where the system keeps scheduler statistics, else in clock ticks).
#   ratio = the busy watcher's CPU share / the budget of 5% of one core      target: at most 1
# The idle watcher, measured beside it, is the floor: what watching costs without reports.
# Side by side with them, long lists: a fake fan (report_fan) for each case, 50 reports a second,
# and one client of it, each client's CPU share of one core given beside its target:
#   talveros-cli watch, 4000 names that never change      under 2%
#   talveros window,    4000 names, a few changing        under 10%
#   talveros window,    100 names, a few changing         under 3%
# The window runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#   bench/reports.sh [BIN_DIR] [SECONDS]      (default: build/release/bin, 10 s)
set -eu
bin=${1:-build/release/bin}
seconds=${2:-10}
work=$(mktemp -d)
watchers=
sims=
# The watchers first, while their emulators still answer: SIGTERM, and SIGKILL for one that has not
# ended a couple of seconds later (the figures are taken by then).
cleanup() {
    for pid in $watchers; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    tries=0
    for pid in $watchers; do
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 20 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    for pid in $sims; do
        kill -TERM "$pid" 2>/dev/null || true
    done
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

# The port of the fan whose output is $1, once it says it listens.
port_of() {
    tries=0
    until grep -q '^listening on ' "$1"; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || { echo "$(basename "$1" .out) did not start" >&2; exit 1; }
        sleep 0.1
    done
    sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$1"
}

# Starts an emulator reporting every $2 ms and a watcher on it; sets sim_$1 and watch_$1.
start() {
    "$bin/talveros-sim" --listen 127.0.0.1 --port 0 --card "$work/card" --report-interval "$2" \
        >"$work/sim-$1.out" 2>"$work/sim-$1.err" &
    eval "sim_$1=$!"
    sims="$sims $!"
    port=$(port_of "$work/sim-$1.out")
    "$bin/talveros-cli" --host 127.0.0.1 --port "$port" watch >"$work/watch-$1.out" 2>"$work/watch-$1.err" &
    eval "watch_$1=$!"
    watchers="$watchers $!"
}
# Starts a fake fan of $2 names in mode $3 (same or moving) and the client $4 (watch or window) on
# it; sets watch_$1.
start_list() {
    "$bin/report_fan" "$2" "$3" >"$work/fan-$1.out" 2>"$work/fan-$1.err" &
    sims="$sims $!"
    port=$(port_of "$work/fan-$1.out")
    if [ "$4" = watch ]; then
        "$bin/talveros-cli" --host 127.0.0.1 --port "$port" watch >"$work/watch-$1.out" 2>"$work/watch-$1.err" &
    else
        XDG_CONFIG_HOME="$work/config-$1" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
            "$bin/talveros" --host 127.0.0.1 --port "$port" --type 0 >"$work/watch-$1.out" 2>"$work/watch-$1.err" &
    fi
    eval "watch_$1=$!"
    watchers="$watchers $!"
}
start busy 20
start idle 60000
start_list watch4000 4000 same watch
start_list window4000 4000 moving window
start_list window100 100 moving window
sleep 3 # connected, the windows shown and the first lists in: measure the steady state only

hz=$(getconf CLK_TCK)
# CPU time of process $1 so far, in nanoseconds: the sum over its threads' scheduler statistics,
# or utime + stime from its stat.
cpu_ns() {
    if [ -r "/proc/$1/schedstat" ]; then
        cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'
    else
        awk -v hz="$hz" '{ printf "%.0f", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
    fi
}
lists="watch4000 window4000 window100"
busy0=$(cpu_ns "$watch_busy")
idle0=$(cpu_ns "$watch_idle")
for c in $lists; do
    eval "before_$c=\$(cpu_ns \$watch_$c)"
done
start_ns=$(date +%s%N)
sleep "$seconds"
busy1=$(cpu_ns "$watch_busy")
idle1=$(cpu_ns "$watch_idle")
for c in $lists; do
    eval "after_$c=\$(cpu_ns \$watch_$c)"
done
end_ns=$(date +%s%N)

for which in busy idle; do
    eval "sim=\$sim_$which; watcher=\$watch_$which"
    kill -0 "$sim" 2>/dev/null || { echo "talveros-sim ($which) ended early:" >&2; cat "$work/sim-$which.err" >&2; exit 1; }
    kill -0 "$watcher" 2>/dev/null || { echo "the $which watcher ended early:" >&2; cat "$work/watch-$which.err" >&2; exit 1; }
    grep -q 'clip 99' "$work/watch-$which.out" || { echo "the $which watcher never showed the list" >&2; exit 1; }
done
for c in $lists; do
    eval "client=\$watch_$c"
    kill -0 "$client" 2>/dev/null || { echo "the client of $c ended early:" >&2; cat "$work/watch-$c.err" >&2; exit 1; }
done
grep -q '^4000' "$work/watch-watch4000.out" || { echo "watch never showed the 4000-name list" >&2; exit 1; }

share() { # case, label, target in percent
    eval "b=\$before_$1; a=\$after_$1"
    awk -v b="$b" -v a="$a" -v n0="$start_ns" -v n1="$end_ns" -v label="$2" -v target="$3" 'BEGIN {
        printf "%-50s %6.2f%% of one core (target under %s%%)\n", label, 100 * (a - b) / (n1 - n0), target
    }'
}
share watch4000 "talveros-cli watch, 4000 names, unchanging:" 2
share window4000 "talveros window, 4000 names, a few rows changing:" 10
share window100 "talveros window, 100 names, a few rows changing:" 3

awk -v b0="$busy0" -v b1="$busy1" -v i0="$idle0" -v i1="$idle1" -v n0="$start_ns" -v n1="$end_ns" 'BEGIN {
    wall = (n1 - n0) / 1e9; busy = (b1 - b0) / 1e9; idle = (i1 - i0) / 1e9;
    printf "talveros-cli watch, 100 videos, over %.1f s: a report every 20 ms %.1f ms CPU, a report every 60 s (the floor) %.1f ms CPU\n",
           wall, 1000 * busy, 1000 * idle
    printf "watcher at 50 reports/s: %.2f%% of one core (idle watcher %.3f%%) = %.3f of the 5%% budget (target <= 1)\n",
           100 * busy / wall, 100 * idle / wall, (busy / wall) / 0.05
}'
