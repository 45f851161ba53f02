#!/usr/bin/python3
"""Writes data/icon_glyphs.ttf, the Linux stand-in for the Windows icon font.

The window draws its icons as single characters of the Windows font "Segoe MDL2 Assets" at
private-use code points. That font exists only on Windows, so the Linux build embeds this
small font instead and registers it as a substitute for that family name: the UI keeps the
family name and the code points, and each code point shows a glyph of the same meaning taken
from Debian's Material Icons font (fonts-material-design-icons-iconfont, Apache-2.0).

Run again with:  tools/icons/make_icon_font.py   (needs python3-fonttools; the output is
byte-identical for the same input font).
"""
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4

SOURCE = Path("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf")
OUTPUT = Path(__file__).resolve().parent.parent.parent / "data" / "icon_glyphs.ttf"
FAMILY = "Ostrel Icons"

# Windows code point -> (Material Icons code point, meaning)
GLYPHS = {
    0xE70D: (0xE5CF, "chevron down: an open group"),
    0xE710: (0xE145, "add: zoom in"),
    0xE711: (0xE5CD, "cross: close, clear, dismiss"),
    0xE72B: (0xE5C4, "arrow back"),
    0xE72E: (0xE897, "closed lock"),
    0xE738: (0xE15B, "remove: zoom out"),
    0xE76C: (0xE5CC, "chevron right: a closed group"),
    0xE77B: (0xE7FD, "contact"),
    0xE785: (0xE898, "open lock"),
    0xE7BA: (0xE002, "warning sign"),
    0xE7E8: (0xE8AC, "power"),
    0xE80A: (0xE56B, "fit the whole world"),
    0xE8BB: (0xE5CD, "caption close"),
    0xE921: (0xE15B, "caption minimise"),
    0xE922: (0xE3C6, "caption maximise"),
    0xE923: (0xE3E0, "caption restore"),
    0xE946: (0xE88F, "information"),
}

# Fixed time stamps (seconds since 1904) so that a second run writes the same bytes.
TIMESTAMP = 3_700_000_000


def main():
    font = TTFont(SOURCE)
    source_cmap = font.getBestCmap()
    glyph_of = {target: source_cmap[source] for target, (source, _) in GLYPHS.items()}

    options = subset.Options()
    options.layout_features = []
    options.name_IDs = []
    options.notdef_outline = True
    options.recalc_timestamp = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(glyphs=sorted(set(glyph_of.values())))
    subsetter.subset(font)

    table = cmap_format_4(4)
    table.platformID, table.platEncID, table.language = 3, 1, 0
    table.cmap = dict(glyph_of)
    unicode_table = cmap_format_4(4)
    unicode_table.platformID, unicode_table.platEncID, unicode_table.language = 0, 3, 0
    unicode_table.cmap = dict(glyph_of)
    cmap = newTable("cmap")
    cmap.tableVersion = 0
    cmap.tables = [unicode_table, table]
    font["cmap"] = cmap

    name = font["name"]
    name.names = []
    for name_id, text in ((1, FAMILY), (2, "Regular"), (3, FAMILY + " Regular"), (4, FAMILY),
                          (5, "Version 1.0"), (6, FAMILY.replace(" ", "") + "-Regular")):
        name.setName(text, name_id, 3, 1, 0x409)

    os2 = font["OS/2"]
    os2.usFirstCharIndex = min(GLYPHS)
    os2.usLastCharIndex = max(GLYPHS)
    font["head"].created = TIMESTAMP
    font["head"].modified = TIMESTAMP
    font.save(OUTPUT, reorderTables=True)
    print(f"{OUTPUT}: {OUTPUT.stat().st_size} bytes, {len(GLYPHS)} code points")


if __name__ == "__main__":
    main()
