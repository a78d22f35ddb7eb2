#!/usr/bin/env bash
# Whole-job upload benchmark: `talveros-cli upload` of a 2 GiB file from tmpfs into talveros-sim with
# its card on tmpfs, against plain_upload_sender (the floor: the same 200 ms pause, greeting, name
# frame and reply, then one blocking sendfile loop) into the same emulator, in alternating runs of
# the same session (the order turns every run). Each time is the program's whole run, start-up
# included, as a user sees it.
#   ratio = plain sender's time / talveros-cli's time (its throughput as a share of the floor's),
#   for the medians and for the best runs                              target: at least 0.95 each
# Beside them exchange_upload_sender runs the upload exchange alone (no control connection, no
# start of the whole program), and a 1-byte upload gives each program's fixed cost; they tell the
# upload's own cost from the CLI's. Also the CLI's peak RSS for a 100 MB and the 2 GiB file
# (target: flat). Everything stays on 127.0.0.1.
# With four processors or more the emulator runs on two of them and each sender on two others, the
# same for every program: left to the scheduler, where the two ends of the connection happened to
# land split the plain sender's own runs into a 1.0 s and a 1.85 s group, so the ratio measured the
# placement more than the programs. UPLOAD_BENCH_PIN=0 leaves the placement to the scheduler.
# Usage: bench/upload.sh [BIN_DIR] [RUNS]     (BIN_DIR defaults to build/release/bin; RUNS >= 5, 7)
set -euo pipefail
bin=${1:-build/release/bin}
runs=${2:-7}
for program in talveros-cli talveros-sim plain_upload_sender exchange_upload_sender; do
    [[ -x $bin/$program ]] || { echo "missing $bin/$program (build the release preset)" >&2; exit 2; }
done
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for peak memory (apt-get install time)" >&2; exit 2; }
((runs >= 5)) || { echo "medians need at least 5 runs" >&2; exit 2; }

