#!/usr/bin/env bash
# Thumbnail rendering against reading the decoded rows alone, and peak memory by image height.
# Usage: bench/thumbnail/run.sh BUILD_DIR   (a Release build of the target thumbnail_bench)
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR}
bench=$build/bench/thumbnail/thumbnail_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for space in rgb cmyk; do
  "$bench" make "$work/$space.pdf" "$space" 4000 3000
  "$bench" time "$work/$space.pdf" 7
done

# Peak memory must not grow with the height: 1000 against 20000 rows of the same width.
for rows in 1000 20000; do
  "$bench" make "$work/h$rows.pdf" rgb 4000 "$rows"
  for mode in read render; do
    kb=$(/usr/bin/time -f %M "$bench" "$mode" "$work/h$rows.pdf" 2>&1 >/dev/null | tail -1)
    echo "4000 x $rows rgb, $mode: peak RSS $kb KiB"
  done
done
