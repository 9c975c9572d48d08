#!/usr/bin/env python3
"""Draws the window icon and the three cursors as 32x32 RGBA PAM files.

The committed .pam files are what the build embeds; run this again only to
change the pictures. Cursor hot spots are all (0, 0).
"""
import math
import os

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))


def write_pam(name, pixels, comment):
    header = (
        "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\n"
        "TUPLTYPE RGB_ALPHA\nENDHDR\n" % (SIZE, SIZE)
    )
    data = bytearray(header.encode("ascii"))
    for row in pixels:
        for r, g, b, a in row:
            data += bytes((r, g, b, a))
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


def blank():
    return [[(0, 0, 0, 0)] * SIZE for _ in range(SIZE)]


def from_art(art):
    """X black, o white, anything else transparent."""
    pixels = blank()
    for y, line in enumerate(art):
        for x, c in enumerate(line):
            if c == "X":
                pixels[y][x] = (0, 0, 0, 255)
            elif c == "o":
                pixels[y][x] = (255, 255, 255, 255)
    return pixels


ARROW = [
    "X",
    "XX",
    "XoX",
    "XooX",
    "XoooX",
    "XooooX",
    "XoooooX",
    "XooooooX",
    "XoooooooX",
    "XooooooooX",
    "XoooooooooX",
    "XooooooXXXXX",
    "XoooXooX",
    "XooXXooX",
    "XoX  XooX",
    "XX   XooX",
    "X     XooX",
    "      XooX",
    "       XX",
]

HAND = [
    ".XX",
    "XooX",
    "XooX",
    "XooX",
    "XooX",
    "XooXXX",
    "XooXooXXX",
    "XooXooXooXX",
    "XooXooXooXoX",
    "XooXooXooXoX",
    "XooooooooooX.XX",
    "XoooooooooooXooX",
    "XooooooooooooooX",
    "XoooooooooooooX",
    ".XooooooooooooX",
    ".XoooooooooooX",
    "..XooooooooooX",
    "..XoooooooooX",
    "...XoooooooX",
    "...XoooooooX",
    "...XXXXXXXXX",
]


def ball():
    """A shaded sphere of about 16x16 in the top-left corner, 16 colours."""
    pixels = blank()
    palette = [(int(20 + 220 * i / 13), int(40 + 180 * i / 13), int(90 + 150 * i / 13)) for i in range(14)]
    cx = cy = 7.5
    radius = 7.6
    lx, ly, lz = -0.5, -0.6, 0.62
    norm = math.sqrt(lx * lx + ly * ly + lz * lz)
    lx, ly, lz = lx / norm, ly / norm, lz / norm
    for y in range(16):
        for x in range(16):
            dx, dy = (x - cx) / radius, (y - cy) / radius
            d2 = dx * dx + dy * dy
            if d2 > 1.0:
                continue
            if any(((x + ox - cx) / radius) ** 2 + ((y + oy - cy) / radius) ** 2 > 1.0
                   for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                pixels[y][x] = (10, 20, 50, 255)  # dark rim
                continue
            dz = math.sqrt(1.0 - d2)
            light = max(0.0, dx * lx + dy * ly + dz * lz)
            shine = light ** 24
            if shine > 0.5:
                pixels[y][x] = (255, 255, 255, 255)  # highlight
                continue
            level = min(13, int(light * 13.99))
            r, g, b = palette[level]
            pixels[y][x] = (r, g, b, 255)
    return pixels


def icon():
    """Blue rounded square (the program's gradient), a ball and a yellow up arrow."""
    pixels = blank()
    for y in range(SIZE):
        for x in range(SIZE):
            # Rounded corners of radius 5.
            cx = min(max(x, 5), 26)
            cy = min(max(y, 5), 26)
            if (x - cx) ** 2 + (y - cy) ** 2 > 25:
                continue
            t = y / 31.0
            edge = x in (0, 31) or y in (0, 31) or (x - cx) ** 2 + (y - cy) ** 2 > 16
            if edge:
                pixels[y][x] = (0, 16, 64, 255)
            else:
                pixels[y][x] = (int(16 + 40 * t), int(48 + 90 * t), int(140 + 100 * t), 255)
    # The ball, lower left.
    sphere = ball()
    for y in range(16):
        for x in range(16):
            if sphere[y][x][3]:
                pixels[y + 13][x + 3] = sphere[y][x]
    # The arrow, right: a shaft and a head pointing up, yellow with a dark edge.
    yellow = (255, 220, 0, 255)
    dark = (120, 80, 0, 255)
    for y in range(4, 11):
        half = y - 4
        for x in range(23 - half, 24 + half + 1):
            pixels[y][x] = dark if x in (23 - half, 24 + half) or y == 10 else yellow
    for y in range(11, 28):
        for x in range(20, 28):
            pixels[y][x] = dark if x in (20, 27) or y == 27 else yellow
    for x in range(21, 27):
        pixels[10][x] = yellow
    return pixels


write_pam("icon.pam", icon(), "window icon")
write_pam("cursor_normal.pam", from_art(ARROW), "cursor 101: arrow")
write_pam("cursor_busy.pam", ball(), "cursor 102: shaded ball")
write_pam("cursor_hand.pam", from_art(HAND), "cursor 103: pointing hand")
