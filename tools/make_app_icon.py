#!/usr/bin/env python3
"""Writes data/app_icon.ico, the program's icon group, from ui/assets/logo.svg.

Ten square images of 32 bits per pixel: 16, 20, 24, 32, 40, 48, 64, 96, 128 and 256 pixels.
Each is rendered by rsvg-convert (librsvg2-bin) and read back through netpbm's pngtopam. Below
256 pixels an image is stored as a bottom-up BGRA bitmap with its all-clear AND mask; the
256-pixel image is stored as PNG, written here with fixed zlib settings. Running it again gives
the same bytes.

Run again with:  tools/make_app_icon.py [output path]
"""
import struct
import sys
from pathlib import Path

from logo_render import ROOT, png_image, render_rgba

OUTPUT = ROOT / "data" / "app_icon.ico"
SIZES = [16, 20, 24, 32, 40, 48, 64, 96, 128, 256]
PNG_FROM = 256


def bitmap_image(size, rgba):
    """BITMAPINFOHEADER (height doubled for the mask), BGRA rows bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    row = size * 4
    rows = []
    for y in reversed(range(size)):
        line = bytearray(rgba[y * row:(y + 1) * row])
        line[0::4], line[2::4] = line[2::4], line[0::4]  # RGBA to BGRA
        rows.append(bytes(line))
    mask_row = ((size + 31) // 32) * 4
    return header + b"".join(rows) + bytes(mask_row * size)


def icon_file():
    images = []
    for size in SIZES:
        rgba = render_rgba(size)
        images.append((size, png_image(size, rgba) if size >= PNG_FROM else bitmap_image(size, rgba)))
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else OUTPUT
    output.write_bytes(icon_file())


if __name__ == "__main__":
    main()
