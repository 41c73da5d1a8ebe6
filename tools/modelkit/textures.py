"""Procedural textures of the game's models, drawn with numpy.

Every texture tiles (noise is sampled on a wrapping lattice), is RGB at 64, 128 or 256
pixels a side and comes from a fixed seed, so the PNG bytes are the same on every run.
Cloth, skin and paint are drawn light and fairly grey: a material multiplies them by
its own base colour factor, which is how five zombies share one shirt texture in five
colours.
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from make_textures import write_png  # noqa: E402  (tools/ is not a package)


def _rng(seed):
    # The legacy generator's stream is fixed across numpy versions; Generator's is not.
    return np.random.RandomState(seed)


def value_noise(size, cells, seed):
    """Smooth tileable noise in [0, 1]: random values on a `cells` × `cells` lattice
    that wraps, blended with a smoothstep."""
    lattice = _rng(seed).rand(cells, cells)
    coords = np.arange(size) * cells / size
    i0 = np.floor(coords).astype(int)
    f = coords - i0
    f = f * f * (3 - 2 * f)
    i1 = (i0 + 1) % cells
    rows0 = lattice[i0][:, i0] * (1 - f)[None, :] + lattice[i0][:, i1] * f[None, :]
    rows1 = lattice[i1][:, i0] * (1 - f)[None, :] + lattice[i1][:, i1] * f[None, :]
    return rows0 * (1 - f)[:, None] + rows1 * f[:, None]


def fbm(size, seed, base=4, octaves=4, gain=0.5):
    """Fractal noise in [0, 1]: octaves of value noise, each twice as fine."""
    total = np.zeros((size, size))
    amplitude, norm = 1.0, 0.0
    for octave in range(octaves):
        cells = min(base << octave, size)
        total += amplitude * value_noise(size, cells, seed * 31 + octave)
        norm += amplitude
        amplitude *= gain
    return total / norm


def grain(size, seed, amount):
    """Per-pixel speckle around 1."""
    return 1 + (_rng(seed).rand(size, size) - 0.5) * 2 * amount


def stains(size, seed, count, radius):
    """Soft dark blotches in [0, 1] (1 = full stain), wrapping at the edges."""
    rng = _rng(seed)
    yy, xx = np.mgrid[0:size, 0:size]
    out = np.zeros((size, size))
    for _ in range(count):
        cx, cy = rng.rand(2) * size
        r = radius * size * (0.5 + rng.rand())
        dx = np.minimum(abs(xx - cx), size - abs(xx - cx))
        dy = np.minimum(abs(yy - cy), size - abs(yy - cy))
        out = np.maximum(out, np.clip(1 - np.hypot(dx, dy) / r, 0, 1) ** 1.5)
    return out * np.clip(fbm(size, seed + 7, 8, 3) * 1.6 - 0.2, 0, 1)


def scratches(size, seed, count):
    """Thin bright lines in [0, 1]."""
    rng = _rng(seed)
    out = np.zeros((size, size))
    for _ in range(count):
        x, y = rng.rand(2) * size
        angle = rng.rand() * np.pi
        length = (0.05 + rng.rand() * 0.2) * size
        for s in np.linspace(0, length, int(length * 2) + 1):
            px = int(x + np.cos(angle) * s) % size
            py = int(y + np.sin(angle) * s) % size
            out[py, px] = 1
    return out


def colour(shade, rgb):
    """An RGB float image: `shade` (size × size) times a colour."""
    return shade[:, :, None] * np.asarray(rgb, dtype=float)[None, None, :]


def mix(a, b, t):
    return a * (1 - t[:, :, None]) + b * t[:, :, None]


# ---- the textures ----------------------------------------------------------------

def skin(size=128):
    # Pale dead skin: mottled, with purple bruises, dark veins and dried blood.
    base = colour(0.78 + 0.22 * fbm(size, 1, 4, 5), (0.86, 0.90, 0.80))
    bruise = stains(size, 2, 6, 0.12)
    base = mix(base, np.full_like(base, (0.45, 0.35, 0.50)), bruise * 0.6)
    veins = np.clip(1 - abs(fbm(size, 3, 6, 3) - 0.5) * 40, 0, 1) * 0.35
    base = mix(base, np.full_like(base, (0.35, 0.40, 0.45)), veins)
    blood = stains(size, 4, 4, 0.08)
    base = mix(base, np.full_like(base, (0.40, 0.05, 0.04)), blood * 0.8)
    return base * grain(size, 5, 0.04)[:, :, None]


def cloth(size=128):
    # Woven fabric: a fine cross weave, fading, grime and blood.
    yy, xx = np.mgrid[0:size, 0:size]
    weave = 0.9 + 0.1 * ((xx % 2) ^ (yy % 2))
    shade = weave * (0.80 + 0.20 * fbm(size, 10, 4, 4))
    base = colour(shade, (1, 1, 1))
    base = mix(base, np.full_like(base, (0.25, 0.22, 0.18)), stains(size, 11, 7, 0.10) * 0.7)
    base = mix(base, np.full_like(base, (0.35, 0.03, 0.03)), stains(size, 12, 3, 0.07) * 0.9)
    return base * grain(size, 13, 0.05)[:, :, None]


def plaid(size=128):
    # A checked shirt: crossing bands of two strengths over the weave, then dirt.
    yy, xx = np.mgrid[0:size, 0:size]
    band = lambda c: ((c % 32) < 10) * 0.35 + ((c % 32 > 16) & (c % 32 < 19)) * 0.5
    shade = 1 - np.clip(band(xx) + band(yy), 0, 0.75)
    base = colour(shade * (0.85 + 0.15 * fbm(size, 20, 4, 3)), (1, 1, 1))
    base = mix(base, np.full_like(base, (0.25, 0.22, 0.18)), stains(size, 21, 6, 0.10) * 0.6)
    base = mix(base, np.full_like(base, (0.35, 0.03, 0.03)), stains(size, 22, 2, 0.07) * 0.9)
    return base * grain(size, 23, 0.05)[:, :, None]


def denim(size=128):
    # Diagonal twill lines and worn, lighter patches.
    yy, xx = np.mgrid[0:size, 0:size]
    twill = 0.88 + 0.12 * (((xx + yy) % 4) < 2)
    shade = twill * (0.75 + 0.25 * fbm(size, 30, 3, 4))
    base = colour(shade, (1, 1, 1))
    base = mix(base, np.full_like(base, (0.22, 0.20, 0.16)), stains(size, 31, 6, 0.12) * 0.6)
    return base * grain(size, 32, 0.05)[:, :, None]


def camo(size=128):
    # Woodland pattern in four colours, drawn from layered noise thresholds.
    base = np.full((size, size, 3), (0.42, 0.44, 0.30))
    for seed, threshold, rgb in ((40, 0.55, (0.30, 0.25, 0.17)), (41, 0.58, (0.18, 0.24, 0.14)),
                                 (42, 0.62, (0.10, 0.10, 0.08))):
        mask = (fbm(size, seed, 4, 3) > threshold).astype(float)
        base = mix(base, np.full_like(base, rgb), mask)
    return base * grain(size, 43, 0.06)[:, :, None] * (0.9 + 0.1 * fbm(size, 44, 8, 2))[:, :, None]


def leather(size=64):
    shade = 0.75 + 0.25 * fbm(size, 50, 8, 3)
    return colour(shade, (1, 1, 1)) * grain(size, 51, 0.08)[:, :, None]


def hair(size=64):
    # Streaks that run down the texture.
    streak = value_noise(size, 32, 60)[:1, :].repeat(size, 0)
    shade = 0.6 + 0.4 * streak * (0.8 + 0.2 * fbm(size, 61, 4, 2))
    return colour(shade, (1, 1, 1))


def metal(size=128):
    # Gun metal: brushed along the barrel with bright scratches and dark wear.
    brushed = value_noise(size, 64, 70)[:, :1].repeat(size, 1)
    shade = 0.75 + 0.15 * brushed + 0.10 * fbm(size, 71, 4, 3)
    shade = np.clip(shade + scratches(size, 72, 25) * 0.25, 0, 1)
    return colour(shade, (1, 1, 1)) * grain(size, 73, 0.03)[:, :, None]


def polymer(size=64):
    # Stippled plastic of grips and furniture.
    shade = 0.85 + 0.15 * fbm(size, 80, 8, 2)
    return colour(shade, (1, 1, 1)) * grain(size, 81, 0.10)[:, :, None]


def wood(size=128):
    # Grain lines warped by noise, in warm browns; the grain runs along v.
    yy, xx = np.mgrid[0:size, 0:size]
    warp = fbm(size, 90, 2, 3) * 6
    rings = np.sin((xx / size * 14 + warp) * np.pi * 2) * 0.5 + 0.5
    shade = 0.70 + 0.20 * rings ** 3 + 0.10 * fbm(size, 91, 4, 4)
    return colour(shade, (0.62, 0.42, 0.24)) * grain(size, 92, 0.04)[:, :, None]


def planks(size=128):
    # Boards of a crate or a floor: four planks with dark gaps and nail heads.
    yy, xx = np.mgrid[0:size, 0:size]
    base = wood(size)
    plank = size // 4
    gap = (yy % plank) < 2
    base[gap] *= 0.35
    for i in range(4):
        tone = 0.85 + 0.3 * _rng(93 + i).rand()
        base[i * plank:(i + 1) * plank] *= tone
        for nx in (6, size - 7):
            base[i * plank + plank // 2 - 1:i * plank + plank // 2 + 2, nx - 1:nx + 2] = (0.25, 0.25, 0.27)
    base = mix(base, np.full_like(base, (0.20, 0.17, 0.12)), stains(size, 97, 5, 0.12) * 0.5)
    return base


def painted_metal(size=128):
    # Paint over metal, chipped to rust at the blotches and with vertical runs.
    paint = colour(0.85 + 0.15 * fbm(size, 100, 4, 3), (1, 1, 1))
    rust_shade = 0.6 + 0.4 * fbm(size, 101, 16, 3)
    rust = colour(rust_shade, (0.45, 0.22, 0.10))
    chips = np.clip((fbm(size, 102, 8, 4) - 0.58) * 8, 0, 1)
    runs = value_noise(size, 32, 103)[:1, :].repeat(size, 0) * np.linspace(0.2, 1, size)[:, None]
    base = mix(paint, rust, np.clip(chips + runs * 0.25, 0, 1))
    return base * grain(size, 104, 0.03)[:, :, None]


def rust(size=128):
    shade = 0.5 + 0.5 * fbm(size, 110, 8, 5)
    base = colour(shade, (0.42, 0.24, 0.12))
    soot = np.clip(fbm(size, 111, 4, 3) * 1.5 - 0.5, 0, 1)
    return mix(base, np.full_like(base, (0.06, 0.05, 0.05)), soot)


def rubber(size=64):
    # Tyre tread: dark with cross grooves.
    yy, _ = np.mgrid[0:size, 0:size]
    groove = (yy % 8) < 2
    shade = 0.9 + 0.1 * fbm(size, 120, 8, 2)
    shade[groove] *= 0.5
    return colour(shade, (0.12, 0.12, 0.12))


def glass(size=64):
    # Dark, dirty glass: a vertical sheen band and dust.
    _, xx = np.mgrid[0:size, 0:size]
    sheen = np.exp(-((xx - size * 0.3) / (size * 0.12)) ** 2) * 0.25
    shade = 0.25 + sheen + 0.2 * fbm(size, 130, 4, 3)
    return colour(shade, (0.55, 0.65, 0.70))


def lacquer(size=128):
    # Painted wood of furniture and doors: soft grain under the paint, scuffs.
    yy, xx = np.mgrid[0:size, 0:size]
    grain_lines = np.sin((xx / size * 20 + fbm(size, 140, 2, 3) * 4) * np.pi * 2) * 0.5 + 0.5
    shade = 0.86 + 0.06 * grain_lines + 0.08 * fbm(size, 141, 4, 3)
    base = colour(shade, (1, 1, 1))
    return mix(base, np.full_like(base, (0.30, 0.27, 0.22)), stains(size, 142, 4, 0.10) * 0.45)


def hazard(size=64):
    # Yellow and black diagonal stripes.
    yy, xx = np.mgrid[0:size, 0:size]
    stripe = ((xx + yy) % 32) < 16
    base = np.where(stripe[:, :, None], (0.85, 0.70, 0.10), (0.08, 0.08, 0.08))
    return base * (0.85 + 0.15 * fbm(size, 150, 4, 3))[:, :, None]


TEXTURES = {
    "skin": skin, "cloth": cloth, "plaid": plaid, "denim": denim, "camo": camo,
    "leather": leather, "hair": hair, "metal": metal, "polymer": polymer, "wood": wood,
    "planks": planks, "painted_metal": painted_metal, "rust": rust, "rubber": rubber,
    "glass": glass, "lacquer": lacquer, "hazard": hazard,
}


def write_all(out_dir):
    """Writes every texture as OUT_DIR/NAME.png and returns {name: path}."""
    os.makedirs(out_dir, exist_ok=True)
    paths = {}
    for name, draw in sorted(TEXTURES.items()):
        image = np.clip(draw(), 0, 1)
        pixels = np.round(image * 255).astype(np.uint8)
        height, width = pixels.shape[:2]
        rows = [pixels[y].tobytes() for y in range(height)]
        path = os.path.join(out_dir, name + ".png")
        write_png(path, rows, width, height, 3)
        paths[name] = path
    return paths


if __name__ == "__main__":
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "textures", "models")
    for name, path in write_all(out).items():
        print(f"{name}.png  {os.path.getsize(path)} bytes")
