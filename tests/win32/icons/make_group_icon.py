#!/usr/bin/env python3
"""Writes an icon file of four images for a resource script to embed as one icon group:
16x16 4-bit, 32x32 4-bit, 32x32 8-bit and 48x48 8-bit, in that order. Each image's colour
bits are filled with its own byte (0x11, 0x22, 0x33, 0x44) so that a test can tell them apart.
Usage: make_group_icon.py <output.ico>"""
import struct
import sys

IMAGES = [(16, 4, 0x11), (32, 4, 0x22), (32, 8, 0x33), (48, 8, 0x44)]


def image(size, bits, fill):
    colours = 1 << bits
    palette = b"".join(struct.pack("<BBBB", i * 255 // (colours - 1), i * 7 % 256, 255 - i * 255 // (colours - 1), 0)
                       for i in range(colours))
    colour_row = (size * bits + 31) // 32 * 4
    mask_row = (size + 31) // 32 * 4
    bits_size = (colour_row + mask_row) * size
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, bits_size, 0, 0, 0, 0)
    return header + palette + bytes([fill]) * (colour_row * size) + bytes(mask_row * size)


def main():
    images = [(size, bits, image(size, bits, fill)) for size, bits, fill in IMAGES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        count = (1 << bits) if bits < 8 else 0
        out += struct.pack("<BBBBHHII", size, size, count, 0, 1, bits, len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
