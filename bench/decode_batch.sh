#!/usr/bin/env bash
# Batch decode benchmark: eight generated 1920 x 1080, 30 fps, 20 s clips with sound, decoded
#   one after another by eight single `talveros-cli decode` runs, and
#   by one `talveros-cli decode` of all eight with the default --jobs,
# side by side in the same session (runs of the two alternate). Target: the batch's wall time at
# most 0.6 of the eight single runs'. The clips live in a temporary folder and go at exit.
# Then the peak memory of one single decode, of the batch, and of the batch one file after another
# (--jobs 1, which should stay near one decode's however many files it has). The last line is the
# ratio of the medians.
# Usage: bench/decode_batch.sh [BIN_DIR] [RUNS]     (BIN_DIR defaults to build/release/bin)
set -euo pipefail
bin=${1:-build/release/bin}
runs=${2:-3}
[[ -x $bin/talveros-cli ]] || { echo "missing $bin/talveros-cli (build the release preset)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed to make the clips" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/talveros-batch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
clips=()
for i in 1 2 3 4 5 6 7 8; do
    clip=$work/clip$i.mp4
    # A different picture and tone per clip, so no two decodes are of the same bytes.
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=20,hue=h=$((i * 40))" \
        -f lavfi -i "sine=frequency=$((200 + i * 60)):duration=20" -shortest \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$clip"
    clips+=("$clip")
done
mkdir -p "$work/out"

now() { date +%s%N; }
clean() { rm -f "$work"/out/*; }
singles() {
    for clip in "${clips[@]}"; do
        local name
        name=$(basename "$clip" .mp4)
        "$bin/talveros-cli" --host 127.0.0.1 decode "$clip" --name "$name" --type 4 --mode colorful --output-dir "$work/out" --quiet >/dev/null
    done
}
batch() { "$bin/talveros-cli" --host 127.0.0.1 decode "${clips[@]}" --type 4 --mode colorful --output-dir "$work/out" --quiet >/dev/null; }
timed() {
    clean
    local start end
    start=$(now)
    "$@"
    end=$(now)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

cat "${clips[@]}" >/dev/null # into the page cache
single_times=(); batch_times=()
for _ in $(seq "$runs"); do
    single_times+=("$(timed singles)")
    batch_times+=("$(timed batch)")
done
count=$(find "$work/out" -name '*.BIN' | wc -l)
[[ $count -eq 8 ]] || { echo "the last batch made $count .BIN files, not 8" >&2; exit 1; }
s=$(median "${single_times[@]}"); b=$(median "${batch_times[@]}")
ratio=$(printf '%.2f' "$(echo "$b / $s" | bc -l)")
peak() { # peak resident memory of a command, in MB
    clean
    /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null
    echo $(($(cat "$work/peak") / 1024))
}
single_peak=$(peak "$bin/talveros-cli" --host 127.0.0.1 decode "${clips[0]}" --name clip1 --type 4 --mode colorful --output-dir "$work/out" --quiet)
batch_peak=$(peak "$bin/talveros-cli" --host 127.0.0.1 decode "${clips[@]}" --type 4 --mode colorful --output-dir "$work/out" --quiet)
serial_peak=$(peak "$bin/talveros-cli" --host 127.0.0.1 decode "${clips[@]}" --type 4 --mode colorful --output-dir "$work/out" --quiet --jobs 1)
echo "medians of $runs alternating runs, eight 1920x1080 30 fps 20 s clips, type 4, colorful, $(nproc) processors:"
printf '  eight single decodes, one after another   %7.3f s\n' "$s"
printf '  one batch decode, default --jobs          %7.3f s\n' "$b"
echo "peak memory: one decode $single_peak MB, the batch $batch_peak MB, the batch with --jobs 1 $serial_peak MB"
echo "batch ${ratio}x the eight single decodes (target <= 0.6)"
