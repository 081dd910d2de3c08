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
set -euo pipefail

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 2; }
[ $# -ge 1 ] && [ "$1" != -h ] && [ "$1" != --help ] || usage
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

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
generator=${MAKE_BENCH_PDFS:-$repo/../shared/bench/make_bench_pdfs.py}
pdf_dir=${BENCH_PDF_DIR:-${TMPDIR:-/tmp}/orlenta-bench-pdfs}
orlenta=$build/orlenta
tool=${ICC_PROFILES_TOOL:-$build/bench/icc/bench_icc_profiles}
[ -x "$tool" ] || tool=$repo/build/bench/icc/bench_icc_profiles
for t in "$orlenta" "$tool"; do
  [ -x "$t" ] || { echo "run.sh: $t is missing" >&2; exit 1; }
done
command -v mutool >/dev/null || { echo "run.sh: mutool is missing (mupdf-tools)" >&2; exit 1; }

missing=()
for n in "${names[@]}"; do
  [ -f "$pdf_dir/$n.pdf" ] || missing+=("$n")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "making ${missing[*]} in $pdf_dir ..."
  /usr/bin/python3 "$generator" "$pdf_dir" "${missing[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/orlenta-icc-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/pdfs"
"$tool" "$work"
for n in "${names[@]}"; do
  mutool run "$here/make_icc_variant.js" "$pdf_dir/$n.pdf" "$work/pdfs/$n-icc.pdf" \
    "$work/gray.icc" "$work/rgb.icc" "$work/cmyk.icc" >/dev/null
done

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run: appends the wall time in µs to $work/LABEL.times.
run_once() {
  local label=$1 pdf=$2 option=$3
  rm -rf "$work/out" && mkdir -p "$work/out" && sync
  local start end
  start=$(date +%s%N)
  "$orlenta" extract "$pdf" -o "$work/out" --config-dir "$work/config" --no-thumbnail \
    --no-progress -q "$option" >"$work/log" 2>&1 || {
    echo "run.sh: $label failed on $pdf" >&2
    tail -3 "$work/log" >&2
    exit 1
  }
  end=$(date +%s%N)
  echo $(((end - start) / 1000)) >>"$work/$label.times"
  find "$work/out" -name '*.tif' -exec tiffinfo {} + 2>/dev/null | grep -c "ICC Profile" \
    >"$work/$label.profiles" || true
}

printf '\n%-15s %6s %10s %10s %8s %9s\n' pdf files "no-icc s" "icc s" "ratio" profiles
for n in "${names[@]}"; do
  for pdf in "$pdf_dir/$n.pdf" "$work/pdfs/$n-icc.pdf"; do
    rm -f "$work"/*.times
    # Interleaved, so that drift of the machine affects both alike.
    for ((r = 0; r < repeats; r++)); do
      run_once off "$pdf" --no-icc
      run_once on "$pdf" --icc
    done
    off=$(median <"$work/off.times")
    on=$(median <"$work/on.times")
    files=$(find "$work/out" -type f | wc -l)
    printf '%-15s %6d %10.2f %10.2f %8.3f %9d\n' "$(basename "$pdf" .pdf)" "$files" \
      "$(echo "$off / 1000000" | bc -l)" "$(echo "$on / 1000000" | bc -l)" \
      "$(echo "$on / $off" | bc -l)" "$(cat "$work/on.profiles")"
  done
done
