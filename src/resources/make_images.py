#!/usr/bin/env python3
"""Writes the control's icons and its toolbox bitmap: a white "V" on a blue tile.

Run once by hand when the pictures change; the build uses the files it writes.
    python3 make_images.py
"""
import struct

BLUE = (0xA0, 0x67, 0x0A)   # BGR of #0A67A0, the menu's page colour
WHITE = (0xFF, 0xFF, 0xFF)
ORANGE = (0x20, 0x90, 0xF0)


def v_shape(size, x, y):
    """True where the letter V covers pixel (x, y) of a size-by-size tile (y from the top)."""
    m = size / 8.0
    if y < m or y > size - m:
        return False
    t = (y - m) / (size - 2 * m)          # 0 at the top of the letter, 1 at its point
    half = (size / 2.0 - m) * (1 - t)     # half distance between the arms
    w = max(1.0, size / 8.0)
    c = size / 2.0 - 0.5
    left, right = c - half, c + half
    return abs(x - left) <= w / 2 or abs(x - right) <= w / 2


def tile(size, accent):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = x == 0 or y == 0 or x == size - 1 or y == size - 1
            if v_shape(size, x, y):
                row.append(WHITE)
            elif edge:
                row.append(accent)
            else:
                row.append(BLUE)
        rows.append(row)
    return rows


def dib(rows, bpp):
    """A bottom-up DIB: header and pixels (and, for icons, an all-visible AND mask)."""
    h, w = len(rows), len(rows[0])
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for b, g, r in row:
            line += bytes((b, g, r, 0xFF)) if bpp == 32 else bytes((b, g, r))
        while len(line) % 4:
            line.append(0)
        pixels += line
    return w, h, pixels


def icon(path, accent):
    images = []
    for size in (32, 16):
        w, h, pixels = dib(tile(size, accent), 32)
        mask_stride = ((w + 31) // 32) * 4
        mask = bytes(mask_stride * h)
        header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(pixels) + len(mask),
                             0, 0, 0, 0)
        images.append((w, h, header + pixels + mask))
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for w, h, data in images:
        out += struct.pack('<BBBBHHII', w, h, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def bitmap(path):
    rows = tile(16, BLUE)[:15]   # the toolbox picture is 16 by 15
    w, h, pixels = dib(rows, 24)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    with open(path, 'wb') as f:
        f.write(head + info + pixels)


if __name__ == '__main__':
    icon('VantoraOcx.ico', BLUE)
    icon('VantoraOcxCtrl.ico', ORANGE)
    bitmap('VantoraOcxCtrl.bmp')