# The processors this shell may use, one number a word ("0-3,8" -> "0 1 2 3 8").
allowed_cpus() {
    local list part parts=() out=()
    list=$(taskset -cp $$ | sed 's/.*: //')
    IFS=, read -r -a parts <<<"$list"
    for part in "${parts[@]}"; do
        if [[ $part == *-* ]]; then
            out+=($(seq "${part%-*}" "${part#*-}"))
        else
            out+=("$part")
        fi
    done
    echo "${out[@]}"
}
sim_on=() sender_on=()
read -r -a cpus <<<"$(allowed_cpus 2>/dev/null || true)"
if [[ ${UPLOAD_BENCH_PIN:-1} != 0 ]] && ((${#cpus[@]} >= 4)); then
    sim_on=(taskset -c "${cpus[-4]},${cpus[-3]}")
    sender_on=(taskset -c "${cpus[-2]},${cpus[-1]}")
    placement="emulator on processors ${cpus[-4]},${cpus[-3]}, senders on ${cpus[-2]},${cpus[-1]}"
else
    placement="placed by the scheduler"
fi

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
tiny=$work/files/tiny.BIN
dd if=/dev/urandom of="$big" bs=1M count=2048 status=none
head -c 100000000 "$big" >"$small"
head -c 1 "$big" >"$tiny"

"${sim_on[@]}" "$bin/talveros-sim" --port 0 --card "$work/card" >"$work/sim.out" 2>"$work/sim.log" &
sim_pid=$!
for _ in $(seq 100); do
    grep -q '^listening on ' "$work/sim.out" && break
    sleep 0.05
done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/sim.out")
[[ -n $port ]] || { echo "talveros-sim did not start" >&2; exit 1; }

# After a failure: says whether the emulator is still there, with the end of its log.
sim_gone() {
    if ! kill -0 "$sim_pid" 2>/dev/null; then
        echo "talveros-sim has ended; the end of its log:" >&2
    else
        echo "talveros-sim is still running; the end of its log:" >&2
    fi
    tail -5 "$work/sim.log" >&2
}
cli() { "${sender_on[@]}" "$bin/talveros-cli" --host 127.0.0.1 --port "$port" upload "$1" --quiet 2>/dev/null; }
exchange() { "${sender_on[@]}" "$bin/exchange_upload_sender" 127.0.0.1 "$port" "$1"; }
plain() { "${sender_on[@]}" "$bin/plain_upload_sender" 127.0.0.1 "$port" "$1"; }
now() { date +%s%N; }
# Runs one upload of FILE with PROGRAM (cli, exchange or plain), checks the card's copy, prints the
# seconds it took.
timed() {
    local program=$1 file=$2 name start end
    name=$(basename "$file")
    start=$(now)
    "$program" "$file" >/dev/null || { echo "$program: the upload of $name failed" >&2; sim_gone; exit 1; }
    end=$(now)
    # The emulator stores the file once it has seen the connection close; give it a moment.
    for _ in $(seq 600); do
        cmp -s "$work/card/$name" "$file" && break
        sleep 0.05
    done
    cmp -s "$work/card/$name" "$file" || { echo "$program: the card's $name differs" >&2; exit 1; }
    rm -f "$work/card/$name"
    echo "scale=4; ($end - $start) / 1000000000" | bc
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
best() { printf '%s\n' "$@" | sort -g | head -1; }
ratio() { echo "$1 / $2" | bc -l; }

timed plain "$big" >/dev/null # warm-up: the first writes to tmpfs are slow
declare -A times fixed
order=(cli exchange plain)
for run in $(seq "$runs"); do
    for i in 0 1 2; do
        program=${order[(run + i) % 3]}
        times[$program]+=" $(timed "$program" "$big")"
        fixed[$program]+=" $(timed "$program" "$tiny")"
    done
    read -r -a c <<<"${times[cli]}"; read -r -a e <<<"${times[exchange]}"; read -r -a p <<<"${times[plain]}"
    printf 'run %d: talveros-cli %6.3f s   exchange alone %6.3f s   plain sender %6.3f s\n' \
        "$run" "${c[-1]}" "${e[-1]}" "${p[-1]}"
done

rss() {
    /usr/bin/time -v "$bin/talveros-cli" --host 127.0.0.1 --port "$port" upload "$1" --quiet 2>&1 >/dev/null |
        sed -n 's/.*Maximum resident set size (kbytes): //p'
    sleep 0.5
    rm -f "$work/card/$(basename "$1")"
}
rss_small=$(rss "$small")
rss_big=$(rss "$big")

size=$(stat -c %s "$big")
declare -A med top fix
for program in cli exchange plain; do
    read -r -a all <<<"${times[$program]}"
    read -r -a ones <<<"${fixed[$program]}"
    med[$program]=$(median "${all[@]}")
    top[$program]=$(best "${all[@]}")
    fix[$program]=$(median "${ones[@]}")
done
echo
echo "2 GiB from tmpfs into talveros-sim (card on tmpfs), medians of $runs alternating runs, $placement:"
for program in cli exchange plain; do
    case $program in cli) label='talveros-cli  ' ;; exchange) label='exchange alone' ;; plain) label='plain sender  ' ;; esac
    printf '  %s median %6.3f s %7.1f MB/s   best %6.3f s   fixed cost (1-byte upload) %.3f s\n' "$label" \
        "${med[$program]}" "$(echo "$size / ${med[$program]} / 1000000" | bc -l)" "${top[$program]}" "${fix[$program]}"
done
printf '  exchange alone / plain sender: median %.3f, best run %.3f\n' \
    "$(ratio "${med[plain]}" "${med[exchange]}")" "$(ratio "${top[plain]}" "${top[exchange]}")"
printf '  peak RSS of talveros-cli: 100 MB file %s kB, 2 GiB file %s kB (ratio %.2f, target: flat)\n' \
    "$rss_small" "$rss_big" "$(ratio "$rss_big" "$rss_small")"
printf 'throughput ratio talveros-cli / plain sender: median %.3f, best run %.3f   (target >= 0.95 each)\n' \
    "$(ratio "${med[plain]}" "${med[cli]}")" "$(ratio "${top[plain]}" "${top[cli]}")"
