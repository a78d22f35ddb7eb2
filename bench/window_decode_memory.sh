#!/usr/bin/env bash
# Peak memory of a decode from the window against talveros-cli's, on generated 10 s clips with sound
# (24 frames per second) of 1920 x 1080 and 3840 x 2160, type 4, colourful; /usr/bin/time -v's
# maximum resident size of each program (ffmpeg, a child, is not counted).
#                                   target: both at most 250 MB at 1080p and 400 MB at 3840x2160
# The window runs under QT_QPA_PLATFORM=offscreen, driven by window_decode_peak (no user, no fan).
# Usage: bench/window_decode_memory.sh [BIN_DIR]     (BIN_DIR defaults to build/release/bin)
set -euo pipefail
bin=${1:-build/release/bin}
for program in talveros-cli window_decode_peak; do
    [[ -x $bin/$program ]] || { echo "missing $bin/$program (build the release preset)" >&2; exit 2; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg is needed to make the clip" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed for peak memory (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/talveros-window-memory-XXXXXX")
trap 'rm -rf "$work"' EXIT
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }'; }
summary=()
for size in 1920x1080 3840x2160; do
    case $size in 1920x1080) target=250 ;; *) target=400 ;; esac
    clip=$work/clip-$size.mp4
    ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=$size:rate=24:duration=10 \
        -f lavfi -i sine=frequency=440:duration=10 -shortest \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$clip"
    cli_mb=$(peak "$bin/talveros-cli" --host 127.0.0.1 decode "$clip" --name out --type 4 --mode colorful --output-dir "$work" --quiet)
    [[ -s $work/out.BIN ]] || { echo "talveros-cli made no .BIN" >&2; exit 1; }
    rm -f "$work/out.BIN" "$work/out.mp3"
    # A port nobody listens on: the window decodes without a fan.
    window_mb=$(QT_QPA_PLATFORM=offscreen peak "$bin/window_decode_peak" "$clip" "$work" 1)
    [[ -s $work/out.BIN ]] || { echo "the window made no .BIN" >&2; exit 1; }
    rm -f "$work/out.BIN" "$work/out.mp3"
    summary+=("$size: talveros-cli ${cli_mb} MB, window ${window_mb} MB (target <= ${target} MB)")
done
echo "peak resident size, 10 s clips: ${summary[0]}; ${summary[1]}"
