#!/usr/bin/env bash
# Extraction against the decode-and-write bound and pdfimages -tiff, side by side in one run:
# wall time and peak memory of each on the six benchmark PDFs, with the ratios to the bound.
#
# Usage: bench/extract/run.sh BUILD_DIR [options] [NAME ...]
#   BUILD_DIR     a Release build holding orlenta and bench/decode_bound/bench_decode_bound
#   --repeats N   runs of each command per PDF; the median time is reported (default 3)
#   --thumbnail   also run orlenta extract with --thumbnail
#   --psd         also run orlenta extract with --format psd (and with --thumbnail too, when
#                 both are given)
#   --workers0    also run orlenta extract with --decode-workers 0 (no decoding ahead): as
#                 TIFF, and as PSD when --psd is given; with --thumbnail also, each of those
#                 with the thumbnail too
#   NAME          benchmark PDFs to run (default all six): big-rgb big-cmyk big-gray1 dct-rgb
#                 many-small huge-one
# Environment:
#   MAKE_BENCH_PDFS  the generator (default: ../shared/bench/make_bench_pdfs.py beside the repo)
#   BENCH_PDF_DIR    where the PDFs are made once and kept (default: $TMPDIR/orlenta-bench-pdfs)
#   BENCH_WORK_DIR   where a scratch folder for the outputs is made and removed (default: $TMPDIR)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"

with_thumbnail=0
with_psd=0
with_workers0=0
bench_option() {
  case $1 in
    --thumbnail) with_thumbnail=1 ;;
    --psd) with_psd=1 ;;
    --workers0) with_workers0=1 ;;
    *) return 1 ;;
  esac
}
parse_bench_args 3 "$@"
bound=$build/bench/decode_bound/bench_decode_bound
orlenta=$build/orlenta
need_executables "$bound" /usr/bin/time
need_command pdfimages poppler-utils
make_bench_pdfs
make_work_dir extract
config=$work/config

labels=(bound pdfimages)
if "$orlenta" extract --help >/dev/null 2>&1; then
  labels+=(tiff)
  [ $with_workers0 -eq 0 ] || labels+=(tiff-w0)
  [ $with_thumbnail -eq 0 ] || labels+=(tiff+thumb)
  [ $with_thumbnail -eq 0 ] || [ $with_workers0 -eq 0 ] || labels+=(tiff+thumb-w0)
  [ $with_psd -eq 0 ] || labels+=(psd)
  [ $with_psd -eq 0 ] || [ $with_workers0 -eq 0 ] || labels+=(psd-w0)
  [ $with_psd -eq 0 ] || [ $with_thumbnail -eq 0 ] || labels+=(psd+thumb)
  [ $with_psd -eq 0 ] || [ $with_thumbnail -eq 0 ] || [ $with_workers0 -eq 0 ] ||
    labels+=(psd+thumb-w0)
else
  echo "note: '$orlenta extract --help' failed; orlenta extract is not measured"
fi

# Sets cmd to the command of a label, reading PDF and writing into OUT.
set_command() {
  local label=$1 pdf=$2 out=$3
  local extract=("$orlenta" extract "$pdf" -o "$out" --config-dir "$config")
  case $label in
    bound) cmd=("$bound" "$pdf" "$out") ;;
    pdfimages) cmd=(pdfimages -tiff "$pdf" "$out/img") ;;
    tiff) cmd=("${extract[@]}" --format tiff --no-thumbnail) ;;
    tiff-w0) cmd=("$orlenta" --decode-workers 0 extract "$pdf" -o "$out" --config-dir "$config"
                  --format tiff --no-thumbnail) ;;
    tiff+thumb) cmd=("${extract[@]}" --format tiff --thumbnail) ;;
    tiff+thumb-w0) cmd=("$orlenta" --decode-workers 0 extract "$pdf" -o "$out" --config-dir "$config"
                        --format tiff --thumbnail) ;;
    psd) cmd=("${extract[@]}" --format psd --no-thumbnail) ;;
    psd-w0) cmd=("$orlenta" --decode-workers 0 extract "$pdf" -o "$out" --config-dir "$config"
                 --format psd --no-thumbnail) ;;
    psd+thumb) cmd=("${extract[@]}" --format psd --thumbnail) ;;
    psd+thumb-w0) cmd=("$orlenta" --decode-workers 0 extract "$pdf" -o "$out" --config-dir "$config"
                       --format psd --thumbnail) ;;
  esac
}

# Runs one command once: appends its wall time (µs) and peak RSS (KiB) to the label's lists.
run_once() {
  run_label --peak "$@" || return 1
  find "$work/out" -type f | wc -l >"$work/$1.files"
}

status=0
printf '\n%-11s %-13s %6s %9s %15s %7s %10s %7s\n' pdf command files "time s" "min-max s" "x bound" "peak MiB" "x bound"
for n in "${names[@]}"; do
  pdf=$pdf_dir/$n.pdf
  run_interleaved "$pdf" "${labels[@]}"
  if has_failed bound; then
    printf '%-11s %s\n' "$n" "the bound failed: no ratios"
    status=1
    continue
  fi
  bound_us=$(median <"$work/bound.times")
  bound_kb=$(largest_of "$work/bound.peaks")
  for label in "${labels[@]}"; do
    if has_failed "$label"; then
      printf '%-11s %-13s %s\n' "$n" "$label" failed
      status=1
      continue
    fi
    read -r us lo hi <<<"$(spread_of "$work/$label.times")"
    kb=$(largest_of "$work/$label.peaks")
    awk -v n="$n" -v l="$label" -v f="$(cat "$work/$label.files")" -v us="$us" -v kb="$kb" \
        -v lo="$lo" -v hi="$hi" -v bus="$bound_us" -v bkb="$bound_kb" \
        'BEGIN { printf "%-11s %-13s %6d %9.3f %7.3f-%-7.3f %7.2f %10.1f %7.2f\n", n, l, f, us / 1e6, lo / 1e6, hi / 1e6, us / bus, kb / 1024, kb / bkb }'
  done
done
exit $status
