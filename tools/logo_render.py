"""Renders ui/assets/logo.svg into pixels and PNG bytes, for the tools that make the logo's
bitmaps (make_app_icon.py, make_logo_images.py). The same input gives the same bytes."""
import struct
import subprocess
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LOGO = ROOT / "ui" / "assets" / "logo.svg"


def render_rgba(size):
    """Rows top to bottom of straight-alpha RGBA pixels, rendered by rsvg-convert and read back
    through netpbm's pngtopam."""
    png = subprocess.run(["rsvg-convert", "--width", str(size), "--height", str(size), "--format", "png", str(LOGO)],
                         check=True, capture_output=True).stdout
    pam = subprocess.run(["pngtopam", "-alphapam"], input=png, check=True, capture_output=True).stdout
    header, _, pixels = pam.partition(b"ENDHDR\n")
    fields = dict(line.split(b" ", 1) for line in header.split(b"\n")[1:] if b" " in line)
    expected = {b"WIDTH": str(size).encode(), b"HEIGHT": str(size).encode(), b"DEPTH": b"4", b"MAXVAL": b"255",
                b"TUPLTYPE": b"RGB_ALPHA"}
    for key, value in expected.items():
        assert fields.get(key) == value, f"PAM {key}: {fields.get(key)}"
    assert len(pixels) == size * size * 4
    return pixels


def png_image(size, rgba):
    """A square RGBA PNG with fixed zlib settings and no other chunks (no time, no gamma)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
