#!/usr/bin/env python3
"""Writes ui/assets/logo.png and ui/assets/logo@2x.png, the title bar's logo, from
ui/assets/logo.svg.

The logo stands 20 pixels square in the title bar: logo.png has those 20 pixels, logo@2x.png the
40 that Qt's Image takes instead on a screen of device pixel ratio 2 or more. Each is rendered by
rsvg-convert (librsvg2-bin) and written with fixed zlib settings, so running it again gives the
same bytes. The program loads these bitmaps, not the SVG, so that it needs no SVG renderer at run
time.

Run again with:  tools/make_logo_images.py [output folder]
"""
import sys
from pathlib import Path

from logo_render import ROOT, png_image, render_rgba

OUTPUT = ROOT / "ui" / "assets"
IMAGES = {"logo.png": 20, "logo@2x.png": 40}


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else OUTPUT
    for name, size in IMAGES.items():
        (folder / name).write_bytes(png_image(size, render_rgba(size)))


if __name__ == "__main__":
    main()
