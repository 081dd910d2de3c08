#!/usr/bin/env bash
# Cost against work: time per image and peak memory of orlenta extract (decoding ahead, and
# not) and pdfimages -tiff when the work doubles: 4 000 and 8 000 pages of one small image,
# 10 000 and 20 000 tiny images on one page, and the bundled sample extracted into a folder
# that already holds 40 000 files against an empty one.
#
# Usage: bench/scaling/run.sh BUILD_DIR [--repeats N]
#   BUILD_DIR     a build holding orlenta
#   --repeats N   runs of each command; the median is reported (default 3)
# Environment:
#   SCALING_PDF_DIR  where the PDFs are made once and kept (default: $TMPDIR/orlenta-scaling-pdfs)
#   BENCH_WORK_DIR   where a scratch folder for the outputs is made and removed (default: $TMPDIR)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"

parse_bench_args 3 "$@"
[ "$named" -eq 0 ] || usage
orlenta=$build/orlenta
pdf_dir=${SCALING_PDF_DIR:-${TMPDIR:-/tmp}/orlenta-scaling-pdfs}
[ -f "$pdf_dir/tiny-20000.pdf" ] || /usr/bin/python3 "$bench_repo/bench/scaling/make_pdfs.py" "$pdf_dir"
make_work_dir scaling

# Runs "$@" repeats times with a fresh output folder $work/out (made by prepare, if set);
# prints median and min-max wall time, time per image and the largest peak.
measure() {
  local label=$1 images=$2
  shift 2
  rm -f "$work/run.times" "$work/run.peaks"
  for ((r = 0; r < repeats; r++)); do
    fresh_dir "$work/out"
    [ -z "${prepare:-}" ] || { $prepare "$work/out" && sync; }
    timed_run --peak "$work/run" "$@" >"$work/log" 2>&1 ||
      { report_failure "$label failed:" "$work/log" 3; return 1; }
  done
  local us lo hi kb
  read -r us lo hi <<<"$(spread_of "$work/run.times")"
  kb=$(largest_of "$work/run.peaks")
  awk -v l="$label" -v n="$images" -v us="$us" -v lo="$lo" -v hi="$hi" -v kb="$kb" \
    'BEGIN { printf "%-32s %7d %9.3f %7.3f-%-7.3f %9.1f %9.1f\n", l, n, us / 1e6, lo / 1e6, hi / 1e6, us / n, kb / 1024 }'
}

fill_40000() {
  mkdir -p "$1/old"
  (cd "$1/old" && seq -f 'old-%05g.tif' 1 40000 | xargs touch)
}

printf '%-32s %7s %9s %15s %9s %9s\n' run images "time s" "min-max s" "us/image" "peak MiB"
for set in pages-4000:4000 pages-8000:8000 tiny-10000:10000 tiny-20000:20000; do
  name=${set%%:*} n=${set##*:}
  pdf=$pdf_dir/$name.pdf
  extract=(extract "$pdf" -o "$work/out" --config-dir "$work/config" --format tiff --no-thumbnail -q)
  measure "$name orlenta" "$n" "$orlenta" "${extract[@]}"
  measure "$name orlenta --decode-workers 0" "$n" "$orlenta" --decode-workers 0 "${extract[@]}"
  measure "$name pdfimages -tiff" "$n" pdfimages -tiff "$pdf" "$work/out/img"
done
sample=$bench_repo/samples/sample.pdf
extract=(extract "$sample" -o "$work/out" --config-dir "$work/config" -q)
prepare='' measure "sample, empty folder" 10 "$orlenta" "${extract[@]}"
prepare=fill_40000 measure "sample, folder of 40000 files" 10 "$orlenta" "${extract[@]}"
