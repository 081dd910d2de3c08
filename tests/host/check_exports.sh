#!/bin/sh
# The plug-in's only exported dynamic symbol is its entry point.
set -eu
symbols=$(nm -D --defined-only "$1" | awk '{print $3}')
if [ "$symbols" != "PlugInMain" ]; then
  echo "exported symbols of $1:" >&2
  echo "$symbols" >&2
  exit 1
fi
