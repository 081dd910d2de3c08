#!/usr/bin/python3
"""Compares the gray pixels of written TIFF and PSD files with poppler's own decode of the same
PDF image, `pdfimages -png` (which puts an Indexed image through its colour table).

Usage: compare_with_pdfimages.py PDF PAGE FILE...

PAGE counts from 1; the page's first image is taken. Every FILE (.tif or .psd) must hold one
gray channel equal, pixel for pixel, to what poppler shows. Exit status 0 when all do; otherwise
the differences are printed.
"""

import glob
import os
import subprocess
import sys
import tempfile

from PIL import Image
from psd_tools import PSDImage


def poppler_gray(pdf, page):
    with tempfile.TemporaryDirectory() as folder:
        prefix = os.path.join(folder, "img")
        subprocess.run(["pdfimages", "-png", "-f", page, "-l", page, pdf, prefix], check=True)
        first = sorted(glob.glob(prefix + "-*.png"))[0]
        with Image.open(first) as im:
            im.load()
            if im.mode == "RGB":
                # A gray table shown as RGB: the three channels must agree.
                r, g, b = im.split()
                if list(r.getdata()) != list(g.getdata()) or list(r.getdata()) != list(b.getdata()):
                    sys.exit(f"{first}: poppler's decode is not gray")
                return r.size, list(r.getdata())
            return im.size, list(im.convert("L").getdata())


def written_gray(path):
    if path.endswith(".psd"):
        psd = PSDImage.open(path)
        header = psd._record.header
        planes = psd._record.image_data.get_data(header, split=True)
        if len(planes) != 1 or psd.depth != 8:
            return None, f"{len(planes)} channels of depth {psd.depth}"
        return (psd.width, psd.height), list(planes[0])
    with Image.open(path) as im:
        im.load()
        if im.mode != "L":
            return None, f"mode {im.mode}"
        return im.size, list(im.getdata())


def main():
    pdf, page, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    size, expected = poppler_gray(pdf, page)
    failed = False
    for path in files:
        got_size, got = written_gray(path)
        if got_size is None:
            print(f"{path}: not one 8-bit gray channel ({got})")
            failed = True
            continue
        if got_size != size:
            print(f"{path}: size {got_size}, poppler {size}")
            failed = True
            continue
        wrong = [i for i, (a, b) in enumerate(zip(got, expected)) if a != b]
        if wrong:
            i = wrong[0]
            print(f"{path}: {len(wrong)} of {len(got)} pixels differ; pixel {i} is {got[i]}, "
                  f"poppler {expected[i]}")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
