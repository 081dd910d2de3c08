#!/usr/bin/python3
"""Checks `orlenta list --json` output against `pdfimages -list` of the same PDF.

Usage: compare_list_with_pdfimages.py LIST.json FILE.pdf [EXTRA]

pdfimages reads the PDF with poppler, an implementation of its own. For every page, the
images the tool window lists (image XObjects drawn by the page itself, so pdfimages' soft
masks, inline images and form images are left out) must be pdfimages' images in the same
order, with the same object number, size and bits per component; the resolution within 1
(pdfimages rounds, the tool window truncates); the decoded length ceil(w * comp * bpc / 8) * h
from pdfimages' component count; the stored length within pdfimages' rounding of its size. EXTRA (default 0) is the number of
images pdfimages finds inside forms, which the page's own list does not have: they are
passed over where the listed object number does not match.
Prints each mismatch and exits 1 when there is one.
"""
import json
import math
import subprocess
import sys


def pdfimages_rows(pdf):
    out = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True,
                         check=True).stdout.splitlines()
    rows = []
    for line in out[2:]:
        f = line.split()
        if f[2] not in ("image", "stencil") or f[10] == "[inline]":
            continue
        rows.append({"page": int(f[0]), "width": int(f[3]), "height": int(f[4]),
                     "comp": int(f[6]), "bpc": int(f[7]), "object": int(f[10]),
                     "xppi": float(f[12]), "yppi": float(f[13]), "size": f[14]})
    return rows


def stored_bytes(size):
    """pdfimages' size column: 448B, 38.4K, 1.2M; returns (low, high) bytes."""
    units = {"B": 1, "K": 1024, "M": 1024 ** 2, "G": 1024 ** 3}
    value, unit = float(size[:-1]), units[size[-1]]
    if unit == 1:
        return value, value
    half = 0.05 if "." in size else 0.5
    return (value - half) * unit, (value + half) * unit


def main():
    listed = json.load(open(sys.argv[1]))
    rows = pdfimages_rows(sys.argv[2])
    extra = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    problems = []
    if len(listed) + extra != len(rows):
        problems.append("%d images listed and %d in forms, pdfimages has %d" %
                        (len(listed), extra, len(rows)))
    # Pair each listed image with pdfimages' next one of its page and object, passing over
    # as many form images as were declared.
    pairs, at, skipped = [], 0, 0
    for ours in listed:
        while (at < len(rows) and skipped < extra and
               (rows[at]["page"], rows[at]["object"]) != (ours["page"], ours["object"])):
            at, skipped = at + 1, skipped + 1
        if at < len(rows):
            pairs.append((ours, rows[at]))
            at += 1
    for ours, theirs in pairs:
        where = "page %d image %d" % (ours["page"], ours["image"])
        for key in ("page", "width", "height", "object"):
            if ours[key] != theirs[key]:
                problems.append("%s: %s %s, pdfimages %s" % (where, key, ours[key], theirs[key]))
        if ours["bitsPerComponent"] != theirs["bpc"]:
            problems.append("%s: bpc %d, pdfimages %d" % (where, ours["bitsPerComponent"],
                                                         theirs["bpc"]))
        for key, ppi in (("xResolution", "xppi"), ("yResolution", "yppi")):
            if abs(ours[key] - theirs[ppi]) > 1:
                problems.append("%s: %s %s, pdfimages %s" % (where, key, ours[key], theirs[ppi]))
        decoded = math.ceil(theirs["width"] * theirs["comp"] * theirs["bpc"] / 8) * theirs["height"]
        if ours["decodedLength"] != decoded:
            problems.append("%s: decoded %d, expected %d" % (where, ours["decodedLength"], decoded))
        low, high = stored_bytes(theirs["size"])
        if not low <= ours["storedLength"] <= high:
            problems.append("%s: stored %d, pdfimages %s" % (where, ours["storedLength"],
                                                            theirs["size"]))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
