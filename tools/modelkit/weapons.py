"""First-person weapons: the two gloved forearms and one weapon, skinned to a small
rig, with the eight weapon clips.

The model is in view space: the camera sits at the origin looking along +Y (glTF −Z
after export), +Z up, +X right. Rig bones: "root" (the view), "weapon" (the grip of
the weapon in the main hand), "lowerarm_R"/"hand_R" and "lowerarm_L"/"hand_L" (both
children of "weapon", so the hands stay on the weapon as it moves), and the weapon's
moving parts ("magazine", "slide", "bolt", "pump", "string", "arrow", "pin",
"grenade"), each a child of "weapon". A weapon is built along its own axes (grip at
the origin, barrel along +Y, top +Z) and placed in view by its `place` matrix.
"""

import math

from mathutils import Matrix, Vector

from . import poses as P
from . import scene
from .mesh import MeshBuilder, merged


def _rot(x=0.0, y=0.0, z=0.0):
    return scene.euler((x, y, z)).to_matrix().to_4x4()


def _at(x, y, z):
    return Matrix.Translation((x, y, z))


YZ = ((0, 1, 0), (0, 0, 1))  # the side-view plane of a weapon: profiles are (forward, up)


def _prism(m, part, mat, profile, thickness, x=0.0, bevel=0.0):
    m.prism(profile, mat, {part: 1}, origin=(x, 0, 0), axes=YZ, thickness=thickness, uv=8.0, bevel=bevel)


def _box(m, part, mat, y0, y1, z0, z1, width, x=0.0, taper=None):
    m.box((x, (y0 + y1) / 2, (z0 + z1) / 2), (width, y1 - y0, z1 - z0), mat, {part: 1}, uv=8.0, taper=taper)


def _rod(m, part, mat, y0, y1, z, radius, x=0.0, sides=8):
    m.cylinder((x, y0, z), (x, y1, z), radius, mat, {part: 1}, sides=sides, uv=8.0)


def _pistol_grip(m, mat, angle=0.25, length=0.10, width=0.03):
    # A grip raked back by `angle` (radians) below the origin, and a trigger guard.
    dy, dz = -math.sin(angle) * length, -math.cos(angle) * length
    _prism(m, "weapon", mat, [(-0.02, 0.03), (0.02, 0.03), (0.02 + dy, dz), (-0.02 + dy, dz - 0.005)], width,
           bevel=0.004)
    _box(m, "weapon", "metal", 0.02, 0.075, 0.0, 0.006, 0.012)       # guard, bottom
    _box(m, "weapon", "metal", 0.068, 0.076, 0.0, 0.03, 0.012)       # guard, front
    _box(m, "weapon", "metal", 0.035, 0.042, 0.008, 0.03, 0.004)     # trigger


# ---- the weapons -----------------------------------------------------------------
# Each builder fills a MeshBuilder along the weapon's axes and returns its set-up:
# where the off hand holds it, its moving parts, how it reloads and how its clips feel.

def pistol(m):
    _box(m, "slide", "metal", -0.06, 0.13, 0.035, 0.068, 0.027, taper=(0.85, 1))
    _box(m, "slide", "metal", 0.115, 0.125, 0.068, 0.076, 0.005)    # front sight
    _box(m, "slide", "metal", -0.055, -0.04, 0.068, 0.078, 0.022)   # rear sight
    for i in range(5):                                             # grip serrations on the slide
        _box(m, "slide", "polymer", -0.05 + i * 0.008, -0.046 + i * 0.008, 0.04, 0.062, 0.029)
    _box(m, "weapon", "metal", -0.05, 0.12, 0.015, 0.036, 0.024)
    _rod(m, "slide", "metal", 0.12, 0.137, 0.052, 0.007)
    _box(m, "weapon", "metal", -0.075, -0.05, 0.03, 0.05, 0.012)    # hammer
    _pistol_grip(m, "polymer", angle=0.22, length=0.10, width=0.031)
    _box(m, "magazine", "metal", -0.048, -0.01, -0.102, -0.09, 0.026)  # base plate below the grip
    return dict(kind="pistol", place=_at(0.11, 0.36, -0.12) @ _rot(z=-3),
                muzzle=(0, 0.137, 0.052), ejector=(0.016, 0.03, 0.062), sight=(0, 0.12, 0.077), off_hand=(-0.005, 0.01, -0.05),
                parts=["slide", "magazine"], mag_drop=(0, -0.02, -0.25), kick=(5, 0.03), fire=0.25,
                reload=1.6, slide="slide")


