#!/usr/bin/env python3
"""Reads what the program's window shows from a PPM image of it (xwd | xwdtopnm | pnmcut),
by the colours of drawn shapes only, never of text, so that fonts do not matter.

  window_pixels.py field IMAGE.ppm     prints "X Y" of the middle of the account-number field
                                       and "FOCUSED" or "UNFOCUSED" after it; fails when there
                                       is no field
  window_pixels.py picker IMAGE.ppm    succeeds when the exit picker is shown
  window_pixels.py listed IMAGE.ppm    succeeds when the exit picker's list shows a flag in its
                                       first row (the service's exits have arrived)

The field is the first 44 px box of the sign-in column: its top and bottom borders are the
first two rows across the middle 320 px of the window that are one colour, not black, 44 px
apart (the SIGN IN button below it is the second such box). Its border is white while it has the
keyboard focus. The exit picker is known by its selected kind chip ("All" at first), a white
box at the left edge of the window below the title bar and the filter field. Below the chips
the list begins with a country group whose 24 x 18 flag frame stands 13 px below the row's top:
the only coloured pixels of that band (text and glyphs are white or grey).
"""
import sys

FIELD_HEIGHT = 44
SPAN = 320  # inside the 340 px sign-in column
CHIP_BOX = (4, 94, 16, 32)  # x, y, width, height: inside the chip at (0, 88) of 44 px height
FLAG_BAND = (0, 132 + 14, 200, 16)  # inside the first row's flag frame (rows begin at y 132)
COLOURED_PIXELS = 30


def read_ppm(path):
    data = open(path, "rb").read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6" or maxval != 255:
        raise SystemExit(f"{path}: not an 8-bit PPM")
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


def pixel(image, x, y):
    width, _, pixels = image
    i = (y * width + x) * 3
    return tuple(pixels[i:i + 3])


def uniform_line(image, y):
    """The one colour of the row's middle span, when it is one colour and not black."""
    width = image[0]
    left = (width - SPAN) // 2
    first = pixel(image, left, y)
    if max(first) < 24 or any(pixel(image, x, y) != first for x in range(left, left + SPAN)):
        return None
    return first


def field(image):
    lines = [y for y in range(image[1]) if uniform_line(image, y) is not None]
    for top in lines:
        if top + FIELD_HEIGHT - 1 in lines:
            focused = min(uniform_line(image, top)) >= 0xF0
            return image[0] // 2, top + FIELD_HEIGHT // 2, focused
    return None


def picker(image):
    x0, y0, w, h = CHIP_BOX
    if image[0] < x0 + w or image[1] < y0 + h:
        return False
    return all(min(pixel(image, x, y)) >= 0xF0 for y in range(y0, y0 + h) for x in range(x0, x0 + w))


def listed(image):
    x0, y0, w, h = FLAG_BAND
    if image[0] < x0 + w or image[1] < y0 + h:
        return False
    coloured = sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                   if max(pixel(image, x, y)) - min(pixel(image, x, y)) >= 64)
    return coloured >= COLOURED_PIXELS


def main():
    what, path = sys.argv[1], sys.argv[2]
    image = read_ppm(path)
    if what == "field":
        found = field(image)
        if found is None:
            return 1
        x, y, focused = found
        print(x, y, "FOCUSED" if focused else "UNFOCUSED")
        return 0
    if what == "picker":
        return 0 if picker(image) else 1
    if what == "listed":
        return 0 if listed(image) else 1
    raise SystemExit(f"unknown question: {what}")


if __name__ == "__main__":
    sys.exit(main())
