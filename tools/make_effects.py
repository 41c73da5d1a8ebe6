#!/usr/bin/env python3
"""Draws the pictures of Hellwave's impact effects and surface marks, and writes the
templates that use them: the weapon rig's impact effects, the pooled marks, and the
breakable and explosive props of the levels.

    python3 tools/make_effects.py            # writes content/effects/*.png and content/templates/
    python3 tools/make_effects.py OUTDIR     # the pictures somewhere else (templates not written)

Particles (smoke, spark, chip, drop, flash) are white with their shape in the alpha
channel: the particle systems tint them. Marks (hole, slash, crack) carry their own
shading in grey, so one picture serves every surface tinted by the mark's colour.
Noise comes from a fixed seed: output is byte-identical from run to run; only the
standard library is used.
"""

import json
import math
import os
import random
import struct
import sys
import zlib

SIZE = 64


def write_png(path, pixels, size=SIZE):
    """`pixels(x, y)` gives (r, g, b, a) floats in [0, 1] for x, y in [-1, 1] (y up)."""
    raw = bytearray()
    for py in range(size):
        raw.append(0)
        for px in range(size):
            x = (px + 0.5) / size * 2 - 1
            y = 1 - (py + 0.5) / size * 2
            for c in pixels(x, y):
                raw.append(max(0, min(255, round(255 * c))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Noise:
    """Smooth value noise on a lattice, tiled over [-1, 1]²."""

    def __init__(self, seed, cells):
        rng = random.Random(seed)
        self.cells = cells
        self.values = [[rng.random() for _ in range(cells + 1)] for _ in range(cells + 1)]

    def __call__(self, x, y):
        u = (x + 1) / 2 * self.cells
        v = (y + 1) / 2 * self.cells
        i, j = min(int(u), self.cells - 1), min(int(v), self.cells - 1)
        fu, fv = u - i, v - j
        fu, fv = fu * fu * (3 - 2 * fu), fv * fv * (3 - 2 * fv)
        a = self.values[j][i] * (1 - fu) + self.values[j][i + 1] * fu
        b = self.values[j + 1][i] * (1 - fu) + self.values[j + 1][i + 1] * fu
        return a * (1 - fv) + b * fv


def smoke():
    n1, n2 = Noise(11, 4), Noise(12, 9)

    def px(x, y):
        r = math.hypot(x, y)
        body = max(0.0, 1 - r) ** 1.5
        cloud = 0.55 + 0.3 * n1(x, y) + 0.15 * n2(x, y)
        return 1, 1, 1, min(1.0, body * cloud * 1.6)
    return px


def spark(x, y):
    r = math.hypot(x, y)
    core = math.exp(-(r / 0.18) ** 2)
    glow = math.exp(-(r / 0.5) ** 2) * 0.5
    return 1, 1, 1, min(1.0, core + glow)


def flash(x, y):
    r = math.hypot(x, y)
    angle = math.atan2(y, x)
    rays = (0.5 + 0.5 * math.cos(angle * 6)) ** 8 * max(0.0, 1 - r) * 0.6
    return 1, 1, 1, min(1.0, math.exp(-(r / 0.35) ** 2) + rays)


def chip():
    rng = random.Random(5)
    corners = []
    for k in range(7):
        a = k / 7 * 2 * math.pi + rng.uniform(-0.3, 0.3)
        corners.append((math.cos(a) * rng.uniform(0.45, 0.9), math.sin(a) * rng.uniform(0.45, 0.9)))

    def inside(x, y):
        # A convex-ish polygon: the point is inside when it is left of every edge.
        for (ax, ay), (bx, by) in zip(corners, corners[1:] + corners[:1]):
            if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
                return False
        return True

    def px(x, y):
        shade = 0.75 + 0.25 * (x * 0.5 + y * 0.5)
        return shade, shade, shade, 1.0 if inside(x, y) else 0.0
    return px


def drop(x, y):
    r = math.hypot(x, y * 0.85)
    a = 1.0 if r < 0.55 else max(0.0, 1 - (r - 0.55) / 0.15)
    hi = 0.35 if math.hypot(x + 0.2, y - 0.2) < 0.15 else 0.0
    return 1, 1, 1, min(1.0, a + hi * 0.0)


def hole():
    n = Noise(21, 8)

    def px(x, y):
        r = math.hypot(x, y) * (0.9 + 0.25 * n(x, y))
        if r < 0.25:
            return 0.03, 0.03, 0.03, 1
        if r < 0.6:
            t = (r - 0.25) / 0.35
            g = 0.08 + 0.2 * t
            return g, g, g, 0.95 - 0.5 * t
        if r < 0.9:
            t = (r - 0.6) / 0.3
            return 0.3, 0.3, 0.3, 0.45 * (1 - t) ** 2
        return 0, 0, 0, 0
    return px


def slash():
    n = Noise(31, 10)

    def px(x, y):
        width = 0.09 * (1 - abs(x) ** 2) + 0.02 * n(x, y)
        d = abs(y - 0.08 * math.sin(x * 2.5))
        if abs(x) > 0.95 or d > width + 0.12:
            return 0, 0, 0, 0
        if d < width:
            return 0.08, 0.08, 0.08, 1
        t = (d - width) / 0.12
        return 0.35, 0.35, 0.35, 0.6 * (1 - t)
    return px


def crack():
    rng = random.Random(41)
    lines = []
    for k in range(9):
        a = k / 9 * 2 * math.pi + rng.uniform(-0.25, 0.25)
        x0, y0 = 0.0, 0.0
        for _ in range(3):
            length = rng.uniform(0.2, 0.35)
            a += rng.uniform(-0.5, 0.5)
            x1, y1 = x0 + math.cos(a) * length, y0 + math.sin(a) * length
            lines.append((x0, y0, x1, y1))
            x0, y0 = x1, y1

    def near(x, y, ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy))

    def px(x, y):
        r = math.hypot(x, y)
        if r < 0.12:
            return 0.1, 0.1, 0.1, 1
        d = min(near(x, y, *l) for l in lines)
        if d < 0.025:
            return 0.95, 0.95, 1.0, 0.9
        if r < 0.3:
            return 0.85, 0.88, 0.92, 0.35 * (1 - r / 0.3)
        return 0, 0, 0, 0
    return px


PICTURES = {
    "smoke.png": smoke(),
    "spark.png": spark,
    "flash.png": flash,
    "chip.png": chip(),
    "drop.png": drop,
    "hole.png": hole(),
    "slash.png": slash(),
    "crack.png": crack(),
}


# ---- templates ------------------------------------------------------------------------------

ALPHA, ADDITIVE = 0, 1
SPHERE, HEMISPHERE, CONE = 0, 1, 2


def emitter(name, texture, blend, burst, life, speed, size, start, end, gravity=0.0, shape=CONE, cone=35,
            radius=0.02, grow=1.0, stretch=0.0, drag=0.0, rate=0.0, duration=0.3, spin=(-90, 90), most=None):
    return {"name": name, "components": [{
        "type": "ParticleSystem", "texture": f"effects/{texture}.png", "blend": blend, "burstCount": burst,
        "rateOverTime": rate, "duration": duration, "maxParticles": most or max(16, burst * 4 + int(rate * duration) * 2),
        "startLifetime": list(life), "startSpeed": list(speed), "startSize": list(size), "startSpin": list(spin),
        "startColor": list(start), "endColor": list(end), "endSizeFactor": grow, "gravityModifier": gravity,
        "drag": drag, "velocityStretch": stretch, "shape": shape, "coneAngle": cone, "shapeRadius": radius}]}


def dust(colour, burst=7, size=(0.25, 0.5)):
    r, g, b = colour
    return emitter("Dust", "smoke", ALPHA, burst, (0.6, 1.1), (0.3, 1.2), size, (r, g, b, 0.7), (r, g, b, 0),
                   gravity=-0.03, cone=50, grow=2.5, drag=1.5)


def chips(name, colour, burst=12, size=(0.035, 0.07), speed=(1.5, 4.5), alpha=1.0):
    r, g, b = colour
    return emitter(name, "chip", ALPHA, burst, (0.5, 0.9), speed, size, (r, g, b, alpha), (r, g, b, 0),
                   gravity=1.0, cone=45, spin=(-720, 720))


def impact(name, *emitters):
    return {"name": name, "active": False, "children": list(emitters)}


IMPACTS = [
    impact("Flesh Impact",
           emitter("Blood", "drop", ALPHA, 20, (0.35, 0.7), (1.2, 4.0), (0.04, 0.09), (0.5, 0.02, 0.02, 1),
                   (0.3, 0.0, 0.0, 0), gravity=1.0, cone=40, stretch=0.02),
           emitter("Mist", "smoke", ALPHA, 5, (0.3, 0.5), (0.2, 0.7), (0.2, 0.4), (0.55, 0.05, 0.05, 0.7),
                   (0.4, 0.02, 0.02, 0), cone=60, grow=2.5, drag=2)),
    impact("Metal Impact",
           emitter("Sparks", "spark", ADDITIVE, 18, (0.15, 0.35), (3.0, 7.0), (0.05, 0.09), (1, 0.85, 0.45, 1),
                   (1, 0.35, 0.05, 0), gravity=0.6, cone=55, stretch=0.04),
           dust((0.35, 0.35, 0.37), burst=3, size=(0.15, 0.3))),
    impact("Wood Impact", chips("Splinters", (0.55, 0.38, 0.2)), dust((0.45, 0.35, 0.22), burst=3)),
    impact("Dirt Impact", dust((0.42, 0.34, 0.24), burst=7, size=(0.15, 0.3)), chips("Clods", (0.3, 0.23, 0.15), burst=8)),
    impact("Stone Impact", dust((0.38, 0.37, 0.35), burst=8), chips("Chips", (0.3, 0.3, 0.3), burst=10)),
    impact("Glass Impact",
           chips("Shards", (0.85, 0.92, 1.0), burst=16, size=(0.03, 0.06), speed=(2.0, 5.0), alpha=0.9),
           emitter("Glint", "spark", ADDITIVE, 6, (0.1, 0.25), (1.0, 3.0), (0.02, 0.04), (0.9, 0.95, 1, 1),
                   (0.9, 0.95, 1, 0), cone=60)),
    impact("Water Impact",
           emitter("Splash", "drop", ALPHA, 22, (0.5, 0.9), (2.0, 5.0), (0.05, 0.09), (0.8, 0.9, 1, 0.85),
                   (0.8, 0.9, 1, 0), gravity=1.0, cone=20, stretch=0.02),
           emitter("Spray", "smoke", ALPHA, 5, (0.4, 0.7), (0.3, 1.0), (0.15, 0.3), (0.9, 0.95, 1, 0.5),
                   (0.9, 0.95, 1, 0), cone=40, grow=2, drag=2)),
    {"name": "Explosion", "active": False, "children": [
        emitter("Flash", "flash", ADDITIVE, 1, (0.12, 0.16), (0, 0), (3.0, 3.5), (1, 0.9, 0.6, 1), (1, 0.6, 0.2, 0),
                shape=SPHERE, grow=1.6, spin=(0, 0), most=2),
        emitter("Fire", "smoke", ADDITIVE, 22, (0.3, 0.6), (1.0, 4.0), (0.6, 1.2), (1, 0.6, 0.2, 1),
                (0.8, 0.2, 0.05, 0), shape=SPHERE, radius=0.4, grow=2.0, drag=2),
        emitter("Smoke", "smoke", ALPHA, 24, (1.5, 3.0), (0.5, 2.0), (0.8, 1.5), (0.15, 0.14, 0.13, 0.85),
                (0.3, 0.3, 0.3, 0), gravity=-0.12, shape=HEMISPHERE, radius=0.6, grow=3.0, drag=0.6, rate=24,
                duration=0.6),
        emitter("Debris", "chip", ALPHA, 24, (1.0, 1.8), (5.0, 12.0), (0.05, 0.12), (0.12, 0.1, 0.08, 1),
                (0.12, 0.1, 0.08, 0), gravity=1.0, shape=HEMISPHERE, spin=(-720, 720)),
        {"name": "Light", "position": [0, 1, 0], "components": [
            {"type": "Light", "lightType": 1, "color": [1, 0.7, 0.4, 1], "intensity": 0, "range": 14},
            {"type": "EffectLight", "peakIntensity": 6, "duration": 0.4}]},
    ]},
]

# Pool slots of the marks, after the weapons' own four (sounds, shells, arrows, grenades).
MARK_SLOTS = [
    ("Dirt Marks", "MarkDirt", 16), ("Metal Marks", "MarkMetal", 16), ("Wood Marks", "MarkWood", 16),
    ("Glass Marks", "MarkGlass", 8), ("Stone Marks", "MarkStone", 16), ("Dirt Melee Marks", "MarkMeleeDirt", 6),
    ("Metal Melee Marks", "MarkMeleeMetal", 6), ("Wood Melee Marks", "MarkMeleeWood", 6),
]
FIRST_MARK_SLOT = 4

MARKS = {
    "MarkDirt": ("hole", (0.45, 0.38, 0.3, 1), (0.16, 0.16)),
    "MarkMetal": ("hole", (0.55, 0.55, 0.6, 1), (0.14, 0.14)),
    "MarkWood": ("hole", (0.4, 0.28, 0.16, 1), (0.14, 0.14)),
    "MarkGlass": ("crack", (1, 1, 1, 0.9), (0.3, 0.3)),
    "MarkStone": ("hole", (0.45, 0.45, 0.45, 1), (0.15, 0.15)),
    "MarkMeleeDirt": ("slash", (0.3, 0.26, 0.2, 1), (0.35, 0.12)),
    "MarkMeleeMetal": ("slash", (0.55, 0.55, 0.6, 1), (0.3, 0.08)),
    "MarkMeleeWood": ("slash", (0.25, 0.16, 0.08, 1), (0.35, 0.1)),
}


def sounds(*names):
    return [f"audio/impact_{n}.wav" for n in names]


def impact_effects():
    refs = {key: f"ImpactEffects/{name}" for key, name in (
        ("fleshImpact", "Flesh Impact"), ("metalImpact", "Metal Impact"), ("woodImpact", "Wood Impact"),
        ("dirtImpact", "Dirt Impact"), ("stoneImpact", "Stone Impact"), ("glassImpact", "Glass Impact"),
        ("waterImpact", "Water Impact"), ("explosion", "Explosion"))}
    slot = {name: FIRST_MARK_SLOT + i for i, (name, _, _) in enumerate(MARK_SLOTS)}
    effects = {"type": "WeaponEffects", **refs,
               "dirtMarksID": [slot["Dirt Marks"]], "metalMarksID": [slot["Metal Marks"]],
               "woodMarksID": [slot["Wood Marks"]], "glassMarksID": [slot["Glass Marks"]],
               "stoneMarksID": [slot["Stone Marks"]], "dirtMarksMeleeID": [slot["Dirt Melee Marks"]],
               "metalMarksMeleeID": [slot["Metal Melee Marks"]], "woodMarksMeleeID": [slot["Wood Melee Marks"]],
               "defaultImpactSounds": sounds("dirt", "stone"), "metalImpactSounds": sounds("metal"),
               "woodImpactSounds": sounds("wood"), "waterImpactSounds": sounds("water"),
               "glassImpactSounds": sounds("glass"), "fleshImpactSounds": sounds("flesh"),
               "stoneImpactSounds": sounds("stone"), "defaultImpactSoundsMelee": sounds("dirt"),
               "metalImpactSoundsMelee": sounds("metal"), "woodImpactSoundsMelee": sounds("wood"),
               "fleshImpactSoundsMelee": sounds("flesh"), "stoneImpactSoundsMelee": sounds("stone")}
    return {"name": "ImpactEffects", "components": [effects], "children": IMPACTS}


def mark(name, texture, colour, size):
    return {"name": name, "children": [{"name": "Mark", "components": [
        {"type": "Decal", "texture": f"effects/{texture}.png", "color": list(colour), "size": list(size),
         "lifetime": 40, "fadeTime": 5}]}]}


def mark_slots():
    """The children the player rig (content/templates/PlayerRig.json) adds to its object
    pool, after the pool's own: one slot per mark list."""
    return [{"name": name, "components": [{"type": "MultiDimensionalPool", "prefab": {"template": template},
                                           "poolSize": size}]} for name, template, size in MARK_SLOTS]


def box(name, position, scale, material, extra=(), layer=None, tag=None):
    o = {"name": name, "position": list(position), "scale": list(scale),
         "components": [{"type": "MeshFilter", "primitive": "Box"},
                        {"type": "MeshRenderer", "materials": [material]}, *extra]}
    if layer is not None:
        o["layer"] = layer
    if tag:
        o["tag"] = tag
    return o


def piece(name, position, scale, material, mass):
    # Pieces are on layer 9: they take no marks and never block a blast.
    return box(name, position, scale, material, layer=9, extra=(
        {"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": True, "mass": mass}))


def crate():
    planks = []
    for i, (x, z, sx, sz) in enumerate(((0, 0.42, 0.9, 0.12), (0, -0.42, 0.9, 0.12), (0.42, 0, 0.12, 0.7),
                                         (-0.42, 0, 0.12, 0.7))):
        for j, y in enumerate((-0.25, 0.2)):
            planks.append(piece(f"Plank {i * 2 + j + 1}", (x, y, z), (sx, 0.4, sz), "props/crate.material", 2))
    planks.append(piece("Lid", (0, 0.45, 0), (0.9, 0.08, 0.9), "props/crate.material", 3))
    return {"name": "BreakableCrate", "tag": "Wood", "components": [
        {"type": "BoxCollider", "size": [1, 1, 1]},
        {"type": "BreakableObject", "hitPoints": 60, "intactObject": "BreakableCrate/Intact",
         "brokenObject": "BreakableCrate/Pieces", "breakForce": 3, "piecesStayTime": 15,
         "breakSound": "audio/impact_wood.wav"}],
        "children": [box("Intact", (0, 0, 0), (1, 1, 1), "props/crate.material"),
                     {"name": "Pieces", "active": False, "children": planks}]}


def glass_pane():
    shards = []
    for i in range(3):
        for j in range(3):
            shards.append(piece(f"Shard {i * 3 + j + 1}", (-0.7 + 0.7 * i, -0.7 + 0.7 * j, 0), (0.6, 0.6, 0.03),
                                "props/glass.material", 0.5))
    return {"name": "BreakableGlass", "tag": "Glass", "layer": 1, "components": [
        {"type": "BoxCollider", "size": [2.1, 2.1, 0.05]},
        {"type": "BreakableObject", "hitPoints": 1, "intactObject": "BreakableGlass/Pane",
         "brokenObject": "BreakableGlass/Shards", "breakForce": 2, "piecesStayTime": 10,
         "breakSound": "audio/impact_glass.wav"}],
        "children": [box("Pane", (0, 0, 0), (2.1, 2.1, 0.05), "props/glass.material"),
                     {"name": "Shards", "active": False, "children": shards}]}


def barrel():
    return {"name": "ExplosiveBarrel", "tag": "Metal", "components": [
        {"type": "CapsuleCollider", "radius": 0.32, "height": 0.95},
        {"type": "ExplosiveObject", "hitPoints": 30, "initialHitPoints": 30, "explosionDamage": 300,
         "damageDelay": 0.15, "radius": 6, "blastForce": 8, "blastMask": (1 << 0) | (1 << 1) | (1 << 11) | (1 << 13),
         "obstructionMask": 1, "explosionSound": "audio/explosion_grenade.wav", "explosiveMesh": "ExplosiveBarrel/Drum"}],
        "children": [
            {"name": "Drum", "scale": [0.62, 0.47, 0.62], "components": [
                {"type": "MeshFilter", "primitive": "Cylinder"},
                {"type": "MeshRenderer", "materials": ["props/barrel.material"]}],
             "children": [{"name": "Band", "scale": [1.02, 0.08, 1.02], "components": [
                 {"type": "MeshFilter", "primitive": "Cylinder"},
                 {"type": "MeshRenderer", "materials": ["props/barrel_band.material"]}]}]}]}


MATERIALS = {
    "crate.material": {"shader": "Standard", "parameters": {"_Color": [0.62, 0.45, 0.25, 1]}},
    "glass.material": {"shader": "Standard", "parameters": {"_Color": [0.7, 0.85, 0.95, 0.35]}},
    "barrel.material": {"shader": "Standard", "parameters": {"_Color": [0.7, 0.1, 0.08, 1]}},
    "barrel_band.material": {"shader": "Standard", "parameters": {"_Color": [0.9, 0.75, 0.1, 1]}},
}


def write_json(path, data, indent=1):
    with open(path, "w") as f:
        json.dump(data, f, indent=indent)
        f.write("\n")


def write_templates(content):
    templates = os.path.join(content, "templates")
    write_json(os.path.join(templates, "ImpactEffects.json"), impact_effects())
    for name, (texture, colour, size) in MARKS.items():
        write_json(os.path.join(templates, f"{name}.json"), mark(name, texture, colour, size))
    write_json(os.path.join(templates, "BreakableCrate.json"), crate())
    write_json(os.path.join(templates, "BreakableGlass.json"), glass_pane())
    write_json(os.path.join(templates, "ExplosiveBarrel.json"), barrel())
    rig_path = os.path.join(templates, "PlayerRig.json")
    with open(rig_path) as f:
        rig = json.load(f)
    for child in rig["children"]:
        if child.get("template") == "ObjectPool":
            child["children"] = mark_slots()
        if child.get("template") == "PlayerWeaponRig":
            child["components"] = [{"type": "ShotResolution"}]
            child["children"] = [{"template": "ImpactEffects"}]
    write_json(rig_path, rig, indent=2)  # the rig's own layout
    os.makedirs(os.path.join(content, "props"), exist_ok=True)
    for name, material in MATERIALS.items():
        write_json(os.path.join(content, "props", name), material)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    content = os.path.normpath(os.path.join(here, "..", "content"))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(content, "effects")
    os.makedirs(out, exist_ok=True)
    for name, pixels in PICTURES.items():
        write_png(os.path.join(out, name), pixels)
        print("wrote", os.path.join(out, name))
    if len(sys.argv) <= 1:
        write_templates(content)
        print("wrote the effect, mark and prop templates under", content)


if __name__ == "__main__":
    main()
