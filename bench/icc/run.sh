#!/usr/bin/env bash
# What carrying ICC profiles into the files costs: orlenta extract with profiles (the default)
# against --no-icc, on the six benchmark PDFs and on ICC-based variants of them (every device
# image given an ICCBased space: gray, RGB and CMYK profiles of the test fixtures), median wall
# time of interleaved runs and the ratio.
#
# Usage: bench/icc/run.sh BUILD_DIR [--repeats N] [NAME ...]
#   BUILD_DIR     a Release build holding orlenta
#   --repeats N   runs of each command per PDF; the median time is reported (default 5)
#   NAME          benchmark PDFs (default all six): big-rgb big-cmyk big-gray1 dct-rgb
#                 many-small huge-one
# Environment:
#   ICC_PROFILES_TOOL  bench_icc_profiles of any build with the tests (default: BUILD_DIR's,
#                      else build/'s)
#   MAKE_BENCH_PDFS    the generator (default: ../shared/bench/make_bench_pdfs.py beside the repo)
#   BENCH_PDF_DIR      where the PDFs are made once and kept (default: $TMPDIR/orlenta-bench-pdfs)
#   BENCH_WORK_DIR     where a scratch folder for the outputs is made and removed (default: $TMPDIR)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"

parse_bench_args 5 "$@"
here=$(cd "$(dirname "$0")" && pwd)
orlenta=$build/orlenta
tool=${ICC_PROFILES_TOOL:-$build/bench/icc/bench_icc_profiles}
[ -x "$tool" ] || tool=$bench_repo/build/bench/icc/bench_icc_profiles
need_executables "$orlenta" "$tool"
need_command mutool mupdf-tools
make_bench_pdfs
make_work_dir icc-bench
mkdir -p "$work/pdfs"
"$tool" "$work"
for n in "${names[@]}"; do
  mutool run "$here/make_icc_variant.js" "$pdf_dir/$n.pdf" "$work/pdfs/$n-icc.pdf" \
    "$work/gray.icc" "$work/rgb.icc" "$work/cmyk.icc" >/dev/null
done

# One run, with profiles (on) or without (off): appends the wall time in µs to
# $work/LABEL.times.
run_once() {
  local label=$1 pdf=$2 option=--icc
  [ "$label" = on ] || option=--no-icc
  fresh_dir "$work/out"
  timed_run "$work/$label" "$orlenta" extract "$pdf" -o "$work/out" --config-dir "$work/config" \
    --no-thumbnail --no-progress -q "$option" >"$work/log" 2>&1 ||
    { report_failure "$label failed on $pdf" "$work/log" 3; exit 1; }
  find "$work/out" -name '*.tif' -exec tiffinfo {} + 2>/dev/null | grep -c "ICC Profile" \
    >"$work/$label.profiles" || true
}

labels=(off on)
printf '\n%-15s %6s %10s %10s %8s %9s\n' pdf files "no-icc s" "icc s" "ratio" profiles
for n in "${names[@]}"; do
  for pdf in "$pdf_dir/$n.pdf" "$work/pdfs/$n-icc.pdf"; do
    run_interleaved "$pdf" "${labels[@]}"
    off=$(median <"$work/off.times")
    on=$(median <"$work/on.times")
    files=$(find "$work/out" -type f | wc -l)
    printf '%-15s %6d %10.2f %10.2f %8.3f %9d\n' "$(basename "$pdf" .pdf)" "$files" \
      "$(echo "$off / 1000000" | bc -l)" "$(echo "$on / 1000000" | bc -l)" \
      "$(echo "$on / $off" | bc -l)" "$(cat "$work/on.profiles")"
  done
done
