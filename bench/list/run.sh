#!/usr/bin/env bash
# orlenta list against pdfimages -list on the six benchmark PDFs: median wall time and peak
# memory of each, and their ratio. orlenta list drives the tool window with thumbnails off and
# decodes no image data, so it should stay within twice pdfimages' time.
#
# Usage: bench/list/run.sh BUILD_DIR [--repeats N] [NAME ...]
#   BUILD_DIR     a Release build holding orlenta and its plug-in
#   --repeats N   runs of each command per PDF, interleaved; the median is reported (default 5)
#   NAME          benchmark PDFs to run (default all six): big-rgb big-cmyk big-gray1 dct-rgb
#                 many-small huge-one
# Environment:
#   MAKE_BENCH_PDFS  the generator (default: ../shared/bench/make_bench_pdfs.py beside the repo)
#   BENCH_PDF_DIR    where the PDFs are made once and kept (default: $TMPDIR/orlenta-bench-pdfs)
#   BENCH_WORK_DIR   where a scratch folder for the outputs is made and removed (default: $TMPDIR)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"

parse_bench_args 5 "$@"
orlenta=$build/orlenta
need_executables "$orlenta" /usr/bin/time
need_command pdfimages poppler-utils
make_bench_pdfs
make_work_dir list-bench

# Runs one command once: appends its wall time (µs) and peak RSS (KiB) to the label's lists.
run_once() {
  local label=$1 pdf=$2 cmd
  case $label in
    list) cmd=("$orlenta" list "$pdf" --config-dir "$work/config") ;;
    pdfimages) cmd=(pdfimages -list "$pdf") ;;
  esac
  timed_run --peak "$work/$label" "${cmd[@]}" >"$work/$label.out" 2>"$work/$label.err" ||
    { report_failure "$label failed on $pdf:" "$work/$label.err" 5; return 1; }
}

labels=(list pdfimages)
status=0
printf '\n%-11s %6s %12s %12s %8s %12s %12s\n' pdf images "list s" "pdfimages s" "ratio" "list MiB" "pdfimages MiB"
for n in "${names[@]}"; do
  pdf=$pdf_dir/$n.pdf
  run_interleaved "$pdf" "${labels[@]}"
  [ ${#failed[@]} -eq 0 ] || { status=1; continue; }
  images=$(($(wc -l <"$work/list.out") - 2))
  list_us=$(median <"$work/list.times")
  pdfimages_us=$(median <"$work/pdfimages.times")
  printf '%-11s %6d %12.3f %12.3f %8.2f %12.1f %12.1f\n' "$n" "$images" \
    "$(echo "$list_us / 1000000" | bc -l)" "$(echo "$pdfimages_us / 1000000" | bc -l)" \
    "$(echo "$list_us / $pdfimages_us" | bc -l)" \
    "$(echo "$(largest_of "$work/list.peaks") / 1024" | bc -l)" \
    "$(echo "$(largest_of "$work/pdfimages.peaks") / 1024" | bc -l)"
done
exit $status
