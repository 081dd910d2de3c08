#!/usr/bin/python3
"""Writes the bundled sample PDF: five pages of varied raster images.

Usage: /usr/bin/python3 samples/make_sample.py [OUTPUT.pdf]   (default: sample.pdf beside it)

Standard library only. The PDF is written by hand with a classic cross-reference table and
no dates or IDs, so the same script always gives the same bytes. Image XObjects are
Flate-compressed; content streams stay plain text so they can be read in the file.
Every image carries a caption with its colour space, depth, size and effective resolution.
"""
import colorsys
import math
import os
import sys
import zlib

PAGE_W, PAGE_H = 612, 792  # US Letter
MARGIN = 54


# ---------------------------------------------------------------- pictures

def clamp(v):
    return max(0, min(255, int(round(v))))


def raster(w, h, ncomp, pixel):
    """8-bit interleaved samples; pixel(x, y) returns a tuple of ncomp values 0..255."""
    out = bytearray()
    for y in range(h):
        for x in range(w):
            out.extend(clamp(v) for v in pixel(x, y))
    return bytes(out)


def pack_bits(w, h, bits, pixel):
    """Packs samples of `bits` bits (1, 2 or 4), MSB first, rows padded to whole bytes."""
    out = bytearray()
    per_byte = 8 // bits
    for y in range(h):
        row = [pixel(x, y) for x in range(w)]
        row += [0] * (-len(row) % per_byte)
        for i in range(0, len(row), per_byte):
            byte = 0
            for v in row[i:i + per_byte]:
                byte = (byte << bits) | (v & ((1 << bits) - 1))
            out.append(byte)
    return bytes(out)


def hue_field(x, y, w, h):
    """Hue across, brightness down, and a white grid every 40 px: easy to recognise."""
    if x % 40 == 0 or y % 40 == 0:
        return (255, 255, 255)
    r, g, b = colorsys.hsv_to_rgb(x / w, 1.0 - 0.6 * y / h, 1.0 - 0.3 * y / h)
    return (255 * r, 255 * g, 255 * b)


