#!/usr/bin/python3
"""Reads files written by the TIFF and PSD writers back with independent readers and checks
them against the image samples they were made from.

Usage: validate_outputs.py CASE.json

CASE.json describes one source image and the files written from it:
  {"model": "Gray" | "RGB" | "CMYK" | "Lab" | "Separation" | "IndexedRGB" | "IndexedCMYK" |
             "IndexedLab" | "IndexedGray" | "DeviceN",
   "bits": 8, "components": 1, "width": 2, "height": 2,
   "samples": [[...], ...],   # one list per pixel, the raw sample values of the PDF
   "table": [[...], ...],     # Indexed: the colour-table entries
   "dpi": [x, y],
   "files": [{"path": "...", "format": "tiff" | "psd", "thumbnail": false,
              "compression": 1}, ...]}   # optional: TIFF tag 259 or the PSD compression field

TIFF files are read by libtiff (tiffinfo, tiffdump) and Pillow; PSD files by psd-tools and
Pillow. Exit status 0 when every check holds; otherwise every failed check is printed.
"""

import json
import re
import subprocess
import sys

from PIL import Image
from psd_tools import PSDImage

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def scaled(value, bits):
    """A sample brought to 0..255 as the writers do: scale factor below 8 bits, high byte at 16."""
    if bits == 16:
        return value >> 8
    return value * {1: 255, 2: 85, 4: 17, 8: 1}[bits]


def entry(case, index):
    table = case["table"]
    return table[index] if index < len(table) else [0] * len(table[0])


# ---- TIFF ------------------------------------------------------------------------------------

def tiff_expectation(case):
    """(photometric, bits per sample, samples per pixel, stored samples of each pixel)."""
    model, bits, n = case["model"], case["bits"], case["components"]
    px = case["samples"]
    if model in ("Gray", "RGB", "CMYK", "IndexedRGB"):
        pi = {"Gray": 1, "RGB": 2, "CMYK": 5, "IndexedRGB": 3}[model]
        return pi, bits, n, px
    if model == "DeviceN":
        return (0 if n == 1 else 5), bits, n, px
    if model == "Lab":
        return 8, 8, 3, [[scaled(p[0], bits), (scaled(p[1], bits) - 128) % 256,
                          (scaled(p[2], bits) - 128) % 256] for p in px]
    if model == "Separation":
        return 1, 8, 1, [[255 - scaled(p[0], bits)] for p in px]
    if model == "IndexedCMYK":
        return 5, 8, 4, [entry(case, p[0]) for p in px]
    if model == "IndexedLab":
        return 8, 8, 3, [[e[0], (e[1] - 128) % 256, (e[2] - 128) % 256]
                         for e in (entry(case, p[0]) for p in px)]
    if model == "IndexedGray":
        return 1, 8, 1, [entry(case, p[0]) for p in px]
    raise ValueError(model)


