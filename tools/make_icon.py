#!/usr/bin/env python3
"""Draws Hellwave's application icon into desktop/icons/.

    python3 tools/make_icon.py            # writes desktop/icons/{48,64,128,256}.png
    python3 tools/make_icon.py OUTDIR     # somewhere else

The icon is a dark rounded square with a blood-red wave crossing it and a gun sight
over the wave: the game's name in one picture. Shapes are drawn with 4 x 4 supersampling
for soft edges; the output is byte-identical from run to run and only the standard
library is used. The install puts each size in the hicolor theme
(share/icons/hicolor/NxN/apps/com.hellwave.Hellwave.png).
"""

import math
import os
import struct
import sys
import zlib

SIZES = (48, 64, 128, 256)
SUPER = 4

BACKGROUND = (22, 20, 26)
RIM = (70, 18, 14)
WAVE = (200, 30, 16)
SIGHT = (240, 232, 220)


def rounded_square(x, y, radius=0.22):
    """Inside the square [-0.94, 0.94]^2 with rounded corners."""
    half = 0.94
    qx, qy = abs(x) - (half - radius), abs(y) - (half - radius)
    if qx <= 0 or qy <= 0:
        return abs(x) <= half and abs(y) <= half
    return qx * qx + qy * qy <= radius * radius


def wave(x, y):
    """A band under a sine curve: the wave, filled down to the bottom."""
    crest = 0.05 + 0.22 * math.sin(x * 3.2 + 0.6) - 0.08 * math.sin(x * 7.1)
    return y < crest and y > -0.94


def sight(x, y):
    """A ring with four ticks and a centre dot, a little above the middle."""
    cx, cy = 0.0, 0.12
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    if 0.40 <= r <= 0.48 or r <= 0.06:
        return True
    tick = 0.035
    return (abs(dx) <= tick and 0.22 <= abs(dy) <= 0.66) or (abs(dy) <= tick and 0.22 <= abs(dx) <= 0.66)


def colour_at(x, y):
    """The colour and coverage of one sample point in [-1, 1]^2 (y up)."""
    if not rounded_square(x, y):
        return None
    if sight(x, y):
        return SIGHT
    if not rounded_square(x, y, 0.22) or max(abs(x), abs(y)) > 0.88:
        return RIM
    if wave(x, y):
        # Darker toward the bottom, so the wave has depth.
        k = 0.55 + 0.45 * max(0.0, min(1.0, (y + 0.94) / 1.1))
        return tuple(int(c * k) for c in WAVE)
    return BACKGROUND


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])  # PNG filter: none
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = ((px + (sx + 0.5) / SUPER) / size) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SUPER) / size) * 2
                    c = colour_at(x, y)
                    if c:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            n = SUPER * SUPER
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // n))
            else:
                row += bytes((0, 0, 0, 0))
        rows.append(bytes(row))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b"")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "desktop", "icons")
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        path = os.path.join(out, f"{size}.png")
        with open(path, "wb") as f:
            f.write(png(size, render(size)))
        print(path)


if __name__ == "__main__":
    main()
