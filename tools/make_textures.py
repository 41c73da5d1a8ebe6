#!/usr/bin/env python3
"""Draws Hellwave's HUD and menu pictures into content/textures/.

    python3 tools/make_textures.py            # writes content/textures/*.png
    python3 tools/make_textures.py OUTDIR     # somewhere else

The HUD and menu marks (reticles, hit marker, the padlock of locked weapons and levels)
are white with their shape in the alpha channel, so the game tints them with the colour
it wants (the reticle colours of the player, the menus' amber). The pain vignette is dark
red, clear in the middle and thickening toward the edges and corners: the player's pain
flash and low-health overlay stretch it over the whole screen. Shapes are drawn with
4 × 4 supersampling for soft edges. The menus' backdrop (ui_backdrop.png) is the theme's
dark red-brown, lit from the top and shaded at the edges, with a little grain. Output is
byte-identical from run to run; only the standard library is used.
"""

import math
import os
import struct
import sys
import zlib

SIZE = 64
SUPER = 4


def render(inside, rgb=(255, 255, 255)):
    """An RGBA picture of colour `rgb` whose alpha is the covered share of each pixel;
    `inside(x, y)` answers for a point in [-1, 1]² (y up), with a truth value or a
    coverage from 0 to 1."""
    rows = []
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            hits = 0
            for sy in range(SUPER):
                for sx in range(SUPER):
                    x = ((px + (sx + 0.5) / SUPER) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SUPER) / SIZE) * 2
                    hits += inside(x, y)
            row += bytes((*rgb, round(255 * hits / SUPER ** 2)))
        rows.append(bytes(row))
    return rows


def segment(x, y, ax, ay, bx, by, half_width):
    """Whether (x, y) lies within `half_width` of the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) <= half_width


def aim(x, y):
    # Four strokes round an open centre, and a dot in it.
    strokes = [(0.25, 0, 0.85, 0), (-0.25, 0, -0.85, 0), (0, 0.25, 0, 0.85), (0, -0.25, 0, -0.85)]
    return any(segment(x, y, *s, 0.06) for s in strokes) or math.hypot(x, y) <= 0.07


def pickup(x, y):
    # A ring with a dot: "this can be used".
    r = math.hypot(x, y)
    return 0.45 <= r <= 0.58 or r <= 0.12


def hitmarker(x, y):
    # Four diagonal ticks that leave the centre free.
    ticks = [(0.25, 0.25, 0.75, 0.75), (-0.25, 0.25, -0.75, 0.75), (0.25, -0.25, 0.75, -0.75), (-0.25, -0.25, -0.75, -0.75)]
    return any(segment(x, y, *t, 0.07) for t in ticks)


def pain_vignette(x, y):
    # Clear over the middle of the view, rising smoothly to 0.9 in the corners.
    t = max(0.0, min(1.0, (math.hypot(x, y) - 0.5) / 0.9))
    return 0.9 * t * t * (3 - 2 * t)


def write_png(path, rows, width=SIZE, height=SIZE, channels=4):
    """Writes 8-bit rows of `channels` bytes a pixel (3 RGB, 4 RGBA) as a PNG whose bytes
    depend only on the pixels."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    assert len(rows) == height and all(len(row) == width * channels for row in rows)
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    colour_type = {3: 2, 4: 6}[channels]
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def padlock(x, y):
    # A shackle (an arch) over a body with a keyhole.
    body = -0.62 <= x <= 0.62 and -0.85 <= y <= 0.05 and not (math.hypot(x, y + 0.3) <= 0.13 or (abs(x) <= 0.05 and -0.62 <= y <= -0.3))
    r = math.hypot(x, y - 0.05)
    shackle = y >= 0.05 and 0.28 <= r <= 0.44 or (0.28 <= abs(x) <= 0.44 and -0.05 <= y <= 0.05)
    return body or shackle


WHITE = (255, 255, 255)
PAIN_RED = (200, 16, 12)
PICTURES = {
    "reticle_aim": (aim, WHITE),
    "reticle_pickup": (pickup, WHITE),
    "hitmarker": (hitmarker, WHITE),
    "pain_vignette": (pain_vignette, PAIN_RED),
    "ui_padlock": (padlock, WHITE),
}

BACKDROP_W, BACKDROP_H = 320, 180


def backdrop():
    """Rows of RGBA: light from the top centre, darker corners, fine grain."""
    state = 12345
    rows = []
    for py in range(BACKDROP_H):
        row = bytearray()
        for px in range(BACKDROP_W):
            u = px / (BACKDROP_W - 1) * 2 - 1
            v = py / (BACKDROP_H - 1)
            light = max(0.0, 1 - math.hypot(u * 0.8, (v - 0.05) * 1.4))
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            grain = (state / 0x7FFFFFFF - 0.5) * 0.025
            base = 0.045 + 0.11 * light ** 1.6 + grain
            rgb = (base * 1.35, base * 0.82, base * 0.78)
            row += bytes([max(0, min(255, round(c * 255))) for c in rgb] + [255])
        rows.append(bytes(row))
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "textures")
    os.makedirs(out_dir, exist_ok=True)
    for name, (shape, rgb) in sorted(PICTURES.items()):
        path = os.path.join(out_dir, name + ".png")
        write_png(path, render(shape, rgb))
        print(f"{name}.png  {os.path.getsize(path)} bytes")
    path = os.path.join(out_dir, "ui_backdrop.png")
    write_png(path, backdrop(), BACKDROP_W, BACKDROP_H)
    print(f"ui_backdrop.png  {os.path.getsize(path)} bytes")


if __name__ == "__main__":
    main()
