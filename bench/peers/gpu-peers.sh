#!/usr/bin/env bash
# Runs the filter-pipeline benchmarks (bench_gpu) and the same operations done by libvips and ImageMagick
# on the same machine, and prints megapixels per second side by side with the floor: one read and one write
# of the picture's bytes spread over the thread pool (the pass-through kernel), and on one thread (memcpy).
#
#   bench/peers/gpu-peers.sh [path/to/bench_gpu]
#
# The picture is 4032 x 3024 RGBA. libvips runs in-process (vips_peer, built next to bench_gpu from
# bench/peers/vips-peer.c): memory in, memory out, best of three, on as many threads as our pool
# (VANTOR_THREADS, else every CPU). ImageMagick runs whole commands on its .mpc format in a temporary folder
# (in memory when /dev/shm exists), process start included. Operations:
#   colour chain  brightness +0.1, contrast 1.2, saturation 1.3 (vips: linear, linear, recomb + cast;
#                 ImageMagick: -evaluate add, -function polynomial, -modulate in one command)
#   gaussian      sigma 10 (vips gaussblur in integer precision with its mask widened to our 61 taps, the
#                 same work; ImageMagick -blur 0x10, its separable Gaussian)
#   resize        to 1080 wide: different work, for information (ours averages each output texel's box of
#                 about 4 x 4 texels; vips resize filters with lanczos3, ImageMagick -resize 1080x with its
#                 default filter)
set -euo pipefail

bench=${1:-build/bin/bench_gpu}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    work=$(mktemp -d -p /dev/shm)
else
    work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
have() { command -v "$1" >/dev/null 2>&1; }

width=4032
height=3024
megapixels=$(awk "BEGIN { print $width * $height / 1e6 }")

# ImageMagick 6 installs convert-im6.q16 on Debian; use it directly when present.
im=""
if have convert-im6.q16; then
    im=convert-im6.q16
elif have magick; then
    im="magick"
elif have convert; then
    im=convert
fi

# Best wall time of three runs of a command line (run by bash), in milliseconds.
best_of_three() {
    local best=""
    for _ in 1 2 3; do
        local start end elapsed
        start=$(date +%s%N)
        bash -c "$1" >/dev/null 2>&1
        end=$(date +%s%N)
        elapsed=$(((end - start) / 1000000))
        if [ -z "$best" ] || [ "$elapsed" -lt "$best" ]; then
            best=$elapsed
        fi
    done
    echo "$best"
}

rate() {
    awk "BEGIN { if ($1 > 0) printf \"%.0f\", $megapixels * 1000 / $1; else print \"-\" }"
}

row() {
    printf "%-20s %12s %12s %12s\n" "$1" "$2" "$3" "$4"
}

# Our numbers, from the benchmark binary (median of three repetitions).
declare -A ours
if [ -x "$bench" ]; then
    while read -r name value; do
        ours[$name]=$value
    done < <("$bench" --benchmark_format=csv --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
        2>/dev/null | awk -F, '
        /^"BM_.*_median"/ {
            name = $1; gsub(/"|\/real_time_median|BM_/, "", name)
            for (i = 1; i <= NF; ++i) if (header[i] == "MP/s") printf "%s %.0f\n", name, $i
        }
        /^name,/ { for (i = 1; i <= NF; ++i) { h = $i; gsub(/"/, "", h); header[i] = h } }')
else
    echo "no benchmark binary at $bench (build with -DVANTOR_BENCH=ON, target bench_gpu)" >&2
fi

declare -A vips_ms im_ms
# libvips in-process (process start and files excluded), as bench_table measures it.
peer="$(dirname "$bench")/vips_peer"
if [ -x "$peer" ]; then
    for op in chain:ColourChain gauss-equal:GaussianBlurSigma10 resize:ResizeTo1080Wide; do
        vips_ms[${op#*:}]=$(VIPS_CONCURRENCY=${VANTOR_THREADS:-$(nproc)} "$peer" "${op%%:*}" 3 |
            sed -n 's/.*wall_ms=\([0-9.]*\).*/\1/p')
    done
else
    echo "no vips_peer next to $bench (needs libvips-dev; built with the bench targets)" >&2
fi

if [ -n "$im" ]; then
    if [ ! -f "$work/in.png" ]; then
        $im -size ${width}x${height} gradient:'#3366cc-#e6994d' -seed 7 -attenuate 0.15 +noise Gaussian \
            -alpha set PNG32:"$work/in.png"
    fi
    $im "$work/in.png" "$work/in.mpc"
    im_ms[ColourChain]=$(best_of_three "$im $work/in.mpc -evaluate add 10% -function polynomial 1.2,-0.1 \
        -modulate 100,130 $work/chain.mpc")
    im_ms[GaussianBlurSigma10]=$(best_of_three "$im $work/in.mpc -blur 0x10 $work/blur.mpc")
    im_ms[ResizeTo1080Wide]=$(best_of_three "$im $work/in.mpc -resize 1080x $work/small.mpc")
fi

echo "4032 x 3024 RGBA, megapixels per second (higher is faster); vips in-process, ImageMagick whole commands"
row "operation" "vantor" "vips" "imagemagick"
for op in ColourChain GaussianBlurSigma10 ResizeTo1080Wide BeautyGroup; do
    v=${vips_ms[$op]:-}
    m=${im_ms[$op]:-}
    row "$op" "${ours[$op]:--}" "$([ -n "$v" ] && rate "$v" || echo -)" "$([ -n "$m" ] && rate "$m" || echo -)"
done
row "copy, one thread" "${ours[MemoryBandwidthFloor]:--}" "" ""
row "copy floor (all threads)" "${ours[PassThroughCopy]:--}" "" ""
if [ -n "${ours[ColourChain]:-}" ] && [ -n "${ours[PassThroughCopy]:-}" ]; then
    awk "BEGIN { printf \"colour chain: %.1fx the time of one all-threads read+write pass, per pass\n\", \
        ${ours[PassThroughCopy]} / ${ours[ColourChain]} / 3 }"
fi
if [ -n "${ours[MemoryBandwidthFloor]:-}" ] && [ -n "${ours[PassThroughCopy]:-}" ]; then
    # What the memory allows: a pass of little arithmetic gains from the threads at most what the copy gains.
    awk "BEGIN { printf \"copy: %.2fx faster on all threads than on one\n\", \
        ${ours[PassThroughCopy]} / ${ours[MemoryBandwidthFloor]} }"
fi
echo "ResizeTo1080Wide is different work, for information: our box average against lanczos3 (vips) and"
echo "ImageMagick's default filter."
