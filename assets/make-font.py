#!/usr/bin/python3
"""Builds assets/ZorvelSansSC.woff2 and assets/OFL.txt from Debian's fonts-noto-cjk.

The web font is the Simplified Chinese face of Noto Sans CJK (Regular), cut down to ASCII, a few
Latin-1 and punctuation blocks, and every character of GB 2312, and renamed "Zorvel Sans SC"
(the SIL Open Font License wants a modified font to carry a name of its own).

Run from anywhere: /usr/bin/python3 assets/make-font.py   (needs python3-fonttools, python3-brotli,
fonts-noto-cjk). The output is byte-for-byte the same on every run with the same inputs: the
head table keeps the source font's timestamps and the subsetter's options are fixed here.
"""

import hashlib
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

SOURCE_TTC = pathlib.Path("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc")
SOURCE_FAMILY = "Noto Sans CJK SC"
DEBIAN_COPYRIGHT = pathlib.Path("/usr/share/doc/fonts-noto-cjk/copyright")

HERE = pathlib.Path(__file__).resolve().parent
OUT_FONT = HERE / "ZorvelSansSC.woff2"
OUT_LICENCE = HERE / "OFL.txt"

FAMILY = "Zorvel Sans SC"
STYLE = "Regular"
POSTSCRIPT = "ZorvelSansSC-Regular"

# Blocks kept besides GB 2312: printable ASCII, Latin-1 letters and signs, general punctuation
# (dashes, quotes, ellipsis), CJK symbols and punctuation, half- and full-width forms.
EXTRA_RANGES = [
    (0x0020, 0x007E),
    (0x00A0, 0x00FF),
    (0x2010, 0x2027),
    (0x2030, 0x203B),
    (0x3000, 0x303F),
    (0xFF01, 0xFF65),
    (0xFFE0, 0xFFE6),
]


def gb2312_characters():
    """Every character that GB 2312 encodes: all valid two-byte codes of the codec, decoded."""
    chars = set()
    for lead in range(0xA1, 0xFF):
        for trail in range(0xA1, 0xFF):
            try:
                text = bytes((lead, trail)).decode("gb2312")
            except UnicodeDecodeError:
                continue
            chars.update(ord(c) for c in text)
    return chars


def wanted_codepoints():
    points = gb2312_characters()
    for first, last in EXTRA_RANGES:
        points.update(range(first, last + 1))
    return points


def load_source():
    collection = TTCollection(str(SOURCE_TTC))
    for font in collection.fonts:
        if font["name"].getDebugName(1) == SOURCE_FAMILY:
            return font
    sys.exit(f"make-font: {SOURCE_FAMILY} not found in {SOURCE_TTC}")


def subset_font(font, points):
    options = subset.Options()
    # The subsetter's default features (kerning, vertical forms, ...) plus the alternate widths of
    # CJK punctuation. Left out: "locl", whose Japanese, Korean and Traditional Chinese forms would
    # add some 5,800 glyphs to a face that only ever shows Simplified Chinese, and "*", which would
    # also pull in the historical and expert forms.
    features = [f for f in subset.Options().layout_features if f != "locl"]
    options.layout_features = features + ["halt", "palt", "vhal"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.hinting = True
    options.desubroutinize = True  # flat charstrings compress better under Brotli
    options.flavor = "woff2"
    subsetter = subset.Subsetter(options=options)
    subsetter.populate(unicodes=sorted(points))
    subsetter.subset(font)


def rename(font):
    """Gives every family, style and full-name record the new family."""
    names = font["name"]
    version = names.getDebugName(5) or ""
    replaced = {
        1: FAMILY,
        2: STYLE,
        3: f"{version.split(';')[0].replace('Version ', '')};ZORVEL;{POSTSCRIPT}",
        4: f"{FAMILY} {STYLE}",
        6: POSTSCRIPT,
    }
    dropped = {16, 17, 18, 21, 22, 25}
    names.names = [r for r in names.names if r.nameID not in replaced and r.nameID not in dropped]
    for name_id, text in replaced.items():
        names.setName(text, name_id, 3, 1, 0x409)
        names.setName(text, name_id, 1, 0, 0)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [POSTSCRIPT]
        top = cff.topDictIndex[0]
        top.FamilyName = FAMILY
        top.FullName = f"{FAMILY} {STYLE}"
        if hasattr(top, "FontName"):
            top.FontName = POSTSCRIPT


def licence_text():
    """The SIL Open Font License as Debian ships it in the package's copyright file."""
    lines = DEBIAN_COPYRIGHT.read_text(encoding="utf-8").splitlines()
    start = lines.index("License: SIL-1.1", lines.index("License: SIL-1.1") + 1)
    body = []
    for line in lines[start + 1:]:
        if not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:])
    if not any("SIL OPEN FONT LICENSE Version 1.1" in l for l in body):
        sys.exit("make-font: the licence text was not found in " + str(DEBIAN_COPYRIGHT))
    return body


def write_licence(source):
    names = source["name"]
    head = [
        names.getDebugName(0) or "",
        names.getDebugName(7) or "",
        "",
        f"{FAMILY} is a subset of {SOURCE_FAMILY} (Regular), renamed as the licence requires",
        "for a modified version. It is licensed under the SIL Open Font License, Version 1.1:",
        "",
    ]
    OUT_LICENCE.write_text("\n".join(head + licence_text()) + "\n", encoding="utf-8")


def main():
    source = load_source()
    write_licence(source)
    points = wanted_codepoints()
    missing = sorted(p for p in gb2312_characters() if p not in source.getBestCmap())
    if missing:
        sys.exit("make-font: the source lacks GB 2312 characters: " + " ".join(f"U+{p:04X}" for p in missing))
    source_cmap = dict(source.getBestCmap())
    source.recalcTimestamp = False  # keep head.created/modified from the source: reproducible output
    subset_font(source, points)
    rename(source)
    source.flavor = "woff2"
    source.save(str(OUT_FONT), reorderTables=True)

    data = OUT_FONT.read_bytes()
    if data[:4] != b"wOF2":
        sys.exit("make-font: the output is not a WOFF2 file")
    built = TTFont(str(OUT_FONT))
    lacking = [p for p in points if p in source_cmap and p not in built.getBestCmap()]
    if lacking:
        sys.exit(f"make-font: {len(lacking)} wanted characters were lost in the subset")
    tables = sorted(t for t in built.keys() if t != "GlyphOrder")
    print(f"{OUT_FONT.name}: {len(data)} bytes, {built['maxp'].numGlyphs} glyphs, "
          f"{len(built.getBestCmap())} characters, {len(tables)} tables: {' '.join(tables)}")
    print(f"sha256 {hashlib.sha256(data).hexdigest()}")


if __name__ == "__main__":
    main()
