#!/usr/bin/env python3
"""Writes icon.ico (Windows icon resource 100) from icon.pam.

The .ico holds the 32x32 picture and a 16x16 one averaged from it, both with
alpha. The committed icon.ico is what the Windows build links in; run this
again after changing icon.pam.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def read_pam(path):
    with open(path, "rb") as f:
        data = f.read()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = dict(line.split(" ", 1) for line in data[:end].decode("ascii").splitlines()[1:-1])
    width, height = int(fields["WIDTH"]), int(fields["HEIGHT"])
    body = data[end:]
    return width, height, [[tuple(body[(y * width + x) * 4:(y * width + x) * 4 + 4]) for x in range(width)]
                           for y in range(height)]


def halve(pixels):
    """Each 2x2 block averaged, colour weighted by alpha."""
    out = []
    for y in range(0, len(pixels), 2):
        row = []
        for x in range(0, len(pixels[0]), 2):
            block = [pixels[y + dy][x + dx] for dy in (0, 1) for dx in (0, 1)]
            alpha = sum(p[3] for p in block)
            if alpha == 0:
                row.append((0, 0, 0, 0))
                continue
            rgb = tuple((sum(p[c] * p[3] for p in block) + alpha // 2) // alpha for c in range(3))
            row.append(rgb + ((alpha + 2) // 4,))
        out.append(row)
    return out


def bmp_image(pixels):
    """An icon image: BITMAPINFOHEADER (double height), BGRA rows bottom up, AND mask."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(pixels):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def main():
    _, _, big = read_pam(os.path.join(HERE, "icon.pam"))
    images = [(32, bmp_image(big)), (16, bmp_image(halve(big)))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(os.path.join(HERE, "icon.ico"), "wb") as f:
        f.write(out)


main()
