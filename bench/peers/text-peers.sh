#!/usr/bin/env bash
# Runs the text benchmarks and blurs an alpha surface of the size the largest text shadow re-blur works on
# (1244x1404 pixels, sigma 100: radius 50 at scale 2) with libvips, where installed, and prints both.
#
#   bench/peers/text-peers.sh [path/to/bench_text]
#
# The vips time is the whole command, so it includes process start; it is the best of three runs.
set -euo pipefail

bench=${1:-build-bench/bin/bench_text}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_filter='Shadow'

if command -v vips >/dev/null 2>&1; then
    vips black "$work/mask.v" 1244 1404
    vips draw_rect "$work/mask.v" 255 300 300 644 804 --fill
    best=""
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        vips gaussblur "$work/mask.v" "$work/out.v" 100 --precision integer
        end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc)
        if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" = 1 ]; then best=$took; fi
    done
    echo "vips gaussblur 1244x1404 sigma 100: ${best} s"
else
    echo "vips not installed: no peer time"
fi
