#!/usr/bin/env bash
# Whole-job compose benchmark: `talveros-cli compose` of a 10-second video for type 4 (256 pixels a
# line, 1020 lines, 120 frames) from a generated 1920 x 1080 picture turning once a second with a
# ring of text ("OPEN 大促销", outlined) over it, each run starting without an earlier OUT.BIN. The
# time is the program's whole run, start-up, reading the picture, shaping the text and flushing the
# .BIN (94 MB) to disk included, as a user sees it.
#                                   target: under 1 s (the median of RUNS runs)
# and the CLI's peak memory (/usr/bin/time -v)
#                                   target: under 150 MB.
# The last line sums up: the time, frames per second and the peak.
# Usage: bench/compose.sh [BIN_DIR] [RUNS]   (build/release/bin, 7)
set -euo pipefail
bin=${1:-build/release/bin}
runs=${2:-7}
[[ -x $bin/talveros-cli ]] || { echo "missing $bin/talveros-cli (build the release preset)" >&2; exit 2; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed to make the picture" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for peak memory (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/talveros-compose-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=1920x1080 -frames:v 1 "$work/logo.png"

frames=120
composition=(--type 4 --mode colorful --seconds 10 --picture "$work/logo.png" --spin 1
    --text "OPEN 大促销" --ring --color ff3000 --outline 2 --quiet)
compose() { "$bin/talveros-cli" --host 127.0.0.1 compose "$work/out.BIN" "${composition[@]}"; }
now() { date +%s%N; }
timed() {
    rm -f "$work/out.BIN"
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

timed compose >/dev/null # warm-up: the program, its libraries and the fonts into the page cache
times=()
for _ in $(seq "$runs"); do
    times+=("$(timed compose)")
done
size=$(stat -c %s "$work/out.BIN")
((size == frames * 783360)) || { echo "the last compose made $size bytes, not $frames frames" >&2; exit 1; }
t=$(median "${times[@]}")
rm -f "$work/out.BIN"
peak_mb=$(/usr/bin/time -v "$bin/talveros-cli" --host 127.0.0.1 compose "$work/out.BIN" "${composition[@]}" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }')
fps=$(printf '%.0f' "$(echo "$frames / $t" | bc -l)")
echo "median of $runs runs, 10 s of a spinning 1920x1080 picture with ring text, type 4, colorful:"
printf '  compose          %6.3f s   (target < 1 s)\n' "$t"
printf '  peak memory      %6d MB  (target < 150 MB)\n' "$peak_mb"
printf 'compose: %.3f s for %d frames, %s frames per second; peak %s MB\n' "$t" "$frames" "$fps" "$peak_mb"
