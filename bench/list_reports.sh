#!/bin/sh
# What long lists cost the host at 50 list reports a second. Each case is a fake fan on 127.0.0.1
# (build/.../report_fan: a report every 20 ms, either the same report again and again or one in
# which a few rows change each time) and one client of it, all cases side by side over the same
# SECONDS; each client's CPU time (user + system, from its scheduler statistics) is given as a share
# of one core, beside its target:
#   talveros-cli watch, 4000 names that never change      under 2%
#   talveros window,    4000 names, a few changing        under 10%
#   talveros window,    100 names, a few changing         under 3%
# The window runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#   bench/list_reports.sh [BIN_DIR] [SECONDS]      (default: build/release/bin, 10 s)
set -eu
bin=${1:-build/release/bin}
seconds=${2:-10}
work=$(mktemp -d)
clients=
fans=
cleanup() {
    for pid in $clients; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    tries=0
    for pid in $clients; do
        while kill -0 "$pid" 2>/dev/null && [ $tries -lt 20 ]; do
            tries=$((tries + 1))
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    for pid in $fans; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Starts a fan of $2 names in mode $3 and the client $4 on it; the client's pid goes to pid_$1.
start() {
    "$bin/report_fan" "$2" "$3" >"$work/fan-$1.out" 2>"$work/fan-$1.err" &
    fans="$fans $!"
    tries=0
    until grep -q '^listening on ' "$work/fan-$1.out"; do
        tries=$((tries + 1))
        [ $tries -lt 300 ] || { echo "report_fan did not start" >&2; exit 1; }
        sleep 0.1
    done
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/fan-$1.out")
    if [ "$4" = watch ]; then
        "$bin/talveros-cli" --host 127.0.0.1 --port "$port" watch >"$work/out-$1" 2>"$work/err-$1" &
    else
        XDG_CONFIG_HOME="$work/config-$1" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
            "$bin/talveros" --host 127.0.0.1 --port "$port" --type 0 >"$work/out-$1" 2>"$work/err-$1" &
    fi
    eval "pid_$1=$!"
    clients="$clients $!"
}
start watch4000 4000 same watch
start window4000 4000 moving window
start window100 100 moving window
sleep 3 # connected, the window shown and the first list in: measure the steady state only

hz=$(getconf CLK_TCK)
cpu_ns() {
    if [ -r "/proc/$1/schedstat" ]; then
        cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f", sum }'
    else
        awk -v hz="$hz" '{ printf "%.0f", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
    fi
}
cases="watch4000 window4000 window100"
for c in $cases; do
    eval "before_$c=\$(cpu_ns \$pid_$c)"
done
start_ns=$(date +%s%N)
sleep "$seconds"
for c in $cases; do
    eval "after_$c=\$(cpu_ns \$pid_$c)"
done
end_ns=$(date +%s%N)

for c in $cases; do
    eval "pid=\$pid_$c"
    kill -0 "$pid" 2>/dev/null || { echo "the client of case $c ended early:" >&2; cat "$work/err-$c" >&2; exit 1; }
done
grep -q '^4000' "$work/out-watch4000" || { echo "watch never showed the 4000-name list" >&2; exit 1; }

report() { # case, label, target in percent
    eval "b=\$before_$1; a=\$after_$1"
    awk -v b="$b" -v a="$a" -v n0="$start_ns" -v n1="$end_ns" -v label="$2" -v target="$3" 'BEGIN {
        share = 100 * (a - b) / (n1 - n0)
        printf "%-52s %6.2f%% of one core (target under %s%%)\n", label, share, target
    }'
}
echo "50 list reports a second over $seconds s:"
report watch4000 "talveros-cli watch, 4000 names, unchanging:" 2
report window4000 "talveros window, 4000 names, a few rows changing:" 10
report window100 "talveros window, 100 names, a few rows changing:" 3
