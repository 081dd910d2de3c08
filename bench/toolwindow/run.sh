#!/usr/bin/env bash
# Filling the tool window's list on a page of 200 images, against rendering the 200
# thumbnails alone (target: at most 1.2 times).
# Usage: bench/toolwindow/run.sh BUILD_DIR   (a Release build of the target panel_fill_bench)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"
build=${1:?usage: run.sh BUILD_DIR}
bench=$build/bench/toolwindow/panel_fill_bench
make_work_dir toolwindow
"$bench" make "$work/page200.pdf" 200
"$bench" time "$work/page200.pdf" 9
