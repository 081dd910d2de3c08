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
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }

if [ $# -lt 1 ] || [ "$1" = -h ] || [ "$1" = --help ]; then
  usage
fi
build=$(cd "$1" && pwd) || { echo "run.sh: no build folder $1" >&2; exit 2; }
shift
repeats=5
names=()
while [ $# -gt 0 ]; do
  case $1 in
    --repeats) repeats=${2:?--repeats needs a number}; shift ;;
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
orlenta=$build/orlenta
[ -x "$orlenta" ] || { echo "run.sh: $orlenta is missing" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is missing" >&2; exit 1; }
command -v pdfimages >/dev/null || { echo "run.sh: pdfimages is missing (poppler-utils)" >&2; exit 1; }

missing=()
for n in "${names[@]}"; do
  [ -f "$pdf_dir/$n.pdf" ] || missing+=("$n")
done
if [ ${#missing[@]} -gt 0 ]; then
  [ -f "$generator" ] || { echo "run.sh: cannot find $generator (set MAKE_BENCH_PDFS)" >&2; exit 1; }
  echo "making ${missing[*]} in $pdf_dir ..."
  /usr/bin/python3 "$generator" "$pdf_dir" "${missing[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orlenta-list-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"  # orlenta's preferences for these runs, away from the user's own

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs one command once: appends its wall time (µs) and peak RSS (KiB) to the label's lists.
run_once() {
  local label=$1 pdf=$2 cmd start end
  case $label in
    list) cmd=("$orlenta" list "$pdf" --config-dir "$work/config") ;;
    pdfimages) cmd=(pdfimages -list "$pdf") ;;
  esac
  start=$(date +%s%N)
  if ! /usr/bin/time -f %M -o "$work/$label.mem" "${cmd[@]}" >"$work/$label.out" 2>"$work/$label.err"; then
    echo "run.sh: $label failed on $pdf:" >&2
    tail -5 "$work/$label.err" >&2
    return 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$work/$label.times"
  tail -1 "$work/$label.mem" >>"$work/$label.peaks"
}

status=0
printf '\n%-11s %6s %12s %12s %8s %12s %12s\n' pdf images "list s" "pdfimages s" "ratio" "list MiB" "pdfimages MiB"
for n in "${names[@]}"; do
  pdf=$pdf_dir/$n.pdf
  rm -f "$work"/*.times "$work"/*.peaks
  for ((r = 0; r < repeats; r++)); do
    for label in list pdfimages; do
      run_once "$label" "$pdf" || { status=1; continue 3; }
    done
  done
  images=$(($(wc -l <"$work/list.out") - 2))
  list_us=$(median <"$work/list.times")
  pdfimages_us=$(median <"$work/pdfimages.times")
  printf '%-11s %6d %12.3f %12.3f %8.2f %12.1f %12.1f\n' "$n" "$images" \
    "$(echo "$list_us / 1000000" | bc -l)" "$(echo "$pdfimages_us / 1000000" | bc -l)" \
    "$(echo "$list_us / $pdfimages_us" | bc -l)" \
    "$(echo "$(sort -n "$work/list.peaks" | tail -1) / 1024" | bc -l)" \
    "$(echo "$(sort -n "$work/pdfimages.peaks" | tail -1) / 1024" | bc -l)"
done
exit $status
