#!/usr/bin/env bash
# Compression against no compression and against libtiff recompressing the uncompressed files:
# wall time (median of several runs, interleaved) and the total size of the files written, on
# the six benchmark PDFs.
#
#   tiff        orlenta extract --format tiff --compress none
#   deflate     ... --compress deflate          (zlib's default level, horizontal predictor)
#   lzw         ... --compress lzw              (horizontal predictor)
#   packbits    ... --compress packbits
#   tiffcp-zip  tiffcp -c zip on every file of the uncompressed run (what `tiff` + tiffcp costs
#               over `tiff` alone)
#   psd         ... --format psd --compress none
#   rle         ... --format psd --compress rle
#   pdfimages   pdfimages -tiff, for its file sizes
#
# Ratios printed per PDF: deflate / (tiff + tiffcp-zip), (deflate - tiff) / tiffcp-zip,
# packbits / tiff, rle / psd; sizes against the uncompressed run and against pdfimages -tiff.
#
# Usage: bench/compress/run.sh BUILD_DIR [--repeats N] [NAME ...]
#   BUILD_DIR     a build holding orlenta
#   --repeats N   runs of each command per PDF; the median time is reported (default 3)
#   NAME          benchmark PDFs to run (default all six): big-rgb big-cmyk big-gray1 dct-rgb
#                 many-small huge-one
# Environment:
#   MAKE_BENCH_PDFS  the generator (default: ../shared/bench/make_bench_pdfs.py beside the repo)
#   BENCH_PDF_DIR    where the PDFs are made once and kept (default: $TMPDIR/orlenta-bench-pdfs)
#   BENCH_WORK_DIR   where a scratch folder for the outputs is made and removed (default: $TMPDIR)
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"

parse_bench_args 3 "$@"
orlenta=$build/orlenta
need_executables "$orlenta" /usr/bin/tiffcp /usr/bin/pdfimages
make_bench_pdfs
make_work_dir compress
config=$work/config

labels=(tiff deflate lzw packbits tiffcp-zip psd rle pdfimages)

# Recompresses every TIFF below $1 into $2 with tiffcp, as one timed command.
recompress() {
  local from=$1 to=$2 f
  mkdir -p "$to"
  while IFS= read -r -d '' f; do
    /usr/bin/tiffcp -c zip "$f" "$to/$(basename "$(dirname "$f")")-$(basename "$f")"
  done < <(find "$from" -name '*.tif' -print0)
}

set_command() {
  local label=$1 pdf=$2 out=$3
  local extract=("$orlenta" extract "$pdf" -o "$out" --config-dir "$config" --no-thumbnail -q)
  case $label in
    tiff) cmd=("${extract[@]}" --format tiff --compress none) ;;
    deflate|lzw|packbits) cmd=("${extract[@]}" --format tiff --compress "$label") ;;
    psd) cmd=("${extract[@]}" --format psd --compress none) ;;
    rle) cmd=("${extract[@]}" --format psd --compress rle) ;;
    tiffcp-zip) cmd=(recompress "$work/plain" "$out") ;;
    pdfimages) cmd=(/usr/bin/pdfimages -tiff "$pdf" "$out/img") ;;
  esac
}

# One run of a label; the runs after it need its files, so a failure ends the script.
run_once() {
  local label=$1
  run_label "$@" || exit 1
  du -sb --apparent-size "$work/out" | cut -f1 >"$work/$label.bytes"
  if [ "$label" = tiff ]; then
    rm -rf "$work/plain" && mv "$work/out" "$work/plain"  # what tiffcp recompresses
  fi
}

printf '\n%-11s %-10s %9s %11s %10s %9s\n' pdf command "time s" "MB written" "x none" "x pdfimg"
for n in "${names[@]}"; do
  pdf=$pdf_dir/$n.pdf
  run_interleaved "$pdf" "${labels[@]}"
  declare -A us bytes
  for label in "${labels[@]}"; do
    us[$label]=$(median <"$work/$label.times")
    bytes[$label]=$(cat "$work/$label.bytes")
  done
  for label in "${labels[@]}"; do
    base=${bytes[tiff]}
    [ "$label" = psd ] || [ "$label" = rle ] && base=${bytes[psd]}
    awk -v n="$n" -v l="$label" -v us="${us[$label]}" -v b="${bytes[$label]}" -v base="$base" \
        -v pi="${bytes[pdfimages]}" \
        'BEGIN { printf "%-11s %-10s %9.3f %11.1f %10.3f %9.3f\n", n, l, us / 1e6, b / 1e6, b / base, b / pi }'
  done
  awk -v n="$n" -v d="${us[deflate]}" -v t="${us[tiff]}" -v z="${us[tiffcp-zip]}" \
      -v p="${us[packbits]}" -v psd="${us[psd]}" -v rle="${us[rle]}" \
      'BEGIN { printf "%-11s ratios: deflate/(tiff+tiffcp) %.2f  (deflate-tiff)/tiffcp %.2f  packbits/tiff %.2f  rle/psd %.2f\n", n, d / (t + z), (d - t) / z, p / t, rle / psd }'
done
