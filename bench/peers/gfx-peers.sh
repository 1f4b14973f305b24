#!/usr/bin/env bash
# Runs the gfx benchmarks and the same work done by ImageMagick (convert), libvips (vips) and ffmpeg, where
# installed, on the same pictures, and prints the times side by side.
#
#   bench/peers/gfx-peers.sh [path/to/bench_platform]
#
# The pictures are made here (ImageMagick, else ffmpeg): input.png (3240x3240 RGBA), photo.jpg
# (4000x3000) and layer.png (1080x1080 sticker with transparency). Peer times are whole commands, so they
# include process start and file reading and writing; each is the best of three runs. The exception is the
# PNG encode against libvips: vips_peer (built next to the benchmarks) encodes in-process, memory to memory
# as our benchmark does, on as many threads as our pool and on one, with its CPU time and size.
set -euo pipefail

bench=${1:-build-bench/bin/bench_platform}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
have() { command -v "$1" >/dev/null 2>&1; }

make_inputs() {
    if have convert; then
        convert -size 3240x3240 gradient:'#3366cc-#e6994d' -seed 7 -attenuate 0.15 +noise Gaussian \
            \( -size 3240x3240 gradient:gray40-white \) -alpha off -compose CopyOpacity -composite \
            PNG32:"$work/input.png"
        convert -size 4000x3000 gradient:'#3366cc-#e6994d' -seed 7 -attenuate 0.15 +noise Gaussian \
            -quality 90 "$work/photo.jpg"
        convert -size 1080x1080 xc:none -fill '#e64d33' -draw 'roundrectangle 162,162,918,918,130,130' \
            -fill '#ffe633' -draw 'circle 540,540,540,756' PNG32:"$work/layer.png"
    elif have ffmpeg; then
        ffmpeg -loglevel error -f lavfi -i "gradients=s=3240x3240:seed=7,noise=alls=12:allf=u,format=rgba" \
            -frames:v 1 "$work/input.png"
        ffmpeg -loglevel error -f lavfi -i "gradients=s=4000x3000:seed=7,noise=alls=12:allf=u" \
            -frames:v 1 -q:v 3 "$work/photo.jpg"
        ffmpeg -loglevel error -f lavfi -i "color=c=0xe64d33@1:s=756x756,format=rgba,pad=1080:1080:162:162:color=black@0" \
            -frames:v 1 "$work/layer.png"
    else
        echo "neither ImageMagick nor ffmpeg is installed: cannot make the pictures" >&2
        exit 1
    fi
    if have ffmpeg; then
        ffmpeg -loglevel error -i "$work/input.png" -f rawvideo -pix_fmt rgba "$work/input.rgba"
    elif have convert; then
        convert "$work/input.png" -depth 8 rgba:"$work/input.rgba"
    fi
}

# Best wall time of three runs, in milliseconds.
best_of_three() {
    local best=""
    for _ in 1 2 3; do
        local start end elapsed
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        elapsed=$(((end - start) / 1000000))
        if [[ -z $best || $elapsed -lt $best ]]; then best=$elapsed; fi
    done
    echo "$best"
}

row() { printf '%-38s %-24s %8s ms\n' "$1" "$2" "$3"; }

make_inputs
echo "Pictures in $work"
echo

if [[ -x $bench ]]; then
    echo "== Vantor (bench_platform, same pictures)"
    VANTOR_GFX_BENCH_INPUTS=$work "$bench" --benchmark_filter='BM_(Png|Jpeg|Shadow)' --benchmark_min_time=0.5
else
    echo "== Vantor: $bench not found (build it with make bench)"
fi
echo
echo "== Peers"
raw=(-size 3240x3240 -depth 8)
if [[ -f $work/input.rgba ]]; then
    have convert && row "PNG encode 3240x3240 RGBA" "ImageMagick convert" \
        "$(best_of_three convert "${raw[@]}" rgba:"$work/input.rgba" "$work/out-im.png")"
    peer="$(dirname "$bench")/vips_peer"
    if [[ -x $peer ]]; then
        threads=${VANTOR_THREADS:-$(nproc)}
        for n in "$threads" 1; do
            out=$(VIPS_CONCURRENCY=$n "$peer" png "$work/input.rgba" 3240 3240 3)
            wall=$(sed -n 's/.*wall_ms=\([0-9.]*\).*/\1/p' <<<"$out")
            cpu=$(sed -n 's/.*cpu_ms=\([0-9.]*\).*/\1/p' <<<"$out")
            bytes=$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$out")
            printf '%-38s %-24s %8.0f ms (CPU %.0f ms, %d KB)\n' "PNG encode 3240x3240 RGBA" \
                "vips in-process, $n thr" "$wall" "$cpu" $((bytes / 1024))
        done
    fi
    have ffmpeg && row "PNG encode 3240x3240 RGBA" "ffmpeg png" \
        "$(best_of_three ffmpeg -y -f rawvideo -pix_fmt rgba -s 3240x3240 -i "$work/input.rgba" -frames:v 1 "$work/out-ff.png")"
fi
have convert && row "PNG decode 3240x3240 RGBA" "ImageMagick convert" "$(best_of_three convert "$work/input.png" null:)"
have vips && row "PNG decode 3240x3240 RGBA" "vips avg" "$(best_of_three vips avg "$work/input.png")"
have ffmpeg && row "PNG decode 3240x3240 RGBA" "ffmpeg" "$(best_of_three ffmpeg -i "$work/input.png" -f null -)"
have convert && row "JPEG decode 4000x3000" "ImageMagick convert" "$(best_of_three convert "$work/photo.jpg" null:)"
have vips && row "JPEG decode 4000x3000" "vips avg" "$(best_of_three vips avg "$work/photo.jpg")"
have ffmpeg && row "JPEG decode 4000x3000" "ffmpeg" "$(best_of_three ffmpeg -i "$work/photo.jpg" -f null -)"
# A drop shadow with sigma 10 (the benchmark's blur 20), offset (10, 10), opacity 0.7.
have convert && row "Shadow of 1080x1080 layer (+PNG I/O)" "ImageMagick -shadow" \
    "$(best_of_three convert "$work/layer.png" \( +clone -background black -shadow 70x10+10+10 \) +swap \
        -background none -layers merge +repage "$work/shadow-im.png")"
# vips' mask stops at 35 taps by default; the minimum amplitude here widens it to ours, 2 * ceil(3 sigma) + 1.
have vips && row "Gaussian blur sigma 10, all bands" "vips gaussblur, 61 taps" \
    "$(best_of_three vips gaussblur "$work/layer.png" "$work/blur-vips.v" 10 --min-ampl 0.00955 --precision integer)"
have ffmpeg && row "Gaussian blur sigma 10, all bands" "ffmpeg gblur" \
    "$(best_of_three ffmpeg -i "$work/layer.png" -vf gblur=sigma=10 -f null -)"
