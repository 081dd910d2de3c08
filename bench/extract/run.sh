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

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }

if [ $# -lt 1 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
  usage
fi
build=$(cd "$1" && pwd) || { echo "run.sh: no build folder $1" >&2; exit 2; }
shift
repeats=3
with_thumbnail=0
with_psd=0
with_workers0=0
names=()
while [ $# -gt 0 ]; do
  case $1 in
    --repeats) repeats=${2:?--repeats needs a number}; shift ;;
    --thumbnail) with_thumbnail=1 ;;
    --psd) with_psd=1 ;;
    --workers0) with_workers0=1 ;;
    -h|--help) usage ;;
    -*) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    *) names+=("$1") ;;
  esac
  shift
done
[ ${#names[@]} -gt 0 ] || names=(big-rgb big-cmyk big-gray1 dct-rgb many-small huge-one)

repo=$(cd "$(dirname "$0")/../.." && pwd)
generator=${MAKE_BENCH_PDFS:-$repo/../shared/bench/make_bench_pdfs.py}
pdf_dir=${BENCH_PDF_DIR:-${TMPDIR:-/tmp}/orlenta-bench-pdfs}
bound=$build/bench/decode_bound/bench_decode_bound
orlenta=$build/orlenta

for tool in "$bound" /usr/bin/time; do
  [ -x "$tool" ] || { echo "run.sh: $tool is missing" >&2; exit 1; }
done
command -v pdfimages >/dev/null || { echo "run.sh: pdfimages is missing (poppler-utils)" >&2; exit 1; }

# The PDFs take a while to make; they are made once and reused.
missing=()
for n in "${names[@]}"; do
  [ -f "$pdf_dir/$n.pdf" ] || missing+=("$n")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ -f "$generator" ] || { echo "run.sh: cannot find $generator (set MAKE_BENCH_PDFS)" >&2; exit 1; }
  echo "making ${missing[*]} in $pdf_dir ..."
  /usr/bin/python3 "$generator" "$pdf_dir" "${missing[@]}"
fi

work=$(mktemp -d "${BENCH_WORK_DIR:-${TMPDIR:-/tmp}}/orlenta-extract.XXXXXX")
config=$work/config  # orlenta's preferences for these runs, away from the user's own
mkdir -p "$config"
trap 'rm -rf "$work"' EXIT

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

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs one command once: appends its wall time (µs) and peak RSS (KiB) to the label's lists.
run_once() {
  local label=$1 pdf=$2
  local out=$work/out
  rm -rf "$out" && mkdir -p "$out" && sync
  local start end cmd
  set_command "$label" "$pdf" "$out"
  start=$(date +%s%N)
  if ! /usr/bin/time -f %M -o "$work/$label.mem" "${cmd[@]}" >"$work/$label.log" 2>&1; then
    echo "run.sh: $label failed on $pdf:" >&2
    tail -5 "$work/$label.log" >&2
    return 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$work/$label.times"
  tail -1 "$work/$label.mem" >>"$work/$label.peaks"
  find "$out" -type f | wc -l >"$work/$label.files"
}

status=0
printf '\n%-11s %-13s %6s %9s %15s %7s %10s %7s\n' pdf command files "time s" "min-max s" "x bound" "peak MiB" "x bound"
for n in "${names[@]}"; do
  pdf=$pdf_dir/$n.pdf
  for label in "${labels[@]}"; do
    rm -f "$work/$label.times" "$work/$label.peaks"
  done
  # Interleaved, so that drift of the machine during the run affects every command alike.
  failed=()
  for ((r = 0; r < repeats; r++)); do
    for label in "${labels[@]}"; do
      [[ " ${failed[*]} " == *" $label "* ]] && continue
      run_once "$label" "$pdf" || failed+=("$label")
    done
  done
  if [[ " ${failed[*]} " == *" bound "* ]]; then
    printf '%-11s %s\n' "$n" "the bound failed: no ratios"
    status=1
    continue
  fi
  bound_us=$(median <"$work/bound.times")
  bound_kb=$(sort -n "$work/bound.peaks" | tail -1)
  for label in "${labels[@]}"; do
    if [[ " ${failed[*]} " == *" $label "* ]]; then
      printf '%-11s %-13s %s\n' "$n" "$label" failed
      status=1
      continue
    fi
    us=$(median <"$work/$label.times")
    lo=$(sort -n "$work/$label.times" | head -1)
    hi=$(sort -n "$work/$label.times" | tail -1)
    kb=$(sort -n "$work/$label.peaks" | tail -1)
    awk -v n="$n" -v l="$label" -v f="$(cat "$work/$label.files")" -v us="$us" -v kb="$kb" \
        -v lo="$lo" -v hi="$hi" -v bus="$bound_us" -v bkb="$bound_kb" \
        'BEGIN { printf "%-11s %-13s %6d %9.3f %7.3f-%-7.3f %7.2f %10.1f %7.2f\n", n, l, f, us / 1e6, lo / 1e6, hi / 1e6, us / bus, kb / 1024, kb / bkb }'
  done
done
exit $status
