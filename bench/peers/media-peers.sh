#!/usr/bin/env bash
# The photo chooser's pick benchmarks against their peers on the same material: a 4032x3024 JPEG brought to a
# phone's size limit (vips thumbnail to the same box) and 10 s trimmed from a 1080x1920 clip (ffmpeg -ss/-to
# with libx264 fast, rate factor 18, as the trim screen exports).
# Usage: bench/peers/media-peers.sh [path/to/bench_media]   (default: build-bench/bin/bench_media)
set -euo pipefail

. "$(dirname "$0")/peer-setup.sh" bench_media "$@"
seconds() { # command... : wall seconds of the best of three runs
    local best=""
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        best=$(awk -v a="$start" -v b="$end" -v c="$best" 'BEGIN { d = b - a; print (c == "" || d < c) ? d : c }')
    done
    echo "$best"
}

if ! have ffmpeg; then
    echo "ffmpeg is not installed: no shared material; running the picker benchmark alone."
    exec "$bench" --benchmark_filter=BM_PickerLoad
fi
ffmpeg -loglevel error -f lavfi -i testsrc2=size=4032x3024 -frames:v 1 -q:v 2 "$work/photo.jpg"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1080x1920:rate=30 -t 15 -c:v libx264 -preset veryfast -crf 20 \
    -pix_fmt yuv420p "$work/clip.mp4"
export VANTOR_MEDIA_BENCH_JPEG="$work/photo.jpg" VANTOR_MEDIA_BENCH_CLIP="$work/clip.mp4"

"$bench"
echo
if have vipsthumbnail; then
    printf '%-44s %8.3f s\n' "vips thumbnail to 3510x7596 (vips file out)" \
        "$(seconds vipsthumbnail "$work/photo.jpg" --size 3510x7596 -o "$work/thumb.v")"
fi
printf '%-44s %8.3f s\n' "ffmpeg -ss 2 -to 12, libx264 fast crf 18" \
    "$(seconds ffmpeg -y -loglevel error -ss 2 -to 12 -i "$work/clip.mp4" -c:v libx264 -preset fast -crf 18 \
        -pix_fmt yuv420p "$work/trim.mp4")"
