#!/usr/bin/python3
"""Checks files written with an alpha channel against the colour and alpha they must hold.

Usage: check_alpha.py CASE.json

CASE.json: {"width": w, "height": h,
            "bits": 8 | 16,              # depth of the TIFF's samples
            "photometric": n,            # of the TIFF
            "psd_mode": n,               # of the PSD (at the TIFF's depth)
            "colour": [[...], ...],      # each pixel's colour at the TIFF's depth, as the page
                                         # means it (Lab: L, a, b unsigned)
            "alpha": [[a], ...],         # each pixel's alpha, 0..255
            "tolerance": 0,              # allowed difference of colour values (a matte undone)
            "pdf": "in.pdf" or "",       # compare with MuPDF's rendering of its first page
            "tiff": [...], "psd": [...]}

TIFF files are read by libtiff (tiffdump, tiffinfo -d, and tiffcmp, which must find each the
same as the first) and, where it has a mode, Pillow; each PSD by psd-tools, whose channel data must be the colour channels and then the alpha, and whose
composite of a Grayscale or RGB document must carry that alpha as transparency; MuPDF's own
rendering of the page (the image at its size) must have the same alpha. Exit status 0 when every check holds.
"""

import json
import re
import subprocess
import sys
import tempfile

from PIL import Image
from psd_tools import PSDImage

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def close(got, want, tolerance):
    return len(got) == len(want) and all(abs(g - w) <= tolerance for g, w in zip(got, want))


def tiff_pixels(case):
    """Each pixel's samples as the TIFF must store them."""
    out = []
    for colour, (a,) in zip(case["colour"], case["alpha"]):
        c = list(colour)
        if case["photometric"] == 8:
            c = [c[0], (c[1] - 128) % 256, (c[2] - 128) % 256]
        out.append(c + [a * 257 if case["bits"] == 16 else a])
    return out


