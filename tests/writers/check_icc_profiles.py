#!/usr/bin/python3
"""Checks the ICC profile of files written from one ICC-based (or device) image.

Usage: check_icc_profiles.py CASE.json

CASE.json: {"model": "Gray" | "RGB" | "CMYK" | "Lab" | "IndexedRGB" | "IndexedCMYK",
            "width": w, "height": h, "samples": [[...], ...], "table": [[...], ...],
            "profile": "profile.icc",   # the profile the PDF's image carries
            "embedded": true,           # whether the files must carry it
            "files": [{"path": ..., "format": "tiff" | "psd"}, ...],
            "plain": "written without kSaveIccProfile.tif"}

Every reader must find exactly the PDF's profile, or none: tiffinfo, exiftool and Pillow for
TIFF, psd-tools and exiftool for PSD. With a profile, each file converted to sRGB through its
embedded profile (tificc for TIFF, ImageMagick for palette TIFF and PSD, Pillow for
Indexed-mode PSD) must match Little
CMS's own conversion of the PDF's samples with the PDF's profile within a small colour
difference. (Debian's MuPDF is built without colour management: it draws ICCBased images as
their device family, so its rendering cannot be the reference.) Exit status 0 when every check holds.
"""

import io
import json
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image, ImageCms
from psd_tools import PSDImage
from psd_tools.constants import Resource

MAX_DELTA_E = 3.0
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(args):
    return subprocess.run(args, capture_output=True)


def exiftool_profile(path):
    return run(["exiftool", "-b", "-ICC_Profile", path]).stdout


def srgb_to_lab(rgb):
    def linear(c):
        c /= 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(float(v)) for v in rgb)
    x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047
    y = 0.2126 * r + 0.7152 * g + 0.0722 * b
    z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116
    fx, fy, fz = f(x), f(y), f(z)
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)


def delta_e(a, b):
    la, lb = srgb_to_lab(a), srgb_to_lab(b)
    return sum((p - q) ** 2 for p, q in zip(la, lb)) ** 0.5


def source_image(case):
    """The PDF's image as the page means it, in the profile's own colour model."""
    w, h, model = case["width"], case["height"], case["model"]
    px = case["samples"]
    if model.startswith("Indexed"):
        px = [case["table"][p[0]] for p in px]
    mode = {"Gray": "L", "RGB": "RGB", "CMYK": "CMYK", "IndexedRGB": "RGB",
            "IndexedCMYK": "CMYK"}[model]
    image = Image.new(mode, (w, h))
    image.putdata([p[0] if mode == "L" else tuple(p) for p in px])
    return image


def reference_srgb(case, profile_path):
    srgb = ImageCms.createProfile("sRGB")
    image = source_image(case)
    # Computed without precalculated tables, which are coarse near black.
    return ImageCms.profileToProfile(image, ImageCms.getOpenProfile(profile_path), srgb,
                                     renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC,
                                     outputMode="RGB", flags=ImageCms.FLAGS["NOTPRECALC"])


def converted_srgb(path, fmt, palette, scratch):
    out = os.path.join(scratch, os.path.basename(path) + ".srgb.tif")
    if fmt == "psd" and palette:
        # ImageMagick 6 reads no Indexed-mode PSD; Pillow does, with the embedded profile.
        image = Image.open(path)
        embedded = ImageCms.ImageCmsProfile(io.BytesIO(image.info["icc_profile"]))
        return ImageCms.profileToProfile(image.convert("RGB"), embedded,
                                         ImageCms.createProfile("sRGB"),
                                         renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC,
                                         outputMode="RGB")
    if fmt == "tiff" and not palette:
        result = run(["tificc", "-t1", "-c0", path, out])
    else:
        srgb = os.path.join(scratch, "srgb.icc")
        with open(srgb, "wb") as f:
            f.write(ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes())
        source = path + "[0]" if fmt == "psd" else path
        result = run(["convert", source, "-intent", "Relative", "-profile", srgb,
                      "-type", "TrueColor", out])
    if not check(result.returncode == 0 and os.path.exists(out),
                 f"{path}: conversion to sRGB failed: {result.stderr.decode(errors='replace')}"):
        return None
    return Image.open(out).convert("RGB")


def compare_colours(case, path, fmt, scratch):
    palette = case["model"] == "IndexedRGB"
    got = converted_srgb(path, fmt, palette, scratch)
    if got is None:
        return
    want = reference_srgb(case, case["profile"])
    worst = max(delta_e(a, b) for a, b in zip(got.getdata(), want.getdata()))
    check(worst <= MAX_DELTA_E, f"{path}: converted to sRGB differs from the PDF's colours by "
                                f"Delta E {worst:.2f} (at most {MAX_DELTA_E})")
    if case["model"] == "RGB":
        # The wide-gamut fixture read as if it were sRGB is visibly off: the profile matters.
        naive = source_image(case)
        off = max(delta_e(a, b) for a, b in zip(naive.getdata(), want.getdata()))
        check(off > 10, f"the fixture profile is too close to sRGB to tell (Delta E {off:.1f})")


def check_tiff(path, profile, plain=None):
    result = run(["tiffinfo", path])
    info = result.stdout.decode(errors="replace")
    check(not result.stderr, f"{path}: tiffinfo complains: {result.stderr.decode(errors='replace')}")
    dump = run(["tiffdump", path]).stdout.decode(errors="replace")
    tags = [int(t) for t in re.findall(r"^\S+ \((\d+)\) ", dump, re.M)]
    check(tags == sorted(tags), f"{path}: directory not in tag order: {tags}")
    if plain is not None:
        # Every strip, compressed or not, holds the pixels of the file without the profile.
        cmp = run(["tiffcmp", plain, path])
        check(cmp.returncode == 0, f"{path}: tiffcmp finds it differs from {plain}: "
                                   f"{cmp.stdout.decode(errors='replace')}")
    if profile:
        check(f"ICC Profile: <present>, {len(profile)} bytes" in info,
              f"{path}: tiffinfo does not see a {len(profile)}-byte profile:\n{info}")
    else:
        check("ICC Profile" not in info, f"{path}: tiffinfo sees a profile:\n{info}")
    check(Image.open(path).info.get("icc_profile", b"") == profile,
          f"{path}: Pillow reads another profile")
    check(exiftool_profile(path) == profile, f"{path}: exiftool reads another profile")


def check_psd(path, profile):
    psd = PSDImage.open(path)
    stored = psd.image_resources.get_data(Resource.ICC_PROFILE) if \
        Resource.ICC_PROFILE in psd.image_resources else None
    if profile:
        check(stored is not None and bytes(getattr(stored, "data", stored)) == profile,
              f"{path}: psd-tools reads another profile ({type(stored).__name__})")
    else:
        check(stored is None, f"{path}: psd-tools sees a profile")
    check(exiftool_profile(path) == profile, f"{path}: exiftool reads another profile")
    check(psd.composite() is not None, f"{path}: psd-tools cannot composite the image")


def main():
    with open(sys.argv[1]) as f:
        case = json.load(f)
    with open(case["profile"], "rb") as f:
        profile = f.read() if case["embedded"] else b""
    with tempfile.TemporaryDirectory() as scratch:
        for entry in case["files"]:
            if entry["format"] == "tiff":
                check_tiff(entry["path"], profile, case["plain"])
            else:
                check_psd(entry["path"], profile)
            if profile:
                compare_colours(case, entry["path"], entry["format"], scratch)
        check_tiff(case["plain"], b"")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