def shotgun(m):
    _box(m, "weapon", "metal", -0.05, 0.17, 0.0, 0.065, 0.044)
    _rod(m, "weapon", "metal", 0.17, 0.74, 0.048, 0.012)
    _rod(m, "weapon", "metal", 0.12, 0.66, 0.018, 0.012)
    _box(m, "weapon", "metal", 0.725, 0.735, 0.06, 0.068, 0.004)    # bead
    m.tube([(0, 0.30, 0.018), (0, 0.32, 0.018), (0, 0.46, 0.018), (0, 0.48, 0.018)],
           [0.017, 0.024, 0.024, 0.017], "wood", {"pump": 1}, sides=8, uv=8.0)
    _prism(m, "weapon", "wood", [(-0.05, 0.05), (-0.05, 0.0), (-0.03, -0.03), (-0.30, -0.07), (-0.36, -0.075),
                                 (-0.36, 0.055), (-0.30, 0.055), (-0.10, 0.055)], 0.04, bevel=0.005)
    _pistol_grip(m, "wood", angle=0.6, length=0.06, width=0.032)
    return dict(kind="shell", place=_at(0.12, 0.24, -0.135) @ _rot(z=-2),
                muzzle=(0, 0.74, 0.048), ejector=(0.023, 0.06, 0.045), sight=(0, 0.73, 0.069), off_hand=(0.0, 0.38, -0.005),
                parts=["pump"], kick=(12, 0.07), fire=0.85, reload=0.55, pump="pump")


def _curved_mag(m, y0, top, length, curve, width, mat="metal", segments=4):
    # A magazine that bends forward as it goes down.
    front, back = [], []
    for i in range(segments + 1):
        s = i / segments
        z = top - length * s
        dy = curve * s * s
        front.append((y0 + 0.045 + dy + 0.005 * s, z))
        back.append((y0 + dy, z))
    _prism(m, "magazine", mat, back[::-1] + front, width)


def mp5(m):
    _rod(m, "weapon", "metal", -0.12, 0.20, 0.035, 0.024, sides=10)
    _box(m, "weapon", "metal", -0.05, 0.10, 0.0, 0.03, 0.036)
    m.tube([(0, 0.12, 0.03), (0, 0.14, 0.03), (0, 0.26, 0.028), (0, 0.27, 0.03)],
           [0.02, 0.027, 0.025, 0.018], "polymer", {"weapon": 1}, sides=8, uv=8.0)
    _rod(m, "weapon", "metal", 0.26, 0.31, 0.032, 0.009)
    _rod(m, "bolt", "metal", 0.02, 0.27, 0.063, 0.008)                 # cocking tube
    _box(m, "bolt", "metal", 0.20, 0.215, 0.055, 0.07, 0.04)           # cocking handle
    m.cylinder((-0.01, -0.08, 0.072), (0.01, -0.08, 0.072), 0.016, "metal", {"weapon": 1}, sides=8)  # rear drum
    _box(m, "weapon", "metal", 0.245, 0.255, 0.055, 0.085, 0.022)      # front sight hood
    _curved_mag(m, 0.03, 0.01, 0.17, 0.05, 0.024)
    _pistol_grip(m, "polymer", angle=0.3, length=0.095)
    for x in (-0.018, 0.018):
        _rod(m, "weapon", "metal", -0.30, -0.11, 0.03, 0.005, x=x, sides=6)
    _box(m, "weapon", "polymer", -0.32, -0.30, -0.04, 0.06, 0.045)     # butt plate
    return dict(kind="rifle", place=_at(0.12, 0.26, -0.125) @ _rot(z=-2),
                muzzle=(0, 0.31, 0.032), ejector=(0.02, 0.0, 0.05), sight=(0, 0.25, 0.087), off_hand=(0.0, 0.20, 0.0),
                parts=["bolt", "magazine"], mag_drop=(0, 0.03, -0.3), kick=(3, 0.02), fire=0.12, reload=2.0,
                bolt="bolt", mag_at=(0.05, -0.06))


def ak47(m):
    _box(m, "weapon", "metal", -0.10, 0.20, 0.0, 0.06, 0.042, taper=(0.9, 1))
    _box(m, "bolt", "metal", 0.04, 0.07, 0.035, 0.05, 0.06)           # charging handle on the right
    _rod(m, "weapon", "metal", 0.20, 0.62, 0.038, 0.009)
    _rod(m, "weapon", "metal", 0.18, 0.45, 0.068, 0.011)              # gas tube
    _box(m, "weapon", "wood", 0.20, 0.37, 0.005, 0.055, 0.048, taper=(0.9, 1))
    _box(m, "weapon", "wood", 0.21, 0.35, 0.058, 0.08, 0.03)
    _box(m, "weapon", "metal", 0.53, 0.55, 0.035, 0.11, 0.008)        # front sight post
    _box(m, "weapon", "metal", 0.10, 0.13, 0.06, 0.08, 0.025)         # rear sight
    _rod(m, "weapon", "metal", 0.60, 0.65, 0.038, 0.013)              # muzzle
    _curved_mag(m, 0.05, 0.005, 0.21, 0.11, 0.028, segments=5)
    _pistol_grip(m, "wood", angle=0.35, length=0.09)
    _prism(m, "weapon", "wood", [(-0.10, 0.055), (-0.10, 0.005), (-0.44, -0.09), (-0.46, -0.08), (-0.46, 0.035),
                                 (-0.40, 0.035)], 0.04, bevel=0.006)
    return dict(kind="rifle", place=_at(0.12, 0.24, -0.13) @ _rot(z=-2),
                muzzle=(0, 0.65, 0.038), ejector=(0.022, 0.06, 0.045), sight=(0, 0.54, 0.11), off_hand=(0.0, 0.29, 0.0),
                parts=["bolt", "magazine"], mag_drop=(0, 0.05, -0.35), kick=(4, 0.025), fire=0.12, reload=2.2,
                bolt="bolt", mag_at=(0.08, -0.08))


