#!/usr/bin/env bash
# Upload speed of talveros-sim into a card on tmpfs (/dev/shm), against plain_card_receiver (the bare
# receiving side: reply, reads of 1 MiB written to tmpfs, nothing else) in alternating runs of the
# same session. bench/plain_upload_sender sends one file of MEBIBYTES (default 2048, made on tmpfs)
# to each and prints MB/s from the first data byte until the receiver has stored it and closed; the
# stored copies are checked byte for byte.
#   ratio = the emulator's median rate / the bare receiver's median rate (its share of the floor);
#   the emulator's own target is 500 MB/s or more.
# Usage: bench/sim_upload.sh [BIN_DIR (build/release/bin)] [MEBIBYTES] [RUNS (>= 5, 5)]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/release/bin}
mebibytes=${2:-2048}
runs=${3:-5}
for program in talveros-sim plain_upload_sender plain_card_receiver; do
    [[ -x $bin/$program ]] || { echo "missing $bin/$program (build the release preset)" >&2; exit 2; }
done
((runs >= 5)) || { echo "medians need at least 5 runs" >&2; exit 2; }

work=$(mktemp -d /dev/shm/talveros-bench-XXXXXX)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts a receiver (the rest of the arguments), its output in OUT; sets `port` to its port.
start() {
    local out=$1
    shift
    "$@" >"$out" 2>"$out.log" &
    pids+=($!)
    for _ in $(seq 300); do
        grep -q '^listening on ' "$out" && break
        sleep 0.05
    done
    port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
    [[ -n $port ]] || { echo "$1 did not start" >&2; exit 1; }
}
mkdir "$work/card" "$work/floor"
start "$work/sim.out" "$bin/talveros-sim" --listen 127.0.0.1 --port 0 --card "$work/card"
sim_port=$port
start "$work/floor.out" "$bin/plain_card_receiver" "$work/floor"
floor_port=$port

file=$work/bench.BIN
head -c $((mebibytes * 1048576)) /dev/urandom >"$file"
# Sends the file to PORT, checks STORED, prints the rate in MB/s.
rate() {
    local port=$1 stored=$2 line
    line=$("$bin/plain_upload_sender" 127.0.0.1 "$port" "$file" --rate)
    cmp -s "$stored" "$file" || { echo "the copy at $stored differs" >&2; exit 1; }
    rm -f "$stored"
    echo "${line%% *}"
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

rate "$sim_port" "$work/card/bench.BIN" >/dev/null # warm-up: the first writes to tmpfs are slow
sim=(); floor=()
for run in $(seq "$runs"); do
    if ((run % 2)); then
        s=$(rate "$sim_port" "$work/card/bench.BIN"); f=$(rate "$floor_port" "$work/floor/upload.bin")
    else
        f=$(rate "$floor_port" "$work/floor/upload.bin"); s=$(rate "$sim_port" "$work/card/bench.BIN")
    fi
    sim+=("$s"); floor+=("$f")
    printf 'run %d: talveros-sim %5d MB/s   bare receiver %5d MB/s\n' "$run" "$s" "$f"
done
ms=$(median "${sim[@]}"); mf=$(median "${floor[@]}")
printf 'talveros-sim %.0f MB/s, bare receiver %.0f MB/s (medians, %d MiB, %d runs): ratio %.3f   (emulator target >= 500 MB/s)\n' \
    "$ms" "$mf" "$mebibytes" "$runs" "$(echo "$ms / $mf" | bc -l)"
