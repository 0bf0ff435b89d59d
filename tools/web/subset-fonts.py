#!/usr/bin/env python3
"""The page's fonts: the system's Noto Sans CJK collections cut down to the characters of the
game's texts.

    subset-fonts.py OUTDIR SOURCE_DIR... [--fonts DIR]

Every character in the text files under the source folders (the text tables, the scenes' and
the game's sources, the assets' JSON), the printable ASCII range and Latin-1 are kept, in each
of the four faces the game uses (JP, KR, SC, TC, in the collection's order) at both weights:
OUTDIR/NotoSansCJK-Regular.ttc and NotoSansCJK-Bold.ttc, collections laid out as Debian's, so
the engine opens them the same way. Hinting is left out (the game draws unhinted).
"""
import argparse
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

TEXT_SUFFIXES = {".tsv", ".cpp", ".h", ".json", ".txt", ".csv"}
FACES = 4  # JP, KR, SC, TC: the collection's first four faces


def characters(folders):
    found = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob("*")):
            if path.suffix in TEXT_SUFFIXES and path.is_file():
                found |= set(path.read_text(encoding="utf-8", errors="ignore"))
    return {c for c in found if c.isprintable() or c == "\u3000"}


def cut(source, out, text):
    options = subset.Options()
    options.hinting = False
    options.desubroutinize = False
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True
    options.recalc_bounds = True
    collection = TTCollection(str(source))
    kept = TTCollection()
    for face in collection.fonts[:FACES]:
        subsetter = subset.Subsetter(options)
        subsetter.populate(text="".join(sorted(text)))
        subsetter.subset(face)
        kept.fonts.append(face)
    kept.save(str(out), shareTables=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("outdir")
    parser.add_argument("sources", nargs="+")
    parser.add_argument("--fonts", default="/usr/share/fonts/opentype/noto")
    args = parser.parse_args()
    text = characters(args.sources)
    out = pathlib.Path(args.outdir)
    out.mkdir(parents=True, exist_ok=True)
    for weight in ("Regular", "Bold"):
        source = pathlib.Path(args.fonts) / f"NotoSansCJK-{weight}.ttc"
        if not source.is_file():
            sys.exit(f"subset-fonts: {source} is missing (install fonts-noto-cjk)")
        cut(source, out / f"NotoSansCJK-{weight}.ttc", text)
    print(f"subset-fonts: {len(text)} characters in {out}")


if __name__ == "__main__":
    main()