def m4(m):
    _box(m, "weapon", "metal", -0.09, 0.17, 0.0, 0.07, 0.038)
    for i in range(10):                                               # rail teeth on top
        _box(m, "weapon", "metal", -0.08 + i * 0.025, -0.07 + i * 0.025, 0.07, 0.08, 0.024)
    _prism(m, "weapon", "metal", [(-0.08, 0.08), (0.06, 0.08), (0.06, 0.125), (0.04, 0.125), (0.03, 0.095),
                                  (-0.05, 0.095), (-0.06, 0.125), (-0.08, 0.125)], 0.022)  # carry handle
    m.tube([(0, 0.17, 0.035), (0, 0.18, 0.035), (0, 0.40, 0.035), (0, 0.41, 0.035)],
           [0.022, 0.03, 0.03, 0.02], "polymer", {"weapon": 1}, sides=10, uv=8.0)
    _rod(m, "weapon", "metal", 0.40, 0.64, 0.035, 0.008)
    _prism(m, "weapon", "metal", [(0.43, 0.03), (0.47, 0.03), (0.455, 0.11), (0.445, 0.11)], 0.012)  # front sight
    _rod(m, "weapon", "metal", 0.62, 0.66, 0.035, 0.012)              # flash hider
    _box(m, "bolt", "metal", -0.10, -0.08, 0.055, 0.07, 0.05)         # charging handle
    _curved_mag(m, 0.05, 0.005, 0.19, 0.03, 0.022)
    _pistol_grip(m, "polymer", angle=0.35, length=0.09)
    _rod(m, "weapon", "metal", -0.32, -0.09, 0.045, 0.016)            # buffer tube
    _prism(m, "weapon", "polymer", [(-0.22, 0.07), (-0.34, 0.065), (-0.34, -0.07), (-0.31, -0.07), (-0.22, 0.02)],
           0.04, bevel=0.005)
    return dict(kind="rifle", place=_at(0.12, 0.24, -0.135) @ _rot(z=-2),
                muzzle=(0, 0.66, 0.035), ejector=(0.02, 0.05, 0.05), sight=(0, 0.45, 0.127), off_hand=(0.0, 0.30, 0.0),
                parts=["bolt", "magazine"], mag_drop=(0, 0.03, -0.32), kick=(3.5, 0.02), fire=0.1, reload=2.0,
                bolt="bolt", mag_at=(0.08, -0.08))


def sniper(m):
    _prism(m, "weapon", "wood", [(-0.06, 0.06), (-0.04, 0.0), (-0.08, -0.05), (-0.12, -0.01), (-0.45, -0.08),
                                 (-0.48, -0.075), (-0.48, 0.05), (-0.40, 0.06), (-0.20, 0.065), (0.0, 0.06),
                                 (0.40, 0.035), (0.42, 0.0), (0.15, -0.005), (0.05, -0.02)], 0.048, bevel=0.006)
    _rod(m, "weapon", "metal", -0.05, 0.88, 0.05, 0.012)
    _rod(m, "weapon", "metal", 0.82, 0.90, 0.05, 0.016)               # muzzle brake
    _rod(m, "weapon", "metal", -0.10, 0.06, 0.055, 0.022)             # receiver
    m.tube([(0, -0.17, 0.13), (0, -0.15, 0.13), (0, -0.10, 0.13), (0, -0.08, 0.13), (0, 0.16, 0.13),
            (0, 0.20, 0.13), (0, 0.28, 0.13)],
           [0.026, 0.028, 0.028, 0.018, 0.018, 0.032, 0.032], "scope", {"weapon": 1}, sides=12, uv=8.0)
    m.cylinder((0, 0.279, 0.13), (0, 0.282, 0.13), 0.028, "lens", {"weapon": 1}, sides=12)
    m.cylinder((-0.024, 0.04, 0.13), (0.024, 0.04, 0.13), 0.009, "scope", {"weapon": 1}, sides=8)  # turret
    m.cylinder((0.0, 0.04, 0.145), (0.0, 0.04, 0.16), 0.009, "scope", {"weapon": 1}, sides=8)
    for y in (-0.06, 0.12):                                           # scope rings
        _box(m, "weapon", "metal", y, y + 0.02, 0.07, 0.115, 0.03)
    m.cylinder((0.02, -0.02, 0.06), (0.07, -0.03, 0.045), 0.006, "metal", {"bolt": 1}, sides=6)  # bolt handle
    m.ellipsoid((0.075, -0.03, 0.045), (0.013, 0.013, 0.013), "metal", {"bolt": 1}, segments=6, rings=4)
    _box(m, "magazine", "metal", 0.0, 0.07, -0.07, -0.02, 0.03)
    _box(m, "weapon", "metal", 0.02, 0.07, -0.035, -0.025, 0.012)     # guard
    return dict(kind="bolt", place=_at(0.11, 0.32, -0.15) @ _rot(z=-1.5),
                muzzle=(0, 0.90, 0.05), ejector=(0.024, 0.0, 0.062), sight=(0, 0.28, 0.13), off_hand=(0.0, 0.30, -0.01),
                parts=["bolt", "magazine"], mag_drop=(0, 0.0, -0.3), kick=(10, 0.06), fire=1.1, reload=2.4,
                bolt="bolt", mag_at=(0.03, -0.07))


