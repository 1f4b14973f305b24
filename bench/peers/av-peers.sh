#!/usr/bin/env bash
# Runs our video benchmarks (H.264 encode of 2 s of 1080x1920 at 30 fps, VideoToGif of 60 frames at
# 480x480, decode of a 1080p clip) and the peer tools doing the same work on the same material, printing wall
# time and output size. The peers are the ffmpeg CLI (libx264 with the same preset and rate factor;
# palettegen/paletteuse), gifsicle and ImageMagick, each where installed.
# Usage: bench/peers/av-peers.sh [path/to/bench_platform]   (default: build-bench/bin/bench_platform)
set -euo pipefail

. "$(dirname "$0")/peer-setup.sh" bench_platform "$@"
# The raw frames live on tmpfs when there is one, so the CLI reads memory as our benchmark does.
raw="$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)"
trap 'rm -rf "$work" "$raw"' EXIT

now() { date +%s.%N; }
row() { # name seconds bytes
    printf '%-52s %8.3f s %12s bytes\n' "$1" "$2" "$3"
}
timed() { # name output command...   (output "-" when the tool writes no file)
    local name="$1" out="$2"
    shift 2
    local start end
    start=$(now)
    if "$@" >/dev/null 2>&1 && { [ "$out" = - ] || [ -s "$out" ]; }; then
        end=$(now)
        row "$name" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')" \
            "$([ "$out" = - ] && echo - || stat -c %s "$out")"
    else
        printf '%-52s failed\n' "$name"
    fi
}

ours() { # filter name: our benchmark's real time and its output_bytes counter ("-" without one)
    if [ ! -x "$bench" ]; then
        echo "vantor: $bench not found (build the bench_platform target first)"
        return
    fi
    "$bench" --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null |
        awk -F, -v name="$2" '$1 == "name" { for (i = 1; i <= NF; i++) column[$i] = i; next }
            /BM_/ { bytes = column["\"output_bytes\""] ? column["\"output_bytes\""] : column["output_bytes"]
                printf "%-52s %8.3f s %12s bytes\n", name, $column["real_time"] / 1000,
                    bytes ? sprintf("%d", $bytes) : "-" }'
}

if ! have ffmpeg; then
    echo "ffmpeg is not installed: no shared material and no peers; run the benchmark alone."
    exec "$bench" --benchmark_filter='BM_(H264Encode|VideoToGif|Decode1080p)'
fi

# The material: ffmpeg's moving test pattern, so our code and every peer get the same pixels.
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1080x1920:rate=30 -frames:v 60 -pix_fmt bgra -f rawvideo \
    "$raw/encode-1080x1920.bgra"
ln -s "$raw/encode-1080x1920.bgra" "$work/encode-1080x1920.bgra"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=480x480:rate=30 -frames:v 60 -c:v libx264 -preset veryfast \
    -crf 18 -pix_fmt yuv420p "$work/gif-480.mp4"
ffmpeg -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 -frames:v 60 -c:v libx264 -preset veryfast \
    -crf 23 -pix_fmt yuv420p "$work/decode-1080p.mp4"
export VANTOR_AV_BENCH_DIR="$work"
echo "material: ffmpeg testsrc2, 60 frames at 30 fps"
echo

echo "== H.264 encode, 60 frames of 1080x1920 BGRA, libx264 veryfast, CRF 23 =="
ours BM_H264Encode1080x1920 "vantor AssetWriter"
# The same pictures into x264 as ours: BT.709 in video range with 2 x 2 mean chroma (the CLI's default BT.601
# and wider chroma filter make a smoother, smaller stream from the same frames).
timed "ffmpeg CLI (raw BGRA in, BT.709 as ours)" "$work/ffmpeg.mp4" \
    ffmpeg -y -loglevel error -f rawvideo -pix_fmt bgra -s 1080x1920 -r 30 -i "$raw/encode-1080x1920.bgra" \
    -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p \
    -vf scale=out_color_matrix=bt709:out_range=tv:flags=area -colorspace bt709 -color_primaries bt709 \
    -color_trc bt709 "$work/ffmpeg.mp4"
echo

echo "== Video to animated GIF, 60 frames of 480x480, loop for ever =="
ours BM_VideoToGif480 "vantor VideoToGif (per-frame palettes, changed rectangles)"
timed "ffmpeg palettegen/paletteuse per frame" "$work/ffmpeg-single.gif" \
    ffmpeg -y -loglevel error -i "$work/gif-480.mp4" -filter_complex \
    "[0:v]split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1" -loop 0 "$work/ffmpeg-single.gif"
timed "ffmpeg palettegen/paletteuse global" "$work/ffmpeg-global.gif" \
    ffmpeg -y -loglevel error -i "$work/gif-480.mp4" -filter_complex \
    "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse" -loop 0 "$work/ffmpeg-global.gif"
if have gifsicle; then
    # gifsicle reads only GIFs: ffmpeg turns each frame into one first (not timed), gifsicle assembles them.
    mkdir -p "$work/gifframes"
    ffmpeg -loglevel error -i "$work/gif-480.mp4" -vf "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse" \
        "$work/gifframes/frame%03d.gif"
    timed "gifsicle -O2 (assemble pre-quantised frames)" "$work/gifsicle.gif" \
        sh -c "gifsicle -O2 --delay 3 --loopcount=forever '$work'/gifframes/*.gif > '$work/gifsicle.gif'"
else
    echo "gifsicle: not installed"
fi
magick=""
if have magick; then
    magick="magick"
elif have convert && convert -version 2>/dev/null | grep -q ImageMagick; then
    magick="convert"
fi
if [ -n "$magick" ]; then
    mkdir -p "$work/pngframes"
    ffmpeg -loglevel error -i "$work/gif-480.mp4" "$work/pngframes/frame%03d.png"
    timed "ImageMagick $magick (from PNG frames)" "$work/imagemagick.gif" \
        $magick -delay 3 -loop 0 "$work"/pngframes/*.png "$work/imagemagick.gif"
else
    echo "ImageMagick: not installed"
fi
echo

echo "== Decode, 60 frames of 1920x1080 H.264 =="
ours BM_Decode1080p "vantor AssetReader (to BGRA)"
timed "ffmpeg CLI decode to BGRA (-f null)" - \
    ffmpeg -loglevel error -i "$work/decode-1080p.mp4" -pix_fmt bgra -f null -
timed "ffmpeg CLI decode only (-f null)" - \
    ffmpeg -loglevel error -i "$work/decode-1080p.mp4" -f null -