def cmyk_quadrants(x, y, w, h):
    """Cyan, magenta, yellow and black ramps in the four quadrants, each ramping left to right."""
    t = 255 * (x % (w // 2)) / (w // 2 - 1)
    quadrant = (y >= h // 2) * 2 + (x >= w // 2)
    ink = [0, 0, 0, 0]
    ink[quadrant] = t
    return ink


def gray_ramp(x, y, w, h):
    """Top half a smooth ramp, bottom half 8 steps, with a dark disc in the middle."""
    if math.hypot(x - w / 2, y - h / 2) < h / 5:
        return (32,)
    if y < h // 2:
        return (255 * x / (w - 1),)
    return (255 * (x * 8 // w) / 7,)


def rings(x, y, w, h):
    """1 on the rings and a diagonal cross (drawn black through Decode [1 0])."""
    r = math.hypot(x - w / 2 + 0.5, y - h / 2 + 0.5)
    return int(int(r / 12) % 2 == 0 or abs(x - y) < 3 or abs(x + y - w) < 3)


PALETTE = [(255, 255, 255), (255, 255, 0), (0, 255, 255), (0, 255, 0),
           (255, 0, 255), (255, 0, 0), (0, 0, 255), (0, 0, 0)] + \
          [(v, v, v) for v in (16, 48, 80, 112, 144, 176, 208, 240)]


def colour_bars(x, y, w, h):
    """Eight colour bars over eight gray steps: indexes into PALETTE."""
    if y < h * 3 // 4:
        return x * 8 // w
    return 8 + x * 8 // w


def lab_plane(x, y, w, h):
    """L* 70, a* from -100 to 100 across, b* from 100 to -100 down (Range -128..127)."""
    a = -100 + 200 * x / (w - 1)
    b = 100 - 200 * y / (h - 1)
    return (255 * 70 / 100, a + 128, b + 128)


def target(x, y, w, h):
    """Concentric rainbow rings around the centre."""
    r = math.hypot(x - w / 2, y - h / 2) / math.hypot(w / 2, h / 2)
    cr, cg, cb = colorsys.hsv_to_rgb((r * 3) % 1.0, 0.9, 1.0)
    return (255 * cr, 255 * cg, 255 * cb)


def diamonds(x, y, w, h):
    """Small orange diamonds on blue."""
    if abs(x % 16 - 8) + abs(y % 16 - 8) < 6:
        return (255, 140, 0)
    return (20, 60, 160)


def stripes(x, y, w, h):
    """Diagonal green and white stripes with a red border."""
    if x < 6 or y < 6 or x >= w - 6 or y >= h - 6:
        return (200, 0, 0)
    return (30, 150, 60) if (x + y) // 20 % 2 == 0 else (240, 240, 240)


def arrow(x, y, w, h):
    """A dark arrow pointing to the image's top edge, on a yellow ground: shows the rotation."""
    cx = w / 2
    head = y < h * 0.45 and abs(x - cx) < (y - h * 0.1) * 0.9 and y > h * 0.1
    shaft = h * 0.45 <= y < h * 0.9 and abs(x - cx) < w * 0.08
    return (40, 40, 90) if head or shaft else (250, 220, 80)


def rgb4_blocks(x, y, w, h):
    """4-bit RGB: red steps across, green steps down, blue fixed."""
    return (x * 16 // w, y * 16 // h, 8)


# ---------------------------------------------------------------- PDF writing

class Pdf:
    """Objects are numbered as they are added; 1 is the catalog, 2 the page tree."""

    def __init__(self):
        self.objects = {}
        self.next_number = 3
        self.pages = []

    def reserve(self):
        self.next_number += 1
        return self.next_number - 1

    def add(self, body, number=None):
        number = number or self.reserve()
        self.objects[number] = body
        return number

    def add_stream(self, entries, data, compress=False):
        if compress:
            data = zlib.compress(data, 9)
            entries += b" /Filter /FlateDecode"
        return self.add(b"<< %s /Length %d >>\nstream\n%s\nendstream" % (entries, len(data), data))

    def add_image(self, w, h, colour_space, bpc, samples, extra=b"", ncomp=0):
        """ncomp > 0 (8-bit images only): store the rows PNG-predicted, for smooth pictures."""
        entries = (b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace %s"
                   b" /BitsPerComponent %d%s" % (w, h, colour_space, bpc, extra))
        if ncomp:
            samples = png_sub_rows(samples, w * ncomp, ncomp)
            entries += (b" /DecodeParms << /Predictor 15 /Colors %d /BitsPerComponent 8 /Columns %d >>"
                        % (ncomp, w))
        return self.add_stream(entries, samples, compress=True)

    def add_page(self, content, xobjects=None, extra_resources=b""):
        xo = b"".join(b" /%s %d 0 R" % (name.encode(), num)
                      for name, num in (xobjects or {}).items())
        contents = self.add_stream(b"", content)
        resources = b"<< /Font << /F1 %d 0 R /F2 %d 0 R >>%s%s >>" % (
            self.helvetica, self.helvetica_bold,
            b" /XObject <<%s >>" % xo if xo else b"", extra_resources)
        self.pages.append(self.add(
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources %s /Contents %d 0 R >>"
            % (PAGE_W, PAGE_H, resources, contents)))

    def write(self, path):
        kids = b" ".join(b"%d 0 R" % p for p in self.pages)
        self.add(b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids, len(self.pages)), 2)
        self.add(b"<< /Type /Catalog /Pages 2 0 R >>", 1)
        out = bytearray(b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n")
        offsets = {}
        for number in sorted(self.objects):
            offsets[number] = len(out)
            out += b"%d 0 obj\n%s\nendobj\n" % (number, self.objects[number])
        xref = len(out)
        size = max(self.objects) + 1
        out += b"xref\n0 %d\n0000000000 65535 f \n" % size
        for number in range(1, size):
            # every number is used; a gap would be a free entry
            out += b"%010d 00000 n \n" % offsets[number]
        out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (size, xref)
        tmp = path + ".part"
        with open(tmp, "wb") as f:
            f.write(out)
        os.replace(tmp, path)


def png_sub_rows(samples, row_bytes, bpp):
    """Each row as PNG filter type 1 (Sub): the byte minus the one a pixel to its left."""
    out = bytearray()
    for start in range(0, len(samples), row_bytes):
        row = samples[start:start + row_bytes]
        out.append(1)
        out.extend((row[i] - (row[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(len(row)))
    return bytes(out)


def num(x):
    s = ("%.4f" % x).rstrip("0").rstrip(".")
    return s.encode()


def pdf_string(text):
    return b"(" + text.encode("latin-1").replace(b"\\", b"\\\\").replace(
        b"(", b"\\(").replace(b")", b"\\)") + b")"


def text(x, y, size, line, bold=False):
    return b"BT /%s %s Tf %s %s Td %s Tj ET\n" % (
        b"F2" if bold else b"F1", num(size), num(x), num(y), pdf_string(line))


def title(page, heading):
    return text(MARGIN, PAGE_H - 60, 18, "Orlenta sample, page %d of 5: %s" % (page, heading), True)


def points(px, ppi):
    return px * 72.0 / ppi


def place(name, w_px, h_px, ppi, x, y):
    """Draws an image at (x, y) with its lower left corner, at ppi pixels per inch."""
    return b"q %s 0 0 %s %s %s cm /%s Do Q\n" % (
        num(points(w_px, ppi)), num(points(h_px, ppi)), num(x), num(y), name.encode())


def caption(x, y, lines):
    return b"".join(text(x, y - 12 * (i + 1), 9, line) for i, line in enumerate(lines))


# ---------------------------------------------------------------- pages

def page_colour(pdf):
    rgb = pdf.add_image(240, 160, b"/DeviceRGB", 8, raster(240, 160, 3, lambda x, y: hue_field(x, y, 240, 160)), ncomp=3)
    cmyk = pdf.add_image(300, 200, b"/DeviceCMYK", 8, raster(300, 200, 4, lambda x, y: cmyk_quadrants(x, y, 300, 200)))
    top = PAGE_H - 100
    c = [title(1, "colour images")]
    c.append(place("ImRGB", 240, 160, 72, MARGIN, top - 160))
    c.append(caption(MARGIN, top - 160, ["DeviceRGB, 8 bits, 240 x 160 px", "placed at 72 ppi"]))
    c.append(place("ImCMYK", 300, 200, 150, 340, top - points(200, 150)))
    c.append(caption(340, top - points(200, 150), ["DeviceCMYK, 8 bits, 300 x 200 px", "placed at 150 ppi"]))
    y = top - 260
    c.append(place("ImRGB", 240, 160, 300, MARGIN, y - points(160, 300)))
    c.append(caption(MARGIN, y - points(160, 300),
                     ["The same RGB image XObject drawn again,", "at 300 ppi"]))
    pdf.add_page(b"".join(c), {"ImRGB": rgb, "ImCMYK": cmyk})


def page_gray_bilevel_palette(pdf):
    gray = pdf.add_image(256, 128, b"/DeviceGray", 8, raster(256, 128, 1, lambda x, y: gray_ramp(x, y, 256, 128)))
    ones = pdf.add_image(300, 300, b"/DeviceGray", 1, pack_bits(300, 300, 1, lambda x, y: rings(x, y, 300, 300)),
                         b" /Decode [1 0]")
    table = b"".join(bytes(c) for c in PALETTE)
    indexed = pdf.add_image(160, 120, b"[/Indexed /DeviceRGB %d <%s>]" % (len(PALETTE) - 1, table.hex().upper().encode()),
                            8, bytes(colour_bars(x, y, 160, 120) for y in range(120) for x in range(160)))
    top = PAGE_H - 100
    c = [title(2, "gray, 1-bit and palette images")]
    c.append(place("ImGray", 256, 128, 150, MARGIN, top - points(128, 150)))
    c.append(caption(MARGIN, top - points(128, 150), ["DeviceGray, 8 bits, 256 x 128 px", "placed at 150 ppi"]))
    c.append(place("ImBits", 300, 300, 300, 340, top - 72))
    c.append(caption(340, top - 72, ["DeviceGray, 1 bit, 300 x 300 px, Decode [1 0]", "placed at 300 ppi"]))
    y = top - 200
    c.append(place("ImPalette", 160, 120, 72, MARGIN, y - 120))
    c.append(caption(MARGIN, y - 120, ["Indexed DeviceRGB, 16 colours, 8 bits, 160 x 120 px", "placed at 72 ppi"]))
    pdf.add_page(b"".join(c), {"ImGray": gray, "ImBits": ones, "ImPalette": indexed})


def inline_image(w, h, pixel, x, y, ppi):
    data = raster(w, h, 3, pixel).hex().upper().encode()
    lines = b"\n".join(data[i:i + 96] for i in range(0, len(data), 96))
    return (b"q %s 0 0 %s %s %s cm\nBI /W %d /H %d /BPC 8 /CS /RGB /F /AHx\nID\n%s>\nEI\nQ\n"
            % (num(points(w, ppi)), num(points(h, ppi)), num(x), num(y), w, h, lines))


def page_lab_form_inline(pdf):
    lab = pdf.add_image(200, 200, b"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>]",
                        8, raster(200, 200, 3, lambda x, y: lab_plane(x, y, 200, 200)), ncomp=3)
    in_form = pdf.add_image(200, 150, b"/DeviceRGB", 8, raster(200, 150, 3, lambda x, y: target(x, y, 200, 150)), ncomp=3)
    # The form draws its image over its whole 200 x 150 box and frames it.
    form = pdf.add_stream(b"/Type /XObject /Subtype /Form /BBox [0 0 200 150]"
                          b" /Resources << /XObject << /ImInForm %d 0 R >> >>" % in_form,
                          b"q 200 0 0 150 0 0 cm /ImInForm Do Q\n0 0 0 RG 2 w 1 1 198 148 re S\n")
    top = PAGE_H - 100
    c = [title(3, "Lab, a form, an inline image")]
    c.append(place("ImLab", 200, 200, 150, MARGIN, top - 96))
    c.append(caption(MARGIN, top - 96, ["Lab, 8 bits, 200 x 200 px", "placed at 150 ppi"]))
    # 200 form units become 96 pt: the image inside comes out at 150 ppi.
    scale = 96 / 200
    c.append(b"q %s 0 0 %s 340 %s cm /Fm0 Do Q\n" % (num(scale), num(scale), num(top - 150 * scale)))
    c.append(caption(340, top - 150 * scale, ["Form XObject holding a DeviceRGB image,",
                                              "200 x 150 px, drawn at 150 ppi"]))
    y = top - 200
    c.append(inline_image(64, 48, lambda x, y: diamonds(x, y, 64, 48), MARGIN, y - 48, 72))
    c.append(caption(MARGIN, y - 48, ["Inline image (BI ... ID ... EI), DeviceRGB,",
                                      "8 bits, 64 x 48 px, ASCIIHex, at 72 ppi"]))
    pdf.add_page(b"".join(c), {"ImLab": lab, "Fm0": form})


def circle(cx, cy, r):
    k = 0.5523 * r
    return (b"%s %s m %s %s %s %s %s %s c %s %s %s %s %s %s c %s %s %s %s %s %s c "
            b"%s %s %s %s %s %s c h\n" % tuple(num(v) for v in (
                cx + r, cy,
                cx + r, cy + k, cx + k, cy + r, cx, cy + r,
                cx - k, cy + r, cx - r, cy + k, cx - r, cy,
                cx - r, cy - k, cx - k, cy - r, cx, cy - r,
                cx + k, cy - r, cx + r, cy - k, cx + r, cy)))


def page_vector(pdf):
    top = PAGE_H - 100
    c = [title(4, "no images")]
    for i, line in enumerate(["This page holds text and vector graphics only.",
                              "Extraction finds no image here and makes no folder for it."]):
        c.append(text(MARGIN, top - 16 * i, 12, line))
    colours = [b"0.85 0.1 0.1", b"0.95 0.6 0.1", b"0.2 0.6 0.2", b"0.1 0.3 0.8"]
    for i, colour in enumerate(colours):
        c.append(b"%s rg %s %s 90 60 re f\n" % (colour, num(MARGIN + 110 * i), num(top - 120)))
    c.append(b"0 0 0 RG 3 w\n" + circle(200, 380, 90) + b"S\n")
    c.append(b"0.1 0.3 0.8 rg\n" + circle(200, 380, 40) + b"f\n")
    c.append(b"0.5 w 0.4 g\n")
    for i in range(12):
        c.append(b"%s 290 m %s 470 l S\n" % (num(340 + 18 * i), num(360 + 18 * i)))
    pdf.add_page(b"".join(c))


def page_nested_rotated_4bit(pdf):
    nested = pdf.add_image(300, 200, b"/DeviceRGB", 8, raster(300, 200, 3, lambda x, y: stripes(x, y, 300, 200)))
    rotated = pdf.add_image(160, 120, b"/DeviceRGB", 8, raster(160, 120, 3, lambda x, y: arrow(x, y, 160, 120)))
    four = pdf.add_image(128, 96, b"/DeviceRGB", 4, pack_bits(128 * 3, 96, 4, lambda i, y: rgb4_blocks(i // 3, y, 128, 96)[i % 3]))
    top = PAGE_H - 100
    c = [title(5, "marked content, rotation, 4 bits")]
    c.append(b"/Sect BMC\n/Figure << /MCID 0 >> BDC\n")
    c.append(place("ImNested", 300, 200, 300, MARGIN, top - 48))
    c.append(b"EMC\nEMC\n")
    c.append(caption(MARGIN, top - 48, ["DeviceRGB, 8 bits, 300 x 200 px, at 300 ppi,",
                                        "inside /Figure marked content inside /Sect"]))
    # 30 degrees anticlockwise about the lower left corner, 160 x 120 px at 150 ppi.
    w, h = points(160, 150), points(120, 150)
    co, si = math.cos(math.radians(30)), math.sin(math.radians(30))
    x, y = 380, top - 110
    c.append(b"q %s %s %s %s %s %s cm /ImRotated Do Q\n" % tuple(
        num(v) for v in (w * co, w * si, -h * si, h * co, x, y)))
    c.append(caption(340, y - 4, ["DeviceRGB, 8 bits, 160 x 120 px, at 150 ppi,",
                                  "rotated 30 degrees (the arrow points to its top)"]))
    y = top - 240
    c.append(place("Im4Bit", 128, 96, 72, MARGIN, y - 96))
    c.append(caption(MARGIN, y - 96, ["DeviceRGB, 4 bits, 128 x 96 px", "placed at 72 ppi"]))
    pdf.add_page(b"".join(c), {"ImNested": nested, "ImRotated": rotated, "Im4Bit": four})


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "sample.pdf")
    pdf = Pdf()
    pdf.helvetica = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>")
    pdf.helvetica_bold = pdf.add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold"
                                 b" /Encoding /WinAnsiEncoding >>")
    page_colour(pdf)
    page_gray_bilevel_palette(pdf)
    page_lab_form_inline(pdf)
    page_vector(pdf)
    page_nested_rotated_4bit(pdf)
    pdf.write(out)
    print("%s: %d bytes" % (out, os.path.getsize(out)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
