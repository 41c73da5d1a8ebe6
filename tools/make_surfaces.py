#!/usr/bin/env python3
"""Paints Hellwave's tiling surface pictures into content/textures/surfaces/.

    python3 tools/make_surfaces.py            # writes content/textures/surfaces/*.png
    python3 tools/make_surfaces.py OUTDIR     # somewhere else

Each surface (asphalt, pavement, brick, plaster, stone, corrugated metal, planks,
ground, water, office windows, roof tiles, floor tiles, ceiling panels, foliage,
clapboard siding, painted panels) is a 256 x 256 colour picture that repeats
seamlessly, and beside it NAME_normal.png, a tangent-space normal map made from the same height
field, so lit walls show their joints. Materials give them a world scale (metres per
repeat), so one picture covers boxes of any size.

Everything comes from seeded value noise and simple shapes: running the script again
gives byte-identical files, and only the standard library is used.
"""

import math
import os
import random
import struct
import sys
import zlib

SIZE = 256


# ---- noise that repeats every SIZE pixels --------------------------------------------------

class Noise:
    """Value noise on a lattice of `cells` per side, wrapping round, smoothly interpolated."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.values = [[rng.random() for _ in range(cells)] for _ in range(cells)]

    def at(self, x, y):
        # x, y in pixels of the picture
        c = self.cells
        fx = x / SIZE * c
        fy = y / SIZE * c
        x0 = int(math.floor(fx)) % c
        y0 = int(math.floor(fy)) % c
        tx = fx - math.floor(fx)
        ty = fy - math.floor(fy)
        tx = tx * tx * (3 - 2 * tx)
        ty = ty * ty * (3 - 2 * ty)
        v = self.values
        a = v[y0][x0] + (v[y0][(x0 + 1) % c] - v[y0][x0]) * tx
        b = v[(y0 + 1) % c][x0] + (v[(y0 + 1) % c][(x0 + 1) % c] - v[(y0 + 1) % c][x0]) * tx
        return a + (b - a) * ty


class Fractal:
    """Octaves of value noise: detail on every scale, 0..1."""

    def __init__(self, seed, base_cells=4, octaves=5):
        self.octaves = [Noise(f"{seed}/{i}", base_cells * 2 ** i) for i in range(octaves)]

    def at(self, x, y):
        total = 0.0
        weight = 0.0
        amp = 1.0
        for o in self.octaves:
            total += o.at(x, y) * amp
            weight += amp
            amp *= 0.5
        return total / weight


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def clamp(v, lo=0.0, hi=1.0):
    return max(lo, min(hi, v))


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3 - 2 * t)


def bond(x, y, rows, width_of_row, shift_of_row):
    """The block of a wall laid in rows (bricks, stones, planks, slabs) under pixel (x, y):
    its row, where it starts along the row, its size, and the pixel's distance to the
    nearest joint. `rows` must divide SIZE, so the joints meet across the picture's edges."""
    bh = SIZE // rows
    row = y // bh
    bw = width_of_row(row)
    sx = (x + shift_of_row(row)) % SIZE
    gx, gy = sx % bw, y % bh
    return row, (sx // bw) * bw, (bw, bh), min(gx, gy, bw - 1 - gx, bh - 1 - gy)


def grid_joint(x, y, cells):
    """Distance from pixel (x, y) to the nearest joint of a square grid of `cells` a side
    (tiles, ceiling panels, sheet-metal panels)."""
    return bond(x, y, cells, lambda row: SIZE // cells, lambda row: 0)[3]


# ---- the surfaces: each gives (colour 0..1, height 0..1) per pixel ----------------------------

def asphalt():
    grit = Fractal("asphalt", 8, 5)
    patches = Fractal("asphalt-patches", 2, 3)
    rng = random.Random("asphalt-stones")
    stones = {(rng.randrange(SIZE), rng.randrange(SIZE)): rng.random() for _ in range(900)}

    def pixel(x, y):
        g = grit.at(x, y)
        p = patches.at(x, y)
        base = 0.16 + 0.10 * g + 0.06 * (p - 0.5)
        s = stones.get((x, y), 0)
        base += 0.18 * s
        c = (base, base * 1.0, base * 1.04)
        return c, g * 0.6 + s * 0.4
    return pixel


def pavement():
    grit = Fractal("pavement", 8, 4)
    tone = Noise("pavement-slabs", 4)
    slab = SIZE // 4

    def pixel(x, y):
        row, start, _, joint = bond(x, y, 4, lambda row: slab, lambda row: 0)
        h = smoothstep(0, 3, joint)
        cell = tone.at(start + slab / 2, row * slab + slab / 2)
        v = 0.50 + 0.10 * cell + 0.10 * (grit.at(x, y) - 0.5)
        c = mix((0.22, 0.22, 0.21), (v, v * 0.98, v * 0.94), h)
        return c, h * 0.8 + grit.at(x, y) * 0.2
    return pixel


def brick():
    grit = Fractal("brick", 8, 4)
    tone = Noise("brick-tone", 32)
    rows, cols = 8, 4  # bricks per repeat
    bh, bw = SIZE // rows, SIZE // cols

    def pixel(x, y):
        row, start, _, joint = bond(x, y, rows, lambda row: bw, lambda row: bw // 2 if row % 2 else 0)
        h = smoothstep(0.5, 3, joint)
        t = tone.at(start + 3, row * bh + 3)
        g = grit.at(x, y)
        red = (0.45 + 0.15 * t + 0.08 * g, 0.20 + 0.06 * t + 0.05 * g, 0.14 + 0.04 * g)
        mortar = (0.55 + 0.1 * g, 0.53 + 0.1 * g, 0.48 + 0.1 * g)
        return mix(mortar, red, h), h * 0.85 + g * 0.15
    return pixel


def plaster():
    grit = Fractal("plaster", 6, 5)
    stains = Fractal("plaster-stains", 2, 3)

    def pixel(x, y):
        g = grit.at(x, y)
        s = smoothstep(0.55, 0.8, stains.at(x, y))
        c = mix((0.72 + 0.08 * g, 0.66 + 0.08 * g, 0.55 + 0.06 * g), (0.45, 0.40, 0.32), s * 0.6)
        # Streaks running down from the top of the wall.
        streak = 0.06 * math.sin(x * 2 * math.pi * 11 / SIZE) * stains.at(x, 0)
        c = tuple(clamp(v - streak) for v in c)
        return c, g
    return pixel


def stone():
    grit = Fractal("stone", 8, 5)
    tone = Noise("stone-tone", 16)
    widths = [SIZE // 3, SIZE // 2, SIZE // 4, SIZE // 3]
    bh = SIZE // len(widths)

    def pixel(x, y):
        row, start, _, joint = bond(x, y, len(widths), lambda row: widths[row], lambda row: row * 37)
        g = grit.at(x, y)
        h = smoothstep(0, 5, joint + 3 * (g - 0.5))
        t = tone.at(start + 5, row * bh + 5)
        block = (0.42 + 0.12 * t + 0.12 * g, 0.41 + 0.10 * t + 0.12 * g, 0.38 + 0.08 * t + 0.1 * g)
        return mix((0.18, 0.17, 0.16), block, h), h * 0.7 + g * 0.3
    return pixel


def metal():
    rust = Fractal("metal-rust", 4, 5)
    grit = Fractal("metal", 16, 3)

    def pixel(x, y):
        ridge = 0.5 + 0.5 * math.cos(x * 2 * math.pi * 16 / SIZE)
        r = smoothstep(0.58, 0.75, rust.at(x, y))
        g = grit.at(x, y)
        steel = (0.42 + 0.1 * ridge + 0.05 * g, 0.47 + 0.1 * ridge + 0.05 * g, 0.52 + 0.1 * ridge + 0.05 * g)
        brown = (0.40 + 0.1 * g, 0.22 + 0.05 * g, 0.10)
        return mix(steel, brown, r), ridge
    return pixel


def planks():
    grain = Fractal("planks-grain", 4, 4)
    tone = Noise("planks-tone", 32)
    rows = 8
    ph = SIZE // rows

    def pixel(x, y):
        row, start, _, joint = bond(x, y, rows, lambda row: SIZE // 2, lambda row: row * 71)
        h = smoothstep(0, 2.5, joint)
        t = tone.at(start + 1, row * ph + 1)
        lines = 0.5 + 0.5 * math.sin((y + 6 * grain.at(x * 0.25, y * 4)) * 2 * math.pi * 24 / SIZE)
        wood = (0.38 + 0.12 * t + 0.06 * lines, 0.25 + 0.08 * t + 0.04 * lines, 0.13 + 0.04 * t + 0.02 * lines)
        return mix((0.09, 0.06, 0.04), wood, h), h * 0.9 + lines * 0.1
    return pixel


def ground():
    soil = Fractal("ground", 6, 5)
    grass = Fractal("ground-grass", 3, 4)
    blades = Noise("ground-blades", 128)

    def pixel(x, y):
        s = soil.at(x, y)
        g = smoothstep(0.45, 0.62, grass.at(x, y))
        b = blades.at(x, y)
        dirt = (0.33 + 0.12 * s, 0.25 + 0.09 * s, 0.16 + 0.06 * s)
        green = (0.20 + 0.10 * b, 0.30 + 0.14 * b, 0.12 + 0.05 * b)
        return mix(dirt, green, g), s * 0.5 + g * 0.5 * b
    return pixel


def water():
    waves = Fractal("water", 4, 4)
    ripples = Fractal("water-ripples", 16, 2)

    def pixel(x, y):
        w = waves.at(x, y)
        r = ripples.at(x, y)
        v = 0.6 * w + 0.4 * r
        return (0.08 + 0.08 * v, 0.20 + 0.12 * v, 0.28 + 0.14 * v), v
    return pixel


def windows():
    grit = Fractal("windows", 8, 3)
    lit = Noise("windows-lit", 8)
    cells = 4  # windows per repeat across and up
    cw = SIZE // cells

    def pixel(x, y):
        gx, gy = x % cw, y % cw
        g = grit.at(x, y)
        frame = gx < 8 or gx > cw - 9 or gy < 10 or gy > cw - 7
        if frame:
            v = 0.50 + 0.1 * g
            return (v, v * 0.97, v * 0.92), 1.0
        # Glass: the sky's reflection, darker low in the pane; some rooms lit.
        on = lit.at((x // cw) * cw + 2, (y // cw) * cw + 2) > 0.72
        depth = gy / cw
        glass = (0.16 + 0.2 * depth, 0.22 + 0.22 * depth, 0.28 + 0.25 * depth)
        if on:
            glass = mix(glass, (0.85, 0.72, 0.45), 0.6)
        return glass, 0.2
    return pixel


def roof_tiles():
    """Clay roof tiles in overlapping rows: each row's lower edge in shadow."""
    tw = th = SIZE // 8  # eight rows of eight tiles, every other row shifted half a tile
    grit, tone = Fractal("roof", 8, 4), Noise("roof-tone", 32)

    def pixel(x, y):
        row, start, _, joint = bond(x, y, SIZE // th, lambda row: tw, lambda row: (tw // 2) * (row % 2))
        g = grit.at(x, y)
        t = tone.at(start + 2, row * th + 2)
        lap = (y % th) / th  # 0 at a row's top, 1 at its overlapped lower edge
        curve = math.sin(math.pi * ((x + (tw // 2) * (row % 2)) % tw) / tw)
        shade = 0.55 + 0.35 * curve - 0.35 * smoothstep(0.75, 1.0, lap)
        clay = (0.52 + 0.14 * t + 0.06 * g, 0.24 + 0.07 * t + 0.04 * g, 0.15 + 0.04 * g)
        c = tuple(v * shade for v in clay)
        h = smoothstep(0, 2, joint) * (0.4 + 0.6 * curve) * (1 - 0.5 * lap)
        return c, h
    return pixel


def floor_tiles():
    """Worn vinyl floor tiles of two shades laid in a chequer, grime in the joints."""
    grit = Fractal("floor", 8, 4)
    wear = Fractal("floor-wear", 2, 3)
    cw = SIZE // 8

    def pixel(x, y):
        joint = grid_joint(x, y, 8)
        g = grit.at(x, y)
        w = wear.at(x, y)
        light = ((x // cw) + (y // cw)) % 2 == 0
        base = (0.70, 0.72, 0.68) if light else (0.46, 0.52, 0.52)
        c = tuple(v * (0.88 + 0.12 * g) - 0.10 * smoothstep(0.55, 0.8, w) for v in base)
        h = smoothstep(0, 1.5, joint)
        return mix((0.20, 0.20, 0.18), c, h), h * 0.9 + g * 0.1
    return pixel


def stained(v, stain, edges, colour, amount):
    """A pale grey of brightness `v`, stained toward `colour` where the noise value `stain`
    rises through `edges` (water on ceiling panels, scuffs on paint)."""
    return mix((v, v, v * 0.975), colour, smoothstep(edges[0], edges[1], stain) * amount)


def ceiling_panels():
    """Suspended ceiling: speckled mineral panels in a metal grid, some stained."""
    speck = Noise("ceiling-speck", 128)
    stains = Fractal("ceiling-stains", 2, 3)

    def pixel(x, y):
        s = speck.at(x, y)
        panel = stained(0.78 + 0.08 * s, stains.at(x, y), (0.6, 0.78), (0.55, 0.48, 0.36), 0.7)
        h = smoothstep(0, 3, grid_joint(x, y, 2))
        return mix((0.62, 0.63, 0.64), panel, h), h * 0.6 + s * 0.1
    return pixel


def foliage():
    """Leaves and hedges: clumps of light and dark green with gaps of shadow."""
    clumps = Fractal("foliage", 8, 4)
    leaves = Noise("foliage-leaves", 64)

    def pixel(x, y):
        c = clumps.at(x, y)
        l = leaves.at(x, y)
        lit = smoothstep(0.35, 0.7, c)
        green = mix((0.05, 0.10, 0.04), (0.22 + 0.12 * l, 0.36 + 0.14 * l, 0.12 + 0.05 * l), lit)
        return green, c * 0.7 + l * 0.3
    return pixel


def siding():
    """Painted clapboard siding: overlapping horizontal boards, paint flaking to grey wood."""
    grit = Fractal("siding", 8, 4)
    flakes = Fractal("siding-flakes", 6, 4)
    rows = 16
    bh = SIZE // rows

    def pixel(x, y):
        lap = (y % bh) / bh
        g = grit.at(x, y)
        f = smoothstep(0.62, 0.7, flakes.at(x, y))
        paint = (0.80 + 0.06 * g, 0.78 + 0.06 * g, 0.70 + 0.05 * g)
        wood = (0.42 + 0.1 * g, 0.38 + 0.1 * g, 0.33 + 0.08 * g)
        c = mix(paint, wood, f)
        c = tuple(v * (0.72 + 0.28 * lap) for v in c)
        return c, lap * 0.8 + g * 0.2
    return pixel


def painted_panel():
    """Painted sheet metal in panels with rivet lines and scuffs: vehicles, cabinets."""
    grit = Fractal("panel", 8, 4)
    scuffs = Fractal("panel-scuffs", 4, 4)

    def pixel(x, y):
        joint = grid_joint(x, y, 2)
        g = grit.at(x, y)
        c = stained(0.86 + 0.06 * g, scuffs.at(x, y), (0.6, 0.75), (0.55, 0.55, 0.52), 0.5)
        seam = smoothstep(0, 2, joint)
        rivet = 1.0 if (5 < joint < 8 and (x + y) % 16 < 3) else 0.0
        c = mix((0.35, 0.35, 0.35), c, seam)
        c = tuple(v - 0.15 * rivet for v in c)
        return c, seam * 0.8 + rivet * 0.2 + g * 0.05
    return pixel


SURFACES = {
    "asphalt": asphalt,
    "pavement": pavement,
    "brick": brick,
    "plaster": plaster,
    "stone": stone,
    "metal": metal,
    "planks": planks,
    "ground": ground,
    "water": water,
    "windows": windows,
    "roof_tiles": roof_tiles,
    "floor_tiles": floor_tiles,
    "ceiling_panels": ceiling_panels,
    "foliage": foliage,
    "siding": siding,
    "painted_panel": painted_panel,
}


# ---- pictures ------------------------------------------------------------------------------

def paint(surface):
    pixel = surface()
    colour = []
    height = []
    for y in range(SIZE):
        row_c = []
        row_h = []
        for x in range(SIZE):
            c, h = pixel(x, y)
            row_c.append(tuple(int(round(clamp(v) * 255)) for v in c))
            row_h.append(h)
        colour.append(row_c)
        height.append(row_h)
    return colour, height


def normals(height, strength=2.5):
    """A tangent-space normal map (x right, y up the picture, z out) from the heights."""
    out = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            dx = height[y][(x + 1) % SIZE] - height[y][(x - 1) % SIZE]
            dy = height[(y - 1) % SIZE][x] - height[(y + 1) % SIZE][x]
            n = (-dx * strength, -dy * strength, 1.0)
            length = math.sqrt(sum(v * v for v in n))
            row.append(tuple(int(round((v / length * 0.5 + 0.5) * 255)) for v in n))
        out.append(row)
    return out


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0)  # 8-bit RGB
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "textures", "surfaces")
    os.makedirs(out_dir, exist_ok=True)
    for name, surface in SURFACES.items():
        colour, height = paint(surface)
        write_png(os.path.join(out_dir, name + ".png"), colour)
        write_png(os.path.join(out_dir, name + "_normal.png"), normals(height))
        print(f"{name}.png, {name}_normal.png")


if __name__ == "__main__":
    main()