def knife(m):
    _prism(m, "weapon", "blade", [(0.05, 0.012), (0.20, 0.008), (0.235, 0.022), (0.21, 0.028), (0.05, 0.03)],
           0.005)
    _box(m, "weapon", "metal", 0.04, 0.05, -0.015, 0.045, 0.02)       # guard
    m.tube([(0, -0.07, 0.012), (0, -0.06, 0.012), (0, 0.03, 0.015), (0, 0.04, 0.015)],
           [0.012, 0.016, 0.014, 0.012], "polymer", {"weapon": 1}, sides=8, uv=8.0)
    return dict(kind="knife", place=_at(0.14, 0.32, -0.14) @ _rot(x=20, z=-12), off_hand=None, parts=[],
                fire=0.45, reload=0.8)


def katana(m):
    pts, radii = [], []
    for i in range(7):
        s = i / 6
        pts.append((0, 0.11 + 0.70 * s, 0.012 + 0.05 * s * s))
        radii.append((0.003, 0.016 - 0.006 * s if i < 6 else 0.002))
    m.tube(pts, radii, "blade", {"weapon": 1}, sides=6, up=(0, 0, 1), smooth=False, uv=8.0)
    m.cylinder((0, 0.095, 0.01), (0, 0.11, 0.01), 0.038, "metal", {"weapon": 1}, sides=10)  # tsuba
    m.tube([(0, -0.16, 0.008), (0, -0.15, 0.008), (0, 0.08, 0.01), (0, 0.095, 0.01)],
           [(0.012, 0.016), (0.014, 0.018), (0.013, 0.017), (0.012, 0.016)], "wrap", {"weapon": 1}, sides=8,
           up=(0, 0, 1), uv=8.0)
    return dict(kind="sword", place=_at(0.15, 0.34, -0.17) @ _rot(x=40, y=20, z=-15), off_hand=(0.0, -0.09, 0.0),
                parts=[], fire=0.55, reload=0.9)


def bow(m):
    # Held upright in the left hand; the string meets the arrow's nock behind the grip.
    nock_y, tip_z = -0.07, 0.55
    for sgn in (1, -1):
        pts = [(0, 0.0, sgn * 0.06), (0, 0.03, sgn * 0.2), (0, 0.0, sgn * 0.38), (0, -0.06, sgn * 0.5),
               (0, -0.055, sgn * tip_z), (0, -0.03, sgn * (tip_z + 0.04))]
        m.tube(pts, [(0.012, 0.02), (0.011, 0.018), (0.009, 0.015), (0.007, 0.011), (0.006, 0.009), (0.004, 0.006)],
               "limb", {"weapon": 1}, sides=6, up=(0, 1, 0), uv=8.0)
        m.tube([(0, -0.055, sgn * tip_z), (0, nock_y, sgn * 0.01)], [0.0025, 0.0025], "string",
               [{"weapon": 1}, {"string": 1}], sides=4, uv=8.0)
    m.tube([(0, 0.0, -0.07), (0, 0.01, 0.0), (0, 0.0, 0.07)], [(0.016, 0.022)] * 3, "wrap", {"weapon": 1}, sides=8,
           up=(0, 1, 0), uv=8.0)
    m.cylinder((0.012, nock_y, 0.01), (0.012, 0.62, 0.01), 0.004, "arrow", {"arrow": 1}, sides=5)
    m.prism([(0.62, 0.0), (0.68, 0.01), (0.62, 0.02)], "metal", {"arrow": 1}, origin=(0.012, 0, 0), axes=YZ,
            thickness=0.004)
    for a in (0, 120, 240):
        r = _rot(y=a)
        f = MeshBuilder()
        f.prism([(nock_y + 0.01, 0.0), (nock_y + 0.09, 0.0), (nock_y + 0.03, 0.022)], "fletch", {},
                axes=YZ, thickness=0.002)
        merged(m, f, _at(0.012, 0, 0.01) @ r, {"arrow": 1})
    return dict(kind="bow", place=_at(-0.09, 0.50, -0.06) @ _rot(y=-25, z=-30), off_hand=(0.012, nock_y, 0.01),
                parts=["string", "arrow"], fire=0.45, reload=1.2, main_hand="L")


