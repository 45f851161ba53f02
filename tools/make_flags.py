#!/usr/bin/env python3
"""Writes data/flag_codes.txt and data/flag_atlas.rgba.

flag_codes.txt: the two-letter codes of data/country_names.tsv, in ascending byte order,
concatenated without separators (257 codes, 514 bytes). A code's position is its flag index.
flag_atlas.rgba: one 32 x 24 bitmap per code in the same order, 3,072 bytes each: rows top
to bottom, pixels left to right, red, green, blue and straight (not premultiplied) alpha.

The flags are the 4:3 SVGs of the MIT-licensed flag-icons package from the npm registry,
rendered by rsvg-convert (librsvg2-bin) and read back through netpbm's pngtopam; "xx"
(unknown) is a plain light grey field instead of that package's placeholder drawing.

Run again with:  tools/make_flags.py [flag-icons package folder or .tgz]
Without an argument it fetches flag-icons@VERSION with `npm pack` into a temporary folder.
"""
import subprocess
import sys
import tarfile
import tempfile
from pathlib import Path

VERSION = "7.6.0"
WIDTH, HEIGHT = 32, 24
BITMAP_BYTES = WIDTH * HEIGHT * 4
UNKNOWN_CODE = "xx"
UNKNOWN_PIXEL = bytes([0xD3, 0xD3, 0xD3, 0xFF])
DATA = Path(__file__).resolve().parent.parent / "data"


def flag_codes():
    codes = set()
    for line in (DATA / "country_names.tsv").read_bytes().split(b"\r\n"):
        code = line.split(b"\t", 1)[0].decode("ascii")
        if len(code) == 2:
            codes.add(code)
    return sorted(codes, key=lambda c: c.encode("ascii"))


def read_pam(data):
    """The pixel bytes of a PAM image of tuple type RGB_ALPHA, 8 bits."""
    header, _, pixels = data.partition(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in header.split(b"\n")[1:] if b" " in line)
    expected = {b"WIDTH": str(WIDTH).encode(), b"HEIGHT": str(HEIGHT).encode(), b"DEPTH": b"4",
                b"MAXVAL": b"255", b"TUPLTYPE": b"RGB_ALPHA"}
    for key, value in expected.items():
        assert fields.get(key) == value, f"PAM {key}: {fields.get(key)}"
    assert len(pixels) == BITMAP_BYTES
    return pixels


def render(svg):
    png = subprocess.run(["rsvg-convert", "--width", str(WIDTH), "--height", str(HEIGHT), "--format", "png", str(svg)],
                         check=True, capture_output=True).stdout
    pam = subprocess.run(["pngtopam", "-alphapam"], input=png, check=True, capture_output=True).stdout
    return read_pam(pam)


def package_folder(argument, scratch):
    source = Path(argument) if argument else None
    if source is None:
        subprocess.run(["npm", "pack", "--loglevel=error", f"flag-icons@{VERSION}", "--pack-destination", str(scratch)], check=True,
                       stdout=subprocess.DEVNULL)
        source = next(scratch.glob("flag-icons-*.tgz"))
    if source.is_dir():
        return source
    with tarfile.open(source) as archive:
        if hasattr(tarfile, "data_filter"):
            archive.extractall(scratch, filter="data")
        else:
            archive.extractall(scratch)
    return scratch / "package"


def main():
    codes = flag_codes()
    assert len(codes) == 257, len(codes)
    with tempfile.TemporaryDirectory() as scratch:
        folder = package_folder(sys.argv[1] if len(sys.argv) > 1 else None, Path(scratch))
        svgs = folder / "flags" / "4x3"
        atlas = b"".join(UNKNOWN_PIXEL * (WIDTH * HEIGHT) if code == UNKNOWN_CODE else render(svgs / f"{code}.svg")
                         for code in codes)
    (DATA / "flag_codes.txt").write_bytes("".join(codes).encode("ascii"))
    (DATA / "flag_atlas.rgba").write_bytes(atlas)
    print(f"{len(codes)} flags, {len(atlas)} bytes")


if __name__ == "__main__":
    main()
