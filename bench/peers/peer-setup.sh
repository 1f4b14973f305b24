# Sourced by the peer scripts, after `set -euo pipefail`, with the benchmark binary's name and the script's
# arguments: the checkout's root, the benchmark (the script's first argument, else build-bench/bin/<name>), a
# scratch folder removed on exit, and have().
#   . "$(dirname "$0")/peer-setup.sh" bench_platform "$@"
# The peers come with scripts/install-deps (ImageMagick, libvips, ffmpeg, gifsicle, sqlite3), except Inkscape, the
# peer of bench_table's many-objects row: optional, `apt-get install inkscape`; the row says "no peer" without it.
root="$(cd "$(dirname "$0")/../.." && pwd)"
bench="${2:-$root/build-bench/bin/$1}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