def unpack(row, bits, count):
    """count samples of a row as libtiff hands it over (16-bit samples in host order)."""
    if bits == 16:
        return [row[2 * i] | row[2 * i + 1] << 8 for i in range(count)]
    if bits == 8:
        return list(row[:count])
    per_byte = 8 // bits
    mask = (1 << bits) - 1
    return [(row[i // per_byte] >> (8 - bits * (i % per_byte + 1))) & mask for i in range(count)]


def check_tiff_libtiff(case, path, pi, bps, spp, stored):
    name = f"{path} (libtiff)"
    info = subprocess.run(["tiffinfo", "-d", path], capture_output=True, text=True)
    check(info.returncode == 0, f"{name}: tiffinfo failed: {info.stderr}")
    check("Error" not in info.stderr and "Warning" not in info.stderr,
          f"{name}: tiffinfo complains: {info.stderr.strip()}")
    dump = subprocess.run(["tiffdump", path], capture_output=True, text=True).stdout

    def tag(number):
        m = re.search(rf"\({number}\) \w+ \(\d+\) (\d+)<([^>]*)>", dump)
        return (int(m.group(1)), m.group(2).split()) if m else (0, [])

    check(tag(262)[1] == [str(pi)], f"{name}: photometric {tag(262)[1]}, expected {pi}")
    check(tag(277)[1] == [str(spp)], f"{name}: samples per pixel {tag(277)[1]}, expected {spp}")
    check(tag(258)[1] == [str(bps)] * spp, f"{name}: bits {tag(258)[1]}, expected {bps}")
    dpi = case["dpi"]
    for number, value in ((282, dpi[0]), (283, dpi[1])):
        check(tag(number)[1] and float(tag(number)[1][0]) == value,
              f"{name}: resolution tag {number} is {tag(number)[1]}, expected {value}")
    if pi == 3:
        check(tag(320)[0] == 3 << bps, f"{name}: ColorMap has {tag(320)[0]} values")

    # The strips as libtiff decodes them, row by row.
    hexdata = info.stdout.split("Strip 0:", 1)[1] if "Strip 0:" in info.stdout else ""
    hexdata = re.sub(r"Strip \d+:", " ", hexdata)
    data = bytes(int(h, 16) for h in re.findall(r"\b[0-9a-f]{2}\b", hexdata))
    w, h = case["width"], case["height"]
    row_bytes = (w * spp * bps + 7) // 8
    if not check(len(data) == row_bytes * h, f"{name}: strip of {len(data)} bytes"):
        return
    for y in range(h):
        samples = unpack(data[y * row_bytes:(y + 1) * row_bytes], bps, w * spp)
        for x in range(w):
            got = samples[x * spp:(x + 1) * spp]
            want = stored[y * w + x]
            check(got == want, f"{name}: pixel ({x},{y}) is {got}, expected {want}")


def pillow_tiff_pixel(case, p):
    """What Pillow reports for one source pixel, or None where Pillow has no mode."""
    model, bits = case["model"], case["bits"]
    if model in ("RGB", "CMYK") and bits < 8:
        return None  # Pillow has no mode for these depths; libtiff reads them
    if model == "CMYK" and bits == 16:
        return None  # nor for 16-bit CMYK
    if model == "Gray":
        return p[0] if bits == 16 else scaled(p[0], bits)
    if model in ("RGB", "CMYK"):
        return tuple(scaled(v, bits) for v in p)
    if model == "Lab":  # Pillow's LAB holds a and b unsigned again
        return tuple(scaled(v, bits) for v in p)
    if model == "Separation":
        return 255 - scaled(p[0], bits)
    if model == "IndexedRGB":
        return tuple(entry(case, p[0]))
    if model in ("IndexedCMYK", "IndexedLab"):
        return tuple(entry(case, p[0]))
    if model == "IndexedGray":
        return entry(case, p[0])[0]
    if model == "DeviceN" and case["components"] == 1:
        return 255 - scaled(p[0], bits)
    return None


def check_tiff_pillow(case, path, thumbnail):
    name = f"{path} (Pillow)"
    w = case["width"]
    if pillow_tiff_pixel(case, case["samples"][0]) is None:
        return
    with Image.open(path) as im:
        im.load()
        check(im.size == (w, case["height"]), f"{name}: size {im.size}")
        dpi = im.info.get("dpi")
        check(dpi is not None and tuple(round(float(d)) for d in dpi) == tuple(case["dpi"]),
              f"{name}: dpi {dpi}, expected {case['dpi']}")
        if thumbnail:
            block = im.tag_v2.get(34377)
            check(block is not None and bytes(block)[:4] == b"8BIM",
                  f"{name}: no Photoshop resource block")
        if im.mode == "P":
            im = im.convert("RGB")
        for i, p in enumerate(case["samples"]):
            got = im.getpixel((i % w, i // w))
            want = pillow_tiff_pixel(case, p)
            check(got == want, f"{name}: pixel {i} is {got}, expected {want} (mode {im.mode})")


# ---- PSD -------------------------------------------------------------------------------------

def psd_expectation(case):
    """(mode, depth, channel values of each pixel)."""
    model, bits, n = case["model"], case["bits"], case["components"]
    px = case["samples"]
    if bits == 16 and model in ("Gray", "Separation", "RGB", "CMYK", "Lab", "DeviceN"):
        # 16-bit samples keep all their bits; ink amounts are inverted over 16 bits.
        inv16 = lambda p: [65535 - v for v in p]  # noqa: E731
        mode = {"Gray": 1, "Separation": 1, "RGB": 3, "CMYK": 4, "Lab": 9}.get(model)
        if model == "DeviceN":
            mode = 1 if n == 1 else 7
        inverted = model in ("Separation", "CMYK", "DeviceN")
        return mode, 16, [inv16(p) if inverted else list(p) for p in px]
    s = lambda p: [scaled(v, bits) for v in p]  # noqa: E731
    inv = lambda p: [255 - v for v in p]  # noqa: E731
    if model == "Gray":
        return (0, 1, [[1 - p[0]] for p in px]) if bits == 1 else (1, 8, [s(p) for p in px])
    if model == "Separation":
        return 1, 8, [inv(s(p)) for p in px]
    if model == "RGB":
        return 3, 8, [s(p) for p in px]
    if model == "CMYK":
        return 4, 8, [inv(s(p)) for p in px]
    if model == "Lab":
        return 9, 8, [s(p) for p in px]
    if model == "IndexedRGB":
        return 2, 8, [[p[0]] for p in px]
    if model == "IndexedCMYK":
        return 4, 8, [inv(entry(case, p[0])) for p in px]
    if model == "IndexedLab":
        return 9, 8, [entry(case, p[0]) for p in px]
    if model == "IndexedGray":
        return 1, 8, [entry(case, p[0]) for p in px]
    if model == "DeviceN":
        return (1 if n == 1 else 7), 8, [inv(s(p)) for p in px]
    raise ValueError(model)


def check_psd_tools(case, path, thumbnail):
    name = f"{path} (psd-tools)"
    mode, depth, channels = psd_expectation(case)
    w, h = case["width"], case["height"]
    psd = PSDImage.open(path)
    header = psd._record.header
    rle_bitmap = depth == 1 and psd._record.image_data.compression == 1 and w % 8 != 0
    check(int(psd.color_mode) == mode, f"{name}: colour mode {psd.color_mode}, expected {mode}")
    check(psd.depth == depth, f"{name}: depth {psd.depth}")
    check(psd.channels == len(channels[0]), f"{name}: {psd.channels} channels")
    check((psd.width, psd.height) == (w, h), f"{name}: size {psd.width} x {psd.height}")
    check(len(psd) == 0, f"{name}: has layers")

    resolution = psd.image_resources.get_data(1005)
    if check(resolution is not None, f"{name}: no resolution resource"):
        got = (resolution.horizontal, resolution.vertical)
        # psd-tools hands the 16.16 numbers over as they are stored.
        want = tuple(d << 16 for d in case["dpi"])
        check(got == want, f"{name}: resolution {got}, expected {want}")
        check((resolution.horizontal_unit, resolution.vertical_unit) == (1, 1),
              f"{name}: resolution unit")
    has_thumbnail = psd.image_resources.get_data(1033) is not None
    check(has_thumbnail == thumbnail, f"{name}: thumbnail present {has_thumbnail}")

    if mode == 2:
        palette = psd._record.color_mode_data.value
        for i, e in enumerate(case["table"][:256]):
            got = [palette[i], palette[256 + i], palette[512 + i]]
            check(got == e, f"{name}: palette entry {i} is {got}, expected {e}")

    if rle_bitmap:
        # psd-tools takes a run-length bitmap row for width // 8 bytes, not the whole bytes the
        # rows have: Pillow reads their bits instead (it shows a set bit as 255).
        with Image.open(path) as im:
            for i, values in enumerate(channels):
                got = im.getpixel((i % w, i // w)) // 255
                check(got == values[0], f"{name} (Pillow): pixel {i} is {got}, expected {values}")
        return
    planes = psd._record.image_data.get_data(header, split=True)
    row_bytes = (w + 7) // 8 if depth == 1 else w * depth // 8
    for c, plane in enumerate(planes):
        for y in range(h):
            row = plane[y * row_bytes:(y + 1) * row_bytes]
            if depth == 16:  # big-endian, as every Photoshop number
                values = [row[2 * i] << 8 | row[2 * i + 1] for i in range(w)]
            else:
                values = unpack(row, 1, w) if depth == 1 else list(row)
            for x in range(w):
                got, want = values[x], channels[y * w + x][c]
                check(got == want, f"{name}: channel {c} pixel ({x},{y}) is {got}, expected {want}")


def check_psd_pillow(case, path):
    name = f"{path} (Pillow)"
    mode, depth, channels = psd_expectation(case)
    w = case["width"]
    if depth == 16:
        return  # Pillow has no 16-bit Photoshop modes; psd-tools reads them
    if mode == 7 and PSDImage.open(path)._record.image_data.compression == 1:
        return  # Pillow reads the row counts of its first channel only; psd-tools reads them
    with Image.open(path) as im:
        im.load()
        check(im.size == (w, case["height"]), f"{name}: size {im.size}")
        if mode == 0:
            return  # Pillow opens Photoshop bitmaps; their bits are checked by psd-tools
        if im.mode == "P":
            im = im.convert("RGB")
        for i, values in enumerate(channels):
            got = im.getpixel((i % w, i // w))
            if mode == 2:
                want = tuple(entry(case, case["samples"][i][0]))
            elif mode == 4:  # Pillow reports ink amounts again
                want = tuple(255 - v for v in values)
            elif mode == 7:  # Pillow shows the first channel only
                want = values[0]
            elif len(values) == 1:
                want = values[0]
            else:
                want = tuple(values)
            check(got == want, f"{name}: pixel {i} is {got}, expected {want} (mode {im.mode})")


def check_compression(path, format, want):
    if format == "tiff":
        dump = subprocess.run(["tiffdump", path], capture_output=True, text=True).stdout
        m = re.search(r"\(259\) SHORT \(3\) 1<(\d+)>", dump)
        got = int(m.group(1)) if m else None
    else:
        got = PSDImage.open(path)._record.image_data.compression
    check(got == want, f"{path}: compression {got}, expected {want}")


def main():
    with open(sys.argv[1]) as f:
        case = json.load(f)
    for output in case["files"]:
        path, thumbnail = output["path"], output.get("thumbnail", False)
        if "compression" in output:
            check_compression(path, output["format"], output["compression"])
        if output["format"] == "tiff":
            pi, bps, spp, stored = tiff_expectation(case)
            check_tiff_libtiff(case, path, pi, bps, spp, stored)
            check_tiff_pillow(case, path, thumbnail)
        else:
            check_psd_tools(case, path, thumbnail)
            check_psd_pillow(case, path)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