def grenade(m):
    # Held up on top of the fist (a box round the origin), where the view sees it.
    y, z = 0.035, 0.085
    m.ellipsoid((0, y, z), (0.032, 0.032, 0.042), "olive", {"grenade": 1}, segments=10, rings=8, smooth=False)
    m.cylinder((0, y, z + 0.038), (0, y, z + 0.06), 0.011, "metal", {"grenade": 1}, sides=8)
    _prism(m, "grenade", "metal", [(y + p, z + q) for p, q in ((0.008, 0.06), (0.02, 0.055), (0.036, 0.02),
                                                               (0.038, -0.02), (0.032, -0.02), (0.03, 0.018),
                                                               (0.015, 0.048), (0.008, 0.05))], 0.012)  # spoon
    ring = [(0.02 + 0.014 * math.cos(a), y - 0.015, z + 0.055 + 0.014 * math.sin(a))
            for a in [2 * math.pi * i / 8 for i in range(9)]]
    m.tube(ring, [0.0025] * 9, "metal", {"pin": 1}, sides=4, cap_start=False, cap_end=False, uv=8.0)
    return dict(kind="grenade", place=_at(0.13, 0.30, -0.15) @ _rot(x=10, z=-10), off_hand=None,
                parts=["pin", "grenade"], fire=0.8, reload=0.7)


def shield(m):
    # A riot shield on the left arm: a tall curved plate with a window, seen from behind.
    cols = 6
    pts = [(-0.28 + 0.56 * i / cols, 0.03 * (1 - (2 * i / cols - 1) ** 2)) for i in range(cols + 1)]
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx, my = (x0 + x1) / 2, (y0 + y1) / 2
        angle = math.degrees(math.atan2(y1 - y0, x1 - x0))
        m.box((mx, 0.06 + my, 0.05), (math.hypot(x1 - x0, y1 - y0) + 0.002, 0.012, 0.95), "shield", {"weapon": 1},
              xf=_rot(z=angle), uv=4.0)
    m.box((0.0, 0.045 + 0.03, 0.36), (0.3, 0.008, 0.12), "lens", {"weapon": 1})  # window
    m.box((0.0, 0.035, -0.42), (0.56, 0.03, 0.04), "polymer", {"weapon": 1})     # bottom rim
    m.box((0.0, 0.035, 0.52), (0.56, 0.03, 0.04), "polymer", {"weapon": 1})      # top rim
    m.box((0.0, 0.0, 0.0), (0.03, 0.06, 0.13), "polymer", {"weapon": 1})          # handle
    return dict(kind="shield", place=_at(-0.30, 0.48, -0.36) @ _rot(z=25), off_hand=None, parts=[],
                fire=0.55, reload=0.6, main_hand="L")


POINTS = ("muzzle", "ejector", "sight")

WEAPONS = {"knife": knife, "pistol": pistol, "shotgun": shotgun, "mp5": mp5, "ak47": ak47, "m4": m4,
           "sniper": sniper, "bow": bow, "katana": katana, "grenade": grenade, "shield": shield}


# ---- hands -----------------------------------------------------------------------

def _arm(m, side, grip_world, hand_xf, elbow_world):
    """A sleeve from the elbow (out of view) to the wrist and a gloved fist at the grip."""
    bone_arm, bone_hand = "lowerarm_" + side, "hand_" + side
    wrist = grip_world + (elbow_world - grip_world).normalized() * 0.07
    m.tube([elbow_world, elbow_world.lerp(wrist, 0.5), wrist], [0.045, 0.04, 0.034], "sleeve",
           [{bone_arm: 1}, {bone_arm: 1}, {bone_arm: 0.6, bone_hand: 0.4}], sides=8, uv=6.0)
    fist = MeshBuilder()
    fist.box((0, 0, 0), (0.05, 0.075, 0.09), "glove", {}, uv=8.0, taper=(0.9, 0.85))
    fist.box((-0.03 if side == "R" else 0.03, 0.02, 0.02), (0.02, 0.05, 0.025), "glove", {}, uv=8.0)  # thumb
    fist.box((0.0, 0.042, -0.005), (0.045, 0.015, 0.075), "glove", {}, uv=8.0)  # knuckles
    merged(m, fist, hand_xf, {bone_hand: 1})
    return wrist


# ---- clips -----------------------------------------------------------------------

def _parts_rest():
    return {}


