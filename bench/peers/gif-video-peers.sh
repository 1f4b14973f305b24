#!/usr/bin/env bash
# Turns the same 60-frame 480x480 GIF into an H.264 MP4 with GifMP4Writer and with ffmpeg to libx264 at the
# same preset and rate factor (veryfast, 23), printing the wall time of each.
# Usage: bench/peers/gif-video-peers.sh [path/to/bench_shell]   (default: build-bench/bin/bench_shell)
set -euo pipefail

. "$(dirname "$0")/peer-setup.sh" bench_shell "$@"

ffmpeg -loglevel error -f lavfi -i testsrc2=size=480x480:rate=10 -frames:v 60 "$work/in.gif"
export VANTOR_GIF_VIDEO_BENCH_GIF="$work/in.gif"

runs=5
start=$(date +%s.%N)
for _ in $(seq $runs); do
    ffmpeg -loglevel error -y -i "$work/in.gif" -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p \
        "$work/out.mp4"
done
end=$(date +%s.%N)
awk -v a="$start" -v b="$end" -v n="$runs" 'BEGIN { printf "ffmpeg libx264 veryfast crf 23   %8.1f ms\n", (b - a) * 1000 / n }'

"$bench" --benchmark_filter='GifMP4Writer|GetStaticGif|FrameZero' --benchmark_min_time=1
