#!/bin/sh
# Runs the orlenta installed under ROOT (prefix /usr) from there: its libraries must resolve
# inside the root, it must find its plug-in from its own location, and extract the sample into
# TIFF files libtiff reads.
# Usage: installed_tree.sh ROOT SAMPLE.pdf
set -eu
root=$1
sample=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "installed tree: $*" >&2; exit 1; }

exe=$root/usr/bin/orlenta
plugin=$root/usr/lib/orlenta/plug_ins/Orlenta.API
for f in "$exe" "$plugin" "$root/usr/share/man/man1/orlenta.1.gz" \
  "$root/usr/share/bash-completion/completions/orlenta"; do
  [ -f "$f" ] || fail "$f was not installed"
done

# Our own libraries come from the installed root, never from the build tree.
for bin in "$exe" "$plugin"; do
  libs=$(ldd "$bin")
  if echo "$libs" | grep -q 'not found'; then
    echo "$libs" >&2
    fail "$bin: a shared library is not found"
  fi
  if echo "$libs" | grep 'liborlenta_' | grep -qv "=> $root/usr/"; then
    echo "$libs" >&2
    fail "$bin: a library of ours is not the installed one"
  fi
done

export XDG_CONFIG_HOME="$scratch/config"
report=$("$exe" plugins 2>&1) || fail "orlenta plugins failed: $report"
echo "$report" | grep -q "$plugin" || fail "the installed plug-in was not loaded: $report"

"$exe" extract "$sample" -o "$scratch/out" >/dev/null || fail "orlenta extract exited with $?"
count=0
for f in $(find "$scratch/out/$(basename "$sample")" -name '*.tif'); do
  tiffinfo "$f" >/dev/null 2>&1 || fail "$f is not a TIFF file libtiff reads"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no TIFF file was written"