def weapon_clips(setup):
    """{clip: (seconds, pose function of t)} for a weapon set-up."""
    kind = setup["kind"]
    kick_deg, kick_back = setup.get("kick", (4, 0.03))
    main_arm = "lowerarm_" + ("L" if setup.get("main_hand") == "L" else "R")
    off_arm = "lowerarm_" + ("R" if setup.get("main_hand") == "L" else "L")

    def sway(t, period=2.0, k=1.0):
        return {"weapon": (0.8 * k * P.wave(t, period), 0, 0.6 * k * P.wave(t, period * 2)),
                "weapon+": (0.002 * k * P.wave(t, period * 2), 0, 0.003 * k * P.wave(t, period))}

    lowered = {"weapon": (-45, 10, 20), "weapon+": (0.05, -0.08, -0.30)}
    clips = {
        "Neutral": (2.0, lambda t: sway(t)),
        "Ready": (0.6, lambda t: P.keyed(t, [(0, lowered), (0.6, {})])),
    }

    def recoil(t, length, cycle=None):
        kick = {"weapon": (kick_deg, 0, 0), "weapon+": (0, -kick_back, 0.005)}
        # The kick peaks on the first key after the shot, so sampling cannot miss it.
        keys = [(0, {}), (1 / scene.FPS, kick), (length * 0.6, {}), (length, {})]
        pose = P.keyed(t, keys)
        if cycle:
            pose = P.add(pose, cycle(t))
        return pose

    part = lambda name, move: {name + "+": move}
    if kind in ("pistol", "rifle"):
        moving = setup.get("slide") or setup.get("bolt")
        back = (0, -0.04 if kind == "pistol" else -0.05, 0)
        cycle = lambda t: P.keyed(t, [(0, {}), (0.03, part(moving, back)), (setup["fire"] * 0.7, {})])
        clips["Fire"] = (setup["fire"], lambda t: recoil(t, setup["fire"], cycle))
    elif kind == "shell":
        pump = lambda t: P.keyed(t, [(0, {}), (0.3, {}), (0.45, P.add(part("pump", (0, -0.09, 0)),
                                                                        part(off_arm, (0, -0.09, 0)))),
                                     (0.65, {}), (0.85, {})])
        clips["Fire"] = (setup["fire"], lambda t: recoil(t, setup["fire"], pump))
    elif kind == "bolt":
        bolt = lambda t: P.keyed(t, [(0, {}), (0.35, {}), (0.5, {"bolt": (0, 60, 0)}),
                                     (0.65, P.add({"bolt": (0, 60, 0)}, part("bolt", (0, -0.07, 0)))),
                                     (0.8, {"bolt": (0, 60, 0)}), (0.95, {})])
        clips["Fire"] = (setup["fire"], lambda t: recoil(t, setup["fire"], bolt))
    elif kind == "bow":
        drawn = P.add(part("string", (0, -0.32, 0)), part("arrow", (0, -0.32, 0)), part(off_arm, (0, -0.32, 0.0)))
        gone = P.add({"arrow+": (0, 3.0, 0)}, part(off_arm, (0.03, -0.36, 0.02)))
        clips["Fire"] = (setup["fire"], lambda t: P.keyed(t, [(0, drawn), (0.05, P.add(gone, {"weapon": (4, 0, 0)})),
                                                              (0.2, gone), (0.45, {"arrow+": (0, 3.0, 0)})]))
    elif kind == "grenade":
        back = {"weapon": (-60, 0, 20), "weapon+": (0.05, -0.15, 0.15)}
        throw = {"weapon": (40, 0, -10), "weapon+": (-0.05, 0.25, -0.05)}
        fly = {"grenade+": (0, 3.0, 0.5)}
        clips["Fire"] = (setup["fire"], lambda t: P.keyed(t, [(0, {}), (0.3, back), (0.45, P.add(throw, fly)),
                                                              (0.6, P.add(throw, fly)), (0.8, P.add(lowered, fly))]))
    elif kind == "shield":
        bash = {"weapon": (0, 0, -8), "weapon+": (0.06, 0.18, 0.05)}
        clips["Fire"] = (setup["fire"], lambda t: P.keyed(t, [(0, {}), (0.15, bash), (0.25, bash), (0.55, {})]))
    else:  # blades: a forward stab or cut
        wind = {"weapon": (-25, 0, 25), "weapon+": (0.04, -0.06, 0.06)}
        cut = {"weapon": (30, 0, -35), "weapon+": (-0.12, 0.15, -0.06)}
        clips["Fire"] = (setup["fire"], lambda t: P.keyed(t, [(0, {}), (0.15, wind), (0.3, cut),
                                                              (setup["fire"], {})]))

    # Reload
    r = setup["reload"]
    if kind in ("pistol", "rifle", "bolt"):
        tilt = {"weapon": (15, 25, 15), "weapon+": (-0.03, 0.0, 0.03)}
        drop = setup["mag_drop"]
        mag_hand = (0.0, setup.get("mag_at", (0.0, -0.06))[0] - setup["off_hand"][1],
                    setup.get("mag_at", (0.0, -0.06))[1] - setup["off_hand"][2])
        keys = [(0, {}), (0.2 * r, tilt),
                (0.3 * r, P.add(tilt, part(off_arm, mag_hand))),
                (0.45 * r, P.add(tilt, part(off_arm, (drop[0], mag_hand[1] + drop[1], drop[2])),
                                 part("magazine", drop))),
                (0.55 * r, P.add(tilt, part(off_arm, (drop[0], mag_hand[1] + drop[1], drop[2])),
                                 part("magazine", drop))),
                (0.7 * r, P.add(tilt, part(off_arm, mag_hand))),
                (0.78 * r, P.add(tilt, part(off_arm, mag_hand), {"weapon": (5, 0, 0)})),
                (0.9 * r, {}), (r, {})]
        moving = setup.get("slide") or setup.get("bolt")
        rack = lambda t: P.keyed(t, [(0, {}), (0.8 * r, {}), (0.86 * r, part(moving, (0, -0.05, 0))), (0.92 * r, {})])
        clips["Reload"] = (r, lambda t: P.add(P.keyed(t, keys), rack(t)))
    elif kind == "shell":
        port = {"weapon": (5, 30, 10), "weapon+": (-0.02, 0.0, 0.03)}
        shell_in = P.add(port, part(off_arm, (0.0, -0.25, -0.06)))
        clips["Reload"] = (r, lambda t: P.keyed(t, [(0, port), (0.2, shell_in), (0.35, P.add(port, part(off_arm, (0, -0.3, -0.02)))),
                                                    (0.55, port)]))
        clips["Neutral"] = (2.0, lambda t: P.add(sway(t), P.keyed(t, [(0, port), (0.6, {}), (2.0, {})])))
    elif kind == "bow":
        reach = part(off_arm, (0.1, -0.3, 0.25))
        clips["Reload"] = (r, lambda t: P.keyed(t, [(0, {"arrow+": (0, 3.0, 0)}), (0.4 * r, P.add(reach, {"arrow+": (0, 3.0, 0)})),
                                                    (0.55 * r, P.add(reach, {"arrow+": (0.1, -0.3, 0.25)})),
                                                    (0.85 * r, {}), (r, {})]))
    elif kind == "grenade":
        clips["Reload"] = (r, lambda t: P.keyed(t, [(0, lowered), (r, {})]))
    else:  # look the blade or shield over
        inspect = {"weapon": (10, 40, 25), "weapon+": (-0.06, 0.02, 0.05)}
        clips["Reload"] = (r, lambda t: P.keyed(t, [(0, {}), (0.35 * r, inspect), (0.65 * r, inspect), (r, {})]))

    # Pull: the bow's draw, the grenade's pin, a gun's charging handle, a melee wind-up.
    if kind == "bow":
        drawn = P.add(part("string", (0, -0.32, 0)), part("arrow", (0, -0.32, 0)), part(off_arm, (0, -0.32, 0.0)))
        clips["Pull"] = (0.6, lambda t: P.keyed(t, [(0, {}), (0.6, drawn)]))
    elif kind == "grenade":
        # The resting off hand comes over to the ring and pulls it out to the left.
        at_pin = part(off_arm, (0.30, 0.0, 0.20))
        pin_out = P.add(part("pin", (-0.12, -0.1, -0.02)), part(off_arm, (0.18, -0.1, 0.18)))
        clips["Pull"] = (0.6, lambda t: P.keyed(t, [(0, {}), (0.2, P.add(at_pin, {"weapon": (0, 0, 10)})),
                                                    (0.4, P.add(pin_out, {"weapon": (0, 0, 10)})),
                                                    (0.6, P.add(pin_out, {"weapon": (-10, 0, 0)}))]))
    elif kind in ("pistol", "rifle", "bolt", "shell"):
        moving = setup.get("slide") or setup.get("bolt") or setup.get("pump")
        clips["Pull"] = (0.5, lambda t: P.keyed(t, [(0, {}), (0.15, {"weapon": (5, 15, 10)}),
                                                    (0.28, P.add({"weapon": (5, 15, 10)}, part(moving, (0, -0.06, 0)))),
                                                    (0.34, {"weapon": (5, 15, 10)}), (0.5, {})]))
    else:
        clips["Pull"] = (0.5, lambda t: P.keyed(t, [(0, {}), (0.5, {"weapon": (-30, 0, 30), "weapon+": (0.05, -0.08, 0.08)})]))

    # Melee and the two swings.
    if kind in ("knife", "sword"):
        stab = {"weapon": (10, 0, 0), "weapon+": (-0.05, 0.25, 0.04)}
        clips["Melee"] = (0.5, lambda t: P.keyed(t, [(0, {}), (0.1, {"weapon+": (0, -0.05, 0)}), (0.22, stab),
                                                     (0.5, {})]))
    elif kind == "shield":
        clips["Melee"] = (0.5, lambda t: P.keyed(t, [(0, {}), (0.12, {"weapon": (0, 0, -20), "weapon+": (0.12, 0.2, 0.08)}),
                                                     (0.5, {})]))
    else:  # a butt stroke or punch with whatever is in hand
        jab = {"weapon": (-10, -35, 30), "weapon+": (-0.06, 0.18, 0.05)}
        clips["Melee"] = (0.6, lambda t: P.keyed(t, [(0, {}), (0.12, {"weapon": (-5, 10, -15)}), (0.25, jab),
                                                     (0.6, {})]))

    def swing(direction):
        sgn = 1 if direction == "Left" else -1
        start = {"weapon": (-20, 0, -50 * sgn), "weapon+": (0.15 * sgn, -0.05, 0.10)}
        end = {"weapon": (15, 0, 60 * sgn), "weapon+": (-0.25 * sgn, 0.12, -0.10)}
        if kind in ("pistol", "rifle", "bolt", "shell", "grenade", "bow"):
            start, end = P.scale(start, 0.5), P.scale(end, 0.5)
        return lambda t: P.keyed(t, [(0, {}), (0.15, start), (0.3, end), (0.6, {})])

    clips["MeleeSwingLeft"] = (0.6, swing("Left"))
    clips["MeleeSwingRight"] = (0.6, swing("Right"))
    return clips


