#!/usr/bin/env bash
# Upload speed of talveros-sim into a card on tmpfs (/dev/shm): starts the emulator on 127.0.0.1
# port 0, sends one file of MEBIBYTES (default 2048, made on tmpfs) with bench/plain_upload_sender,
# checks the stored size and prints MB/s from the first data byte until the emulator has stored it
# and closed (target: 500 MB/s or more).
# Usage: bench/sim_upload.sh [BIN_DIR (build/release/bin)] [MEBIBYTES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/release/bin}
mebibytes=${2:-2048}

work=$(mktemp -d /dev/shm/talveros-bench-XXXXXX)
sim_pid=
cleanup() {
    [[ -n $sim_pid ]] && kill -TERM "$sim_pid" 2>/dev/null && wait "$sim_pid" || true
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/out"
"$bin/talveros-sim" --listen 127.0.0.1 --port 0 --card "$work/card" >"$work/out" 2>"$work/sim.log" &
sim_pid=$!
exec 3<"$work/out"
read -r -t 30 line <&3
port=${line##*:}

head -c $((mebibytes * 1048576)) /dev/urandom >"$work/bench.BIN"
"$bin/plain_upload_sender" 127.0.0.1 "$port" "$work/bench.BIN" --rate
size=$(stat -c %s "$work/card/bench.BIN")
expected=$((mebibytes * 1048576))
if [[ $size -ne $expected ]]; then
    echo "stored $size bytes, expected $expected" >&2
    exit 1
fi
