#!/usr/bin/env bash
# Encodes the same 60 frames of 480x480 into an animated GIF with our GifWriter and with the peer tools
# that are installed (ffmpeg palettegen/paletteuse, gifsicle, ImageMagick), printing wall time, CPU time and
# size, for mostly still frames and for full-motion ones.
# Usage: bench/peers/gif-peers.sh [path/to/bench_platform]   (default: build-bench/bin/bench_platform)
set -euo pipefail

. "$(dirname "$0")/peer-setup.sh" bench_platform "$@"

report() { # name wall-seconds cpu-seconds file
    printf '%-48s %8.3f s wall %8.3f s CPU %10d bytes\n' "$1" "$2" "$3" "$(stat -c %s "$4")"
}
timed() { # name output command...
    local name="$1" out="$2"
    shift 2
    if /usr/bin/time -f '%e %U %S' -o "$work/time" "$@" >/dev/null 2>&1 && [ -s "$out" ]; then
        read -r wall user system <"$work/time"
        report "$name" "$wall" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$out"
    else
        printf '%-48s failed\n' "$name"
    fi
}

# One set of frames: ffmpeg's test source, so every tool and our writer get the same pixels.
run_set() { # label lavfi-source
    local label="$1" source="$2"
    echo "== $label"
    rm -rf "$work/frames" "$work/gifframes"
    mkdir -p "$work/frames"
    ffmpeg -loglevel error -f lavfi -i "$source" -frames:v 60 "$work/frames/frame%03d.png"
    export VANTOR_GIF_BENCH_FRAMES="$work/frames"

    if [ -x "$bench" ]; then
        "$bench" --benchmark_filter=BM_GifWriterEncode --benchmark_format=csv 2>/dev/null |
            awk -F, '$1 == "name" { for (i = 1; i <= NF; i++) column[$i] = i; next }
                /BM_GifWriterEncode/ { printf "%-48s %8.3f s wall %8.3f s CPU %10d bytes\n",
                    "vantor GifWriter (one palette, changed rects)", $column["real_time"] / 1000,
                    $column["cpu_time"] / 1000,
                    $column["\"output_bytes\""] ? $column["\"output_bytes\""] : $column["output_bytes"] }'
    else
        echo "vantor GifWriter: $bench not found (run make bench first)"
    fi

    timed "ffmpeg palettegen/paletteuse per frame" "$work/ffmpeg-single.gif" \
        ffmpeg -y -loglevel error -framerate 10 -i "$work/frames/frame%03d.png" -filter_complex \
        "[0:v]split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1" -loop 0 "$work/ffmpeg-single.gif"
    timed "ffmpeg palettegen/paletteuse global" "$work/ffmpeg-global.gif" \
        ffmpeg -y -loglevel error -framerate 10 -i "$work/frames/frame%03d.png" -filter_complex \
        "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse" -loop 0 "$work/ffmpeg-global.gif"

    if have gifsicle; then
        # gifsicle reads only GIFs: ffmpeg quantises each frame first (not timed), gifsicle assembles and optimises.
        mkdir -p "$work/gifframes"
        for f in "$work"/frames/*.png; do
            ffmpeg -y -loglevel error -i "$f" -vf "split[a][b];[a]palettegen[p];[b][p]paletteuse" \
                "$work/gifframes/$(basename "$f" .png).gif"
        done
        timed "gifsicle -O2 (assemble pre-quantised)" "$work/gifsicle.gif" \
            sh -c "gifsicle -O2 --delay 10 --loopcount=forever '$work'/gifframes/*.gif > '$work/gifsicle.gif'"
    else
        echo "gifsicle: not installed"
    fi

    if [ -n "$magick" ]; then
        timed "ImageMagick $magick (per-frame palettes)" "$work/imagemagick.gif" \
            $magick -delay 10 -loop 0 "$work"/frames/*.png "$work/imagemagick.gif"
    else
        echo "ImageMagick: not installed"
    fi
}

if ! have ffmpeg; then
    echo "ffmpeg is not installed: no frames and no peers"
    exit 0
fi
magick=""
if have magick; then
    magick="magick"
elif have convert && convert -version 2>/dev/null | grep -q ImageMagick; then
    magick="convert"
fi

# Mostly still: a moving pattern and a counter over a fixed background.
run_set "60 x 480x480, mostly still (testsrc2)" "testsrc2=size=480x480:rate=10"
# Full motion: the pattern turning, so every pixel changes in every frame.
run_set "60 x 480x480, full motion (testsrc2 turning)" "testsrc2=size=680x680:rate=10,rotate=a=PI*t/6:ow=480:oh=480"