# ---- one weapon file ---------------------------------------------------------------

def _weapon_materials(mats):
    mats.define("metal", "metal", (0.32, 0.33, 0.35), metallic=0.9, roughness=0.45)
    mats.define("blade", "metal", (0.85, 0.86, 0.88), metallic=1.0, roughness=0.25)
    mats.define("polymer", "polymer", (0.12, 0.12, 0.12), roughness=0.7)
    mats.define("wood", "wood", (1.0, 1.0, 1.0), roughness=0.6)
    mats.define("scope", "polymer", (0.08, 0.08, 0.09), roughness=0.5)
    mats.define("lens", "glass", (0.6, 0.8, 1.0), metallic=0.5, roughness=0.05)
    mats.define("wrap", "cloth", (0.15, 0.12, 0.18), roughness=0.9)
    mats.define("limb", "wood", (0.55, 0.45, 0.40), roughness=0.5)
    mats.define("string", "cloth", (0.85, 0.82, 0.75), roughness=0.9)
    mats.define("arrow", "wood", (0.9, 0.85, 0.8), roughness=0.6)
    mats.define("fletch", "cloth", (0.8, 0.15, 0.1), roughness=0.9)
    mats.define("olive", "painted_metal", (0.30, 0.36, 0.20), metallic=0.3, roughness=0.6)
    mats.define("shield", "glass", (0.7, 0.75, 0.8), metallic=0.1, roughness=0.2)
    mats.define("glove", "leather", (0.16, 0.15, 0.14), roughness=0.8)
    mats.define("sleeve", "camo", (0.9, 0.9, 0.9), roughness=0.9)


