#!/usr/bin/env bash
# Thumbnail rendering against reading the decoded rows alone, and peak memory by image height.
# Usage: bench/thumbnail/run.sh BUILD_DIR   (a Release build of the target thumbnail_bench)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"
build=${1:?usage: run.sh BUILD_DIR}
bench=$build/bench/thumbnail/thumbnail_bench
make_work_dir thumbnail

for space in rgb cmyk; do
  "$bench" make "$work/$space.pdf" "$space" 4000 3000
  "$bench" time "$work/$space.pdf" 7
done

# Small images, where the thumbnail weighs most against the file: less than twice the
# thumbnail's width, and a little more.
for size in "200 150" "300 225" "1000 750"; do
  read -r w h <<<"$size"
  "$bench" make "$work/small-$w.pdf" rgb "$w" "$h"
  "$bench" time "$work/small-$w.pdf" 201
done

# Peak memory must not grow with the height: 1000 against 20000 rows of the same width.
for rows in 1000 20000; do
  "$bench" make "$work/h$rows.pdf" rgb 4000 "$rows"
  for mode in read render; do
    timed_run --peak "$work/$mode-$rows" "$bench" "$mode" "$work/h$rows.pdf" >/dev/null
    echo "4000 x $rows rgb, $mode: peak RSS $(largest_of "$work/$mode-$rows.peaks") KiB"
  done
done
