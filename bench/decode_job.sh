#!/usr/bin/env bash
# Whole-job decode benchmark on a generated 30 fps, 20 s H.264 clip with B-frames and sound (1920 x
# 1080 by default, SIZE for another: 3840x2160), runs alternating in the same session:
#   talveros-cli decode --no-audio  against the floor (decode_floor: OpenCV's own reader, grab() every
#                                   frame, retrieve() the kept ones)
#                                   target: at most 0.80x at 1080p, at most 1.0x at 3840x2160
#   talveros-cli decode (with .mp3) against max(floor, ffmpeg extracting the sound alone) at most 1.15x
# and the CLI's peak memory (/usr/bin/time -v) on that clip and on a 10-minute one made by repeating
# it (stream copy, so making it takes seconds)
#                                   target: at most 250 MB at 1080p, 400 MB at 3840x2160, and flat.
# Each run starts without an earlier NAME.BIN, like the floor, which writes nothing; the decode's
# times include flushing the .BIN (189 MB) to disk before it is renamed into place.
# The last line sums up: both ratios and both peaks.
# Usage: bench/decode_job.sh [BIN_DIR] [RUNS] [SIZE]   (build/release/bin, 7, 1920x1080)
set -euo pipefail
bin=${1:-build/release/bin}
runs=${2:-7}
size=${3:-1920x1080}
case $size in
1920x1080) ratio_target=0.80 peak_target=250 ;;
3840x2160) ratio_target=1.0 peak_target=400 ;;
*) echo "SIZE is 1920x1080 or 3840x2160" >&2; exit 2 ;;
esac
for program in talveros-cli decode_floor; do
    [[ -x $bin/$program ]] || { echo "missing $bin/$program (build the release preset)" >&2; exit 2; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed to make the clips" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for peak memory (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/talveros-decode-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
clip=$work/clip.mp4
long=$work/long.mp4
ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=$size:rate=30:duration=20 \
    -f lavfi -i sine=frequency=440:duration=20 -shortest \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$clip"
ffmpeg -nostdin -loglevel error -y -stream_loop 29 -i "$clip" -c copy "$long"

decode() { "$bin/talveros-cli" --host 127.0.0.1 decode "$1" --name out --type 4 --mode colorful --output-dir "$work" --quiet "${@:2}"; }
now() { date +%s%N; }
timed() {
    rm -f "$work/out.BIN" "$work/out.mp3" "$work/alone.mp3"
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    echo "scale=4; ($end - $start) / 1000000000" | bc
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

timed "$bin/decode_floor" "$clip" >/dev/null # warm-up: the clip into the page cache
timed decode "$clip" --no-audio >/dev/null
floor=(); silent=(); alone=(); sound=()
for _ in $(seq "$runs"); do
    floor+=("$(timed "$bin/decode_floor" "$clip")")
    silent+=("$(timed decode "$clip" --no-audio)")
    alone+=("$(timed ffmpeg -nostdin -loglevel error -i "$clip" -f mp3 -y -vn "$work/alone.mp3")")
    sound+=("$(timed decode "$clip")")
done
[[ -s $work/out.BIN && -s $work/out.mp3 ]] || { echo "the last decode made no .BIN or no .mp3" >&2; exit 1; }
f=$(median "${floor[@]}"); s=$(median "${silent[@]}"); a=$(median "${alone[@]}"); w=$(median "${sound[@]}")
bound=$(echo "if ($f > $a) $f else $a" | bc)

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }'; }
short_mb=$(peak "$bin/talveros-cli" --host 127.0.0.1 decode "$clip" --name out --type 4 --mode colorful --output-dir "$work" --quiet)
long_mb=$(peak "$bin/talveros-cli" --host 127.0.0.1 decode "$long" --name out --type 4 --mode colorful --output-dir "$work" --quiet)

silent_ratio=$(printf '%.2f' "$(echo "$s / $f" | bc -l)")
sound_ratio=$(printf '%.2f' "$(echo "$w / $bound" | bc -l)")
echo "medians of $runs alternating runs, $size 30 fps 20 s, type 4, colorful:"
printf '  floor (grab all, retrieve kept)   %6.3f s\n' "$f"
printf '  decode --no-audio                 %6.3f s   %sx the floor          (target <= %s)\n' "$s" "$silent_ratio" "$ratio_target"
printf '  ffmpeg sound alone                %6.3f s\n' "$a"
printf '  decode with sound                 %6.3f s   %sx max(floor, ffmpeg) (target <= 1.15)\n' "$w" "$sound_ratio"
printf '  peak memory, 20 s clip            %6d MB   (target <= %d MB)\n' "$short_mb" "$peak_target"
printf '  peak memory, 10 min clip          %6d MB   (target <= %d MB, no more than the 20 s clip)\n' "$long_mb" "$peak_target"
echo "$size: decode ${silent_ratio}x the floor, with sound ${sound_ratio}x max(floor, ffmpeg); peak ${short_mb} MB (20 s), ${long_mb} MB (10 min)"
