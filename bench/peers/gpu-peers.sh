#!/usr/bin/env bash
# Runs the filter-pipeline benchmarks (bench_gpu) and the same operations done by libvips (vips) and
# ImageMagick on the same machine, and prints megapixels per second side by side with the memory-bandwidth
# floor (one read and one write of the picture's bytes: memcpy on one thread) and a copy spread over the
# thread pool (the pass-through kernel).
#
#   bench/peers/gpu-peers.sh [path/to/bench_gpu]
#
# The picture is 4032 x 3024 RGBA. Peers read and write their own uncompressed formats (.v for vips,
# .mpc for ImageMagick) in a temporary folder, in memory when /dev/shm exists; their times are whole commands
# (process start included), the best of three runs. Operations:
#   colour chain  brightness +0.1, contrast 1.2, saturation 1.3 (vips: linear, linear, recomb + cast;
#                 ImageMagick: -evaluate add, -function polynomial, -modulate in one command)
#   gaussian      sigma 10 (vips gaussblur; ImageMagick -blur 0x10, its separable Gaussian)
#   resize        to 1080 wide (vips resize; ImageMagick -resize 1080x)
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
if have vips; then
    vips black "$work/black.v" $width $height --bands 1
    vips xyz "$work/xy.v" $width $height
    # A photo-like RGBA picture: gradients from the coordinates, noise, opaque alpha.
    vips extract_band "$work/xy.v" "$work/x.v" 0
    vips extract_band "$work/xy.v" "$work/y.v" 1
    vips linear "$work/x.v" "$work/r.v" 0.0632 0 --uchar
    vips linear "$work/y.v" "$work/g.v" 0.0843 0 --uchar
    vips gaussnoise "$work/noise.v" $width $height --mean 128 --sigma 30
    vips cast "$work/noise.v" "$work/b.v" uchar
    vips linear "$work/black.v" "$work/a.v" 1 255 --uchar
    vips bandjoin "$work/r.v $work/g.v $work/b.v $work/a.v" "$work/in.v"
    # Saturation 1.3: out = 1.3 c - 0.3 luminance, alpha kept.
    awk 'BEGIN {
        s = 1.3; lr = 0.2125; lg = 0.7154; lb = 0.0721
        print "4 4"
        printf "%f %f %f 0\n", s + (1 - s) * lr, (1 - s) * lg, (1 - s) * lb
        printf "%f %f %f 0\n", (1 - s) * lr, s + (1 - s) * lg, (1 - s) * lb
        printf "%f %f %f 0\n", (1 - s) * lr, (1 - s) * lg, s + (1 - s) * lb
        print "0 0 0 1"
    }' >"$work/saturation.mat"
    vips_ms[ColourChain]=$(best_of_three "vips linear $work/in.v $work/t1.v '1 1 1 1' '25.5 25.5 25.5 0' --uchar && \
        vips linear $work/t1.v $work/t2.v '1.2 1.2 1.2 1' '-25.6 -25.6 -25.6 0' --uchar && \
        vips recomb $work/t2.v $work/t3.v $work/saturation.mat && vips cast $work/t3.v $work/t4.v uchar")
    vips_ms[GaussianBlurSigma10]=$(best_of_three "vips gaussblur $work/in.v $work/blur.v 10")
    vips_ms[ResizeTo1080Wide]=$(best_of_three "vips resize $work/in.v $work/small.v $(awk "BEGIN { print 1080 / $width }")")
    if [ -n "$im" ]; then
        vips copy "$work/in.v" "$work/in.png[compression=1]"
    fi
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

echo "4032 x 3024 RGBA, megapixels per second (higher is faster); peers include process start and file I/O"
row "operation" "vantor" "vips" "imagemagick"
for op in ColourChain GaussianBlurSigma10 ResizeTo1080Wide BeautyGroup; do
    v=${vips_ms[$op]:-}
    m=${im_ms[$op]:-}
    row "$op" "${ours[$op]:--}" "$([ -n "$v" ] && rate "$v" || echo -)" "$([ -n "$m" ] && rate "$m" || echo -)"
done
row "bandwidth floor" "${ours[MemoryBandwidthFloor]:--}" "" ""
row "parallel copy" "${ours[PassThroughCopy]:--}" "" ""
if [ -n "${ours[ColourChain]:-}" ] && [ -n "${ours[MemoryBandwidthFloor]:-}" ]; then
    awk "BEGIN { printf \"colour chain takes %.1fx the time of one read+write pass\n\", \
        ${ours[MemoryBandwidthFloor]} / ${ours[ColourChain]} }"
fi
