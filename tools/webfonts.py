#!/usr/bin/python3
"""webfonts.py OUT LANG_DIR SOURCE_DIR... -- FONT...

Cuts each font to the characters the page can show: printable ASCII, every character of
the language files and of the string literals in the sources. Fails (exit 1) when a
language file needs a character that none of the fonts has, naming file and character;
the layer's icons (ICON_FIRST to ICON_LAST in platform/src/core/font.h, read from the
sources) are drawn without a font. Each font is written to OUT under its own file name.
"""
import json
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
HEX = re.compile(rb"\\x([0-9A-Fa-f]{2})")


def literal_chars(path):
    """Characters of non-ASCII text in the string literals of one source file."""
    text = open(path, encoding="utf-8").read()
    chars = set()
    for m in LITERAL.finditer(text):
        raw = m.group(1).encode("utf-8")
        raw = HEX.sub(lambda h: bytes([int(h.group(1), 16)]), raw)
        chars.update(c for c in raw.decode("utf-8", "ignore") if ord(c) > 0x7E)
    return chars


def strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for v in value.values():
            yield from strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings(v)


def main(argv):
    if "--" not in argv or len(argv) < 5:
        sys.exit(__doc__)
    split = argv.index("--")
    out, lang_dir, sources, fonts = argv[1], argv[2], argv[3:split], argv[split + 1 :]

    wanted = {chr(c) for c in range(0x20, 0x7F)}
    lang_needs = {}
    for name in sorted(os.listdir(lang_dir)):
        if name.endswith(".json"):
            with open(os.path.join(lang_dir, name), encoding="utf-8") as f:
                text = "".join(strings(json.load(f)))
            lang_needs[name] = {c for c in text if ord(c) >= 0x20}
            wanted |= lang_needs[name]
    for root in sources:
        for folder, _, files in os.walk(root):
            for name in files:
                if name.endswith((".cpp", ".h")):
                    wanted |= literal_chars(os.path.join(folder, name))
    wanted.discard("\ufeff")  # a byte order mark is never drawn
    icons = set()
    for root in sources:
        header = os.path.join(root, "core", "font.h")
        if os.path.exists(header):
            text = open(header, encoding="utf-8").read()
            first = int(re.search(r"ICON_FIRST = (0x[0-9A-Fa-f]+)", text).group(1), 16)
            last = int(re.search(r"ICON_LAST = (0x[0-9A-Fa-f]+)", text).group(1), 16)
            icons = {chr(c) for c in range(first, last + 1)}
    wanted -= icons

    covered = set(icons)
    for font in fonts:
        covered |= {chr(c) for c in TTFont(font).getBestCmap()}
    missing = [(name, c) for name, need in lang_needs.items() for c in sorted(need - covered)]
    for name, c in missing:
        print(f"webfonts: {name} needs U+{ord(c):04X} ({c}), which no font has", file=sys.stderr)
    if missing:
        return 1

    os.makedirs(out, exist_ok=True)
    options = subset.Options()
    options.notdef_outline = True
    options.hinting = True  # the same outlines on the grid as the desktop's fonts
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.legacy_kern = True
    for font in fonts:
        ttf = TTFont(font)
        cut = subset.Subsetter(options)
        cut.populate(unicodes=[ord(c) for c in wanted])
        cut.subset(ttf)
        ttf.save(os.path.join(out, os.path.basename(font)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