def make_weapon(name, mats):
    _weapon_materials(mats)
    parts = MeshBuilder()
    setup = WEAPONS[name](parts)
    place = setup["place"]
    main = setup.get("main_hand", "R")
    off = "L" if main == "R" else "R"
    grip = place @ Vector((0, 0, 0))
    fwd = (place.to_3x3() @ Vector((0, 1, 0))).normalized()

    m = MeshBuilder()
    merged(m, parts, place)
    # Fists: the main one round the grip, the off one under the fore-end (or resting).
    side_x = 1 if main == "R" else -1
    main_elbow = grip + Vector((0.10 * side_x, -0.32, -0.16))
    hand_main = place @ _rot(x=-20)
    wrist_main = _arm(m, main, grip, hand_main, main_elbow)
    if setup["off_hand"] is not None:
        off_grip = place @ Vector(setup["off_hand"])
        hand_off = place @ _at(*setup["off_hand"]) @ _rot(y=90 * side_x, x=-10) @ _at(0, 0, -0.02)
    else:
        off_grip = Vector((-0.24 * side_x, 0.30, -0.30))
        hand_off = _at(*off_grip) @ _rot(x=-30)
    off_elbow = off_grip + Vector((-0.12 * side_x, -0.34, -0.14))
    wrist_off = _arm(m, off, off_grip, hand_off, off_elbow)

    bones = [("root", None, (0, 0, 0), (0, 0.1, 0)),
             ("weapon", "root", tuple(grip), tuple(grip + fwd * 0.1))]
    for side, elbow, wrist, g in ((main, main_elbow, wrist_main, grip), (off, off_elbow, wrist_off, off_grip)):
        bones.append(("lowerarm_" + side, "weapon", tuple(elbow), tuple(wrist)))
        bones.append(("hand_" + side, "lowerarm_" + side, tuple(wrist), tuple(g + (g - wrist) * 0.5)))
    for part in setup["parts"]:
        bones.append((part, "weapon", tuple(grip), tuple(grip + fwd * 0.05)))
    # Points the game hangs things on, moving with the weapon: the muzzle (flash, light),
    # the ejection port (shells) and the sight line (aiming). They weigh no vertex.
    for point in POINTS:
        if point in setup:
            at = place @ Vector(setup[point])
            bones.append((point, "weapon", tuple(at), tuple(at + fwd * 0.05)))
    arm = scene.armature("fp_" + name, bones)
    obj = m.build("fp_" + name + "_mesh", mats)
    scene.skin(obj, arm)
    lengths = {}
    for clip, (duration, fn) in weapon_clips(setup).items():
        # A shot's clip is short: keyed every frame, so its kick is not smoothed away.
        step = 1 if duration < 0.5 else 2
        lengths[clip] = scene.bone_clip(arm, clip, duration, lambda t, f=fn: P.to_keys(f(t)), step=step)
    # Sampled at every frame: a shot's kick lasts a frame or two.
    return {"triangles": m.triangle_count(), "clips": lengths, "bones": [b[0] for b in bones], "frame_step": 1}
