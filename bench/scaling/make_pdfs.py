#!/usr/bin/python3
"""Writes the PDFs of the cost-against-work benchmark into OUTDIR.

Usage: make_pdfs.py OUTDIR

  pages-4000.pdf, pages-8000.pdf    that many pages, each drawing its own 32x24 RGB Flate image
  tiny-10000.pdf, tiny-20000.pdf    one page drawing that many distinct 4x4 gray Flate images

The files are written by hand (no dates or IDs), so the same script gives the same bytes.
"""
import os
import sys
import zlib


def image_bytes(seed, n):
    # A small deterministic pattern: enough to be real Flate data, cheap to make.
    return bytes(((seed * 131 + i * 7 + (i * i) % 13) & 0xFF) for i in range(n))


class Writer:
    def __init__(self):
        self.objects = []

    def add(self, body):
        self.objects.append(body)
        return len(self.objects)

    def reserve(self):
        self.objects.append(None)
        return len(self.objects)

    def set(self, num, body):
        self.objects[num - 1] = body

    def stream(self, dictionary, data):
        return self.add(b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data +
                        b"\nendstream")

    def save(self, path, root):
        out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for o in offsets:
            out += b"%010d 00000 n \n" % o
        out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
            len(self.objects) + 1, root, xref)
        with open(path, "wb") as f:
            f.write(out)


def image(w, seed, width, height, comps, space):
    data = zlib.compress(image_bytes(seed, width * height * comps), 6)
    return w.stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /%s "
                    b"/BitsPerComponent 8 /Filter /FlateDecode" % (width, height, space), data)


def pages_pdf(path, count):
    w = Writer()
    pages = w.reserve()
    kids = []
    for p in range(count):
        im = image(w, p, 32, 24, 3, b"DeviceRGB")
        content = w.stream(b"", b"q 96 0 0 72 100 100 cm /Im0 Do Q")
        kids.append(w.add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                          b"/Resources << /XObject << /Im0 %d 0 R >> >> /Contents %d 0 R >>"
                          % (pages, im, content)))
    w.set(pages, b"<< /Type /Pages /Count %d /Kids [%s] >>" %
          (count, b" ".join(b"%d 0 R" % k for k in kids)))
    w.save(path, w.add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages))


def tiny_pdf(path, count):
    w = Writer()
    pages = w.reserve()
    names, ops = [], []
    for i in range(count):
        im = image(w, i, 4, 4, 1, b"DeviceGray")
        names.append(b"/Im%d %d 0 R" % (i, im))
        ops.append(b"q 4 0 0 4 %d %d cm /Im%d Do Q" % (4 * (i % 150), 4 * (i // 150 % 190), i))
    content = w.stream(b"", b"\n".join(ops))
    page = w.add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                 b"/Resources << /XObject << %s >> >> /Contents %d 0 R >>"
                 % (pages, b" ".join(names), content))
    w.set(pages, b"<< /Type /Pages /Count 1 /Kids [%d 0 R] >>" % page)
    w.save(path, w.add(b"<< /Type /Catalog /Pages %d 0 R >>" % pages))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in (4000, 8000):
        pages_pdf(os.path.join(out, "pages-%d.pdf" % n), n)
    for n in (10000, 20000):
        tiny_pdf(os.path.join(out, "tiny-%d.pdf" % n), n)


if __name__ == "__main__":
    main()
