#!/usr/bin/env python3
"""Draws a PNG sheet of the icon files under the given folders: one cell per icon, at its
largest image, with its name (file names are GBK bytes, as Wine wrote them) and its folder.
   icon_sheet.py <output.png> <title> <label>=<folder>..."""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
CELL_W, CELL_H, ICON = 150, 118, 48


def gbk(name: bytes) -> str:
    return name.decode("gbk", errors="backslashreplace")


def icons(folder: bytes):
    found = []
    for here, _, files in os.walk(folder):
        for f in sorted(files):
            if f.lower().endswith(b".ico"):
                path = os.path.join(here, f)
                found.append((os.path.relpath(here, folder), f, path))
    return sorted(found)


def main():
    out, title, groups = sys.argv[1], sys.argv[2], sys.argv[3:]
    cells = []
    for group in groups:
        label, folder = group.split("=", 1)
        for sub, name, path in icons(os.fsencode(folder)):
            with Image.open(path) as ico:
                sizes = sorted(ico.info.get("sizes", [ico.size]))
                ico.size = sizes[-1]
                image = ico.convert("RGBA")
            caption = gbk(sub).replace("/", "\\") if sub != b"." else ""
            cells.append((label, caption, gbk(name[:-4]), image, "%dx%d" % image.size))
    font = ImageFont.truetype(FONT, 13)
    big = ImageFont.truetype(FONT, 18)
    columns = 5
    rows = max(1, (len(cells) + columns - 1) // columns)
    sheet = Image.new("RGB", (columns * CELL_W, 40 + rows * CELL_H), "white")
    draw = ImageDraw.Draw(sheet)
    draw.text((10, 8), title, fill="black", font=big)
    for i, (label, sub, name, image, size) in enumerate(cells):
        x, y = (i % columns) * CELL_W, 40 + (i // columns) * CELL_H
        draw.rectangle([x + 2, y + 2, x + CELL_W - 3, y + CELL_H - 3], outline="#bbbbbb")
        shown = image.resize((ICON, ICON), Image.NEAREST) if image.size[0] < ICON else image
        shown.thumbnail((ICON, ICON))
        sheet.paste(shown, (x + (CELL_W - shown.size[0]) // 2, y + 8), shown)
        draw.text((x + 8, y + 60), name, fill="black", font=font)
        draw.text((x + 8, y + 78), "%s %s" % (label, sub), fill="#444444", font=font)
        draw.text((x + 8, y + 95), size, fill="#888888", font=font)
    sheet.save(out)
    print("%d icons on the sheet" % len(cells))


main()