def check_tiff(case, path):
    dump = subprocess.run(["tiffdump", path], capture_output=True, text=True).stdout

    def tag(number):
        m = re.search(rf"\({number}\) \w+ \(\d+\) (\d+)<([^>]*)>", dump)
        return m.group(2).split() if m else []

    spp = len(case["colour"][0]) + 1
    check(tag(338) == ["2"], f"{path}: ExtraSamples {tag(338)}, expected unassociated alpha")
    check(tag(277) == [str(spp)], f"{path}: samples per pixel {tag(277)}, expected {spp}")
    check(tag(262) == [str(case["photometric"])], f"{path}: photometric {tag(262)}")
    check(tag(258) == [str(case["bits"])] * spp, f"{path}: bits {tag(258)}")
    check(tag(320) == [], f"{path}: a colour map beside the alpha")
    info = subprocess.run(["tiffinfo", "-d", path], capture_output=True, text=True)
    check("Error" not in info.stderr and "Warning" not in info.stderr,
          f"{path}: tiffinfo complains: {info.stderr.strip()}")
    check("Extra Samples: 1<unassoc-alpha>" in info.stdout, f"{path}: libtiff sees no alpha")
    hexdata = info.stdout.split("Strip 0:", 1)[1] if "Strip 0:" in info.stdout else ""
    data = bytes(int(h, 16) for h in re.findall(r"\b[0-9a-f]{2}\b", hexdata))
    step = case["bits"] // 8
    values = [data[i] | data[i + 1] << 8 for i in range(0, len(data), 2)] if step == 2 \
        else list(data)
    want = tiff_pixels(case)
    for i, pixel in enumerate(want):
        got = values[i * spp:(i + 1) * spp]
        tolerance = case["tolerance"] * (257 if step == 2 else 1)
        check(close(got[:-1], pixel[:-1], tolerance) and got[-1:] == pixel[-1:],
              f"{path}: pixel {i} is {got}, expected {pixel}")

    mode = {(1, 2): "LA", (2, 4): "RGBA"}.get((case["photometric"], spp))
    if mode and case["bits"] == 8:
        with Image.open(path) as im:
            check(im.mode == mode, f"{path}: Pillow reads mode {im.mode}, expected {mode}")
            for i, pixel in enumerate(want):
                got = im.getpixel((i % case["width"], i // case["width"]))
                check(close(list(got)[:-1], pixel[:-1], case["tolerance"]) and
                      got[-1] == pixel[-1], f"{path} (Pillow): pixel {i} is {got}, "
                                            f"expected {pixel}")


def check_psd(case, path):
    psd = PSDImage.open(path)
    colours = len(case["colour"][0])
    check(psd.channels == colours + 1, f"{path}: {psd.channels} channels, expected "
                                       f"{colours + 1}")
    check(int(psd.color_mode) == case["psd_mode"], f"{path}: mode {int(psd.color_mode)}")
    check(psd.depth == case["bits"], f"{path}: depth {psd.depth}, expected {case['bits']}")
    record = psd._record
    channels = record.image_data.get_data(record.header, split=True)
    wide = case["bits"] == 16
    top = 65535 if wide else 255
    if wide:  # big-endian 16-bit samples; the alpha is the mask's 8 bits times 257
        channels = [[c[i] << 8 | c[i + 1] for i in range(0, len(c), 2)] for c in channels]
    n = case["width"] * case["height"]
    for i in range(n):
        colour = case["colour"][i]
        if case["psd_mode"] == 4:
            colour = [top - v for v in colour]
        got = [channels[c][i] for c in range(len(channels))]
        want = colour + [a * 257 if wide else a for a in case["alpha"][i]]
        tolerance = case["tolerance"] * (257 if wide else 1)
        check(close(got[:-1], want[:-1], tolerance) and got[-1:] == want[-1:],
              f"{path}: pixel {i} is {got}, expected {want}")
    # psd-tools composites Grayscale and RGB documents with the extra channel as transparency
    # (CMYK ones it composites without it, Lab ones with the wrong channel as alpha).
    if case["psd_mode"] in (1, 3):
        composite = psd.composite()
        check("A" in composite.getbands(),
              f"{path}: psd-tools composites mode {composite.mode}, without transparency")
        if "A" in composite.getbands():
            got = list(composite.getchannel("A").getdata())
            check(got == [a for (a,) in case["alpha"]], f"{path}: psd-tools transparency {got}")


def check_mupdf(case, path):
    """MuPDF's rendering of the page, which is the image at its own size, with transparency."""
    with tempfile.TemporaryDirectory() as scratch:
        png = f"{scratch}/page.png"
        r = subprocess.run(["mutool", "draw", "-q", "-r", "72", "-c", "rgba", "-o", png,
                            case["pdf"], "1"], capture_output=True)
        if not check(r.returncode == 0, f"mutool draw failed: {r.stderr}"):
            return
        drawn = Image.open(png).convert("RGBA")
        check(drawn.size == (case["width"], case["height"]), f"MuPDF draws {drawn.size}")
        alphas = [p[3] for p in drawn.getdata()]
        want = [a for (a,) in case["alpha"]]
        check(all(abs(g - w) <= 1 for g, w in zip(alphas, want)),
              f"MuPDF's alpha {alphas} differs from the files' {want}")


def main():
    with open(sys.argv[1]) as f:
        case = json.load(f)
    for path in case["tiff"]:
        check_tiff(case, path)
        if path != case["tiff"][0]:
            cmp = subprocess.run(["tiffcmp", case["tiff"][0], path], capture_output=True,
                                 text=True)
            check(cmp.returncode == 0, f"{path}: tiffcmp finds it differs from "
                                       f"{case['tiff'][0]}: {cmp.stdout.strip()}")
    for path in case["psd"]:
        check_psd(case, path)
    if case["pdf"]:
        check_mupdf(case, case["pdf"])
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
