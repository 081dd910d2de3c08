#!/usr/bin/env bash
# Byte identity of written files between two builds: extracts the bundled sample and every PDF
# of a folder as TIFF and PSD, with and without thumbnail, in both byte orders, with each
# build, and compares every file.
#
# Usage: bench/identity/run.sh REFERENCE_BUILD BUILD [PDF_DIR]
#   PDF_DIR defaults to ../shared/corpus beside the repo.
set -uo pipefail
# shellcheck source-path=SCRIPTDIR source=../lib/measure.sh
source "$(dirname "$0")/../lib/measure.sh"

[ $# -ge 2 ] || usage
ref=$(cd "$1" && pwd) || exit 2
new=$(cd "$2" && pwd) || exit 2
pdf_dir=${3:-$bench_repo/../shared/corpus}
make_work_dir identity

pdfs=("$bench_repo/samples/sample.pdf" "$pdf_dir"/*.pdf)
for side in ref new; do
  build=$ref
  [ $side = new ] && build=$new
  for pdf in "${pdfs[@]}"; do
    for format in tiff psd; do
      for thumb in --thumbnail --no-thumbnail; do
        for order in pc mac; do
          out=$work/$side/$(basename "$pdf")/$format$thumb-$order
          mkdir -p "$out" "$work/config-$side"
          "$build/orlenta" extract "$pdf" -o "$out" --format $format $thumb --byte-order $order \
            --config-dir "$work/config-$side" >"$out.log" 2>&1
          echo $? >"$out.status"
        done
      done
    done
  done
done

files=$(cd "$work/ref" && find . -type f -not -name '*.log' | wc -l)
if diff -r -x "*.log" "$work/ref" "$work/new" >"$work/diff"; then
  echo "identical: $files files (outputs and exit statuses) from ${#pdfs[@]} PDFs"
else
  echo "DIFFERENT:"
  head -40 "$work/diff"
  exit 1
fi
