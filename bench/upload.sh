#!/usr/bin/env bash
# Whole-job upload benchmark: `talveros-cli upload` of a 2 GiB file into talveros-sim with its card
# on tmpfs, against plain_upload_sender (the bare exchange) into the same emulator, alternating in
# the same run. Prints MB/s of both, their ratio (target: at least 0.85), and the CLI's peak RSS for
# a 100 MB and a 2 GiB file (target: flat). Everything stays on 127.0.0.1.
# Usage: bench/upload.sh [BIN_DIR] [RUNS]     (BIN_DIR defaults to build/release/bin)
set -euo pipefail
bin=${1:-build/release/bin}
runs=${2:-5}
for program in talveros-cli talveros-sim plain_upload_sender; do
    [[ -x $bin/$program ]] || { echo "missing $bin/$program (build the release preset)" >&2; exit 2; }
done

work=$(mktemp -d /dev/shm/talveros-upload-bench-XXXXXX)
sim_pid=
cleanup() {
    [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/card" "$work/files"
big=$work/files/bench.BIN
small=$work/files/small.BIN
dd if=/dev/urandom of="$big" bs=1M count=2048 status=none
head -c 100000000 "$big" >"$small"
size=$(stat -c %s "$big")

"$bin/talveros-sim" --port 0 --card "$work/card" >"$work/sim.out" 2>"$work/sim.log" &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/sim.out" && break
    sleep 0.05
done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/sim.out")
[[ -n $port ]] || { echo "talveros-sim did not start" >&2; exit 1; }

now() { date +%s%N; }
# Runs one upload, checks the card's copy, prints the seconds it took.
timed() {
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    # The emulator stores the file once it has seen the connection close; give it a moment.
    for _ in $(seq 600); do
        [[ $(stat -c %s "$work/card/bench.BIN" 2>/dev/null) == "$size" ]] && break
        sleep 0.05
    done
    [[ $(stat -c %s "$work/card/bench.BIN" 2>/dev/null) == "$size" ]] || { echo "incomplete upload: $*" >&2; exit 1; }
    rm -f "$work/card/bench.BIN"
    echo "scale=4; ($end - $start) / 1000000000" | bc
}

timed "$bin/plain_upload_sender" 127.0.0.1 "$port" "$big" >/dev/null # warm-up: the first writes to tmpfs are slow
cli=(); plain=()
for run in $(seq "$runs"); do
    c=$(timed "$bin/talveros-cli" --host 127.0.0.1 --port "$port" upload "$big" --quiet)
    p=$(timed "$bin/plain_upload_sender" 127.0.0.1 "$port" "$big")
    cli+=("$c"); plain+=("$p")
    printf 'run %d: talveros-cli %6.3f s   plain sender %6.3f s\n' "$run" "$c" "$p"
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
mc=$(median "${cli[@]}"); mp=$(median "${plain[@]}")
echo
printf 'talveros-cli   median %.3f s  %7.1f MB/s\n' "$mc" "$(echo "$size / $mc / 1000000" | bc -l)"
printf 'plain sender   median %.3f s  %7.1f MB/s\n' "$mp" "$(echo "$size / $mp / 1000000" | bc -l)"
printf 'throughput ratio (cli / plain): %.3f   (target >= 0.85)\n' "$(echo "$mp / $mc" | bc -l)"

rss() {
    /usr/bin/time -v "$bin/talveros-cli" --host 127.0.0.1 --port "$port" upload "$1" --quiet 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): //p'
    sleep 0.5
    rm -f "$work/card/$(basename "$1")"
}
echo "peak RSS of talveros-cli: 100 MB file $(rss "$small") kB, 2 GiB file $(rss "$big") kB"
