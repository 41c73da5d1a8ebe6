"""The humanoid characters: five zombies, the child and the soldier.

All of them share one skeleton (bone names and hierarchy in BONES; the child's is the
same one scaled down). The body is built from tubes along the bones, weighted so each
joint bends smoothly. The clips are computed from a gait: a few numbers (stride, lean,
arms forward, limp, sway, twitch...) that give each zombie its own way of moving.
"""

import math

from mathutils import Matrix, Vector

from . import poses as P
from . import scene
from .mesh import MeshBuilder, blend

# (name, parent, head, tail) in metres; the character stands on z = 0 facing -Y, its
# left is +X. Only the left limbs are listed; _R bones mirror them.
_LEFT_LIMBS = [
    ("upperarm_L", "chest", (0.19, 0.0, 1.45), (0.25, 0.02, 1.18)),
    ("lowerarm_L", "upperarm_L", (0.25, 0.02, 1.18), (0.29, 0.0, 0.94)),
    ("hand_L", "lowerarm_L", (0.29, 0.0, 0.94), (0.30, -0.01, 0.84)),
    ("upperleg_L", "hips", (0.10, 0.0, 0.95), (0.11, 0.0, 0.52)),
    ("lowerleg_L", "upperleg_L", (0.11, 0.0, 0.52), (0.11, 0.02, 0.09)),
    ("foot_L", "lowerleg_L", (0.11, 0.02, 0.09), (0.11, -0.12, 0.02)),
]
BONES = [
    ("hips", None, (0, 0, 0.98), (0, 0, 1.08)),
    ("spine", "hips", (0, 0, 1.08), (0, 0, 1.28)),
    ("chest", "spine", (0, 0, 1.28), (0, 0, 1.50)),
    ("neck", "chest", (0, 0, 1.50), (0, 0, 1.60)),
    ("head", "neck", (0, 0, 1.60), (0, 0, 1.82)),
] + _LEFT_LIMBS + [
    (n[:-2] + "_R", p[:-2] + "_R" if p.endswith("_L") else p, (-h[0], h[1], h[2]), (-t[0], t[1], t[2]))
    for n, p, h, t in _LEFT_LIMBS
]
HIPS_HEIGHT = 0.98


def skeleton(size=1.0):
    return [(n, p, tuple(c * size for c in h), tuple(c * size for c in t)) for n, p, h, t in BONES]


# ---- body ------------------------------------------------------------------------

class Look:
    """What a character wears and how it is built."""

    def __init__(self, girth=1.0, belly=0.0, shoulders=1.0, head=1.0, sleeves="long", shirt="shirt",
                 pants="pants", hair=True, tie=False, helmet=False, vest=False, hood=False):
        self.girth, self.belly, self.shoulders, self.head = girth, belly, shoulders, head
        self.sleeves, self.shirt, self.pants = sleeves, shirt, pants
        self.hair, self.tie, self.helmet, self.vest, self.hood = hair, tie, helmet, vest, hood


def _mirror_x(p):
    return (-p[0], p[1], p[2])


def _right(weights):
    return {(b[:-2] + "_R" if b.endswith("_L") else b): w for b, w in weights.items()}


def body(look, size=1.0):
    """The mesh of a character in its rest pose."""
    m = MeshBuilder()
    g, s = look.girth, size
    S = lambda *p: tuple(c * s for c in p)
    fwd = (0, -1, 0)  # tube "up" vector: radii are (side, front)

    # Pelvis and torso; the belly pushes the front of the spine rings out.
    m.tube([S(0, 0.005, 0.86), S(0, 0, 0.94), S(0, 0, 1.02), S(0, 0, 1.10)],
           [(0.13 * g * s, 0.09 * g * s), (0.16 * g * s, 0.11 * g * s), (0.165 * g * s, 0.11 * g * s),
            (0.16 * g * s, (0.11 + look.belly * 0.6) * g * s)],
           look.pants, [{"hips": 1}, {"hips": 1}, {"hips": 1}, blend("hips", "spine", 0.5)],
           sides=10, up=fwd, uv=2.0)
    sh = look.shoulders
    m.tube([S(0, 0, 1.02), S(0, -look.belly * 0.3, 1.12), S(0, -look.belly * 0.3, 1.22), S(0, 0, 1.32),
            S(0, 0.005, 1.42), S(0, 0.01, 1.50)],
           [(0.155 * g * s, (0.105 + look.belly * 0.5) * g * s), (0.15 * g * s, (0.10 + look.belly) * g * s),
            (0.155 * g * s, (0.10 + look.belly * 0.8) * g * s), (0.175 * sh * g * s, 0.11 * g * s),
            (0.19 * sh * g * s, 0.115 * g * s), (0.12 * sh * s, 0.08 * g * s)],
           look.shirt, [{"hips": 1}, blend("hips", "spine", 0.7), {"spine": 1}, blend("spine", "chest", 0.6),
                        {"chest": 1}, {"chest": 1}],
           sides=10, up=fwd, uv=2.0)
    if look.vest:
        m.tube([S(0, 0, 1.06), S(0, 0, 1.22), S(0, 0.005, 1.44)],
               [(0.175 * g * s, 0.13 * g * s), (0.17 * g * s, 0.13 * g * s), (0.2 * g * s, 0.13 * g * s)],
               "vest", [blend("hips", "spine", 0.7), {"spine": 1}, {"chest": 1}], sides=8, up=fwd,
               cap_start=True, cap_end=True, smooth=False, uv=2.0)
    if look.tie:
        m.box(S(0, -0.112 * g, 1.30), S(0.035, 0.01, 0.24), "tie", {"chest": 1}, taper=(1.4, 1))
    # Neck and head.
    m.tube([S(0, 0.01, 1.47), S(0, 0.01, 1.56), S(0, 0.0, 1.64)], [0.055 * g * s, 0.05 * g * s, 0.05 * g * s],
           "skin", [{"chest": 1}, blend("neck", "head", 0.2), {"head": 1}], sides=8, uv=3.0)
    hs = look.head * s
    m.ellipsoid((0, -0.01 * hs, 1.60 * s + 0.11 * hs), (0.092 * hs, 0.105 * hs, 0.118 * hs), "skin", {"head": 1},
                segments=10, rings=7, uv=3.0)
    m.box((0, -0.055 * hs, 1.60 * s + 0.025 * hs), (0.11 * hs, 0.09 * hs, 0.045 * hs), "skin", {"head": 1},
          taper=(1.1, 1.0), uv=3.0)  # jaw
    m.box((0, -0.108 * hs, 1.60 * s + 0.095 * hs), (0.022 * hs, 0.03 * hs, 0.035 * hs), "skin", {"head": 1},
          uv=3.0)  # nose
    for x in (-1, 1):
        m.box((x * 0.034 * hs, -0.093 * hs, 1.60 * s + 0.125 * hs), (0.03 * hs, 0.02 * hs, 0.016 * hs), "eyes",
              {"head": 1})
        m.box((x * 0.092 * hs, 0.0, 1.60 * s + 0.11 * hs), (0.02 * hs, 0.035 * hs, 0.05 * hs), "skin", {"head": 1},
              uv=3.0)  # ears
    if look.hair:
        m.ellipsoid((0, 0.0, 1.60 * s + 0.15 * hs), (0.098 * hs, 0.108 * hs, 0.095 * hs), "hair", {"head": 1},
                    segments=10, rings=5, uv=3.0)
    if look.helmet:
        m.ellipsoid((0, 0.0, 1.60 * s + 0.16 * hs), (0.12 * hs, 0.135 * hs, 0.10 * hs), "helmet", {"head": 1},
                    segments=12, rings=5, uv=3.0, smooth=False)
    if look.hood:
        m.tube([S(0, 0.02, 1.47), S(0, 0.04, 1.56)], [(0.13 * g * s, 0.11 * g * s), (0.11 * g * s, 0.10 * g * s)],
               look.shirt, [{"chest": 1}, {"neck": 1}], sides=10, up=fwd, cap_end=False, cap_start=False)

    # Limbs, built on the left and mirrored.
    for mirror in (False, True):
        X = (lambda p: _mirror_x(p)) if mirror else (lambda p: p)
        W = _right if mirror else (lambda w: w)
        b = {n: (Vector(h), Vector(t)) for n, _, h, t in skeleton(s)}
        sh_pt, el, wr, hand_end = b["upperarm_L"][0], b["lowerarm_L"][0], b["hand_L"][0], b["hand_L"][1]
        sleeve_upper = look.shirt if look.sleeves in ("long", "short") else "skin"
        sleeve_lower = look.shirt if look.sleeves == "long" else "skin"
        ag = g * s
        m.tube([X(sh_pt + Vector((-0.01, 0, 0.02 * s))), X(sh_pt.lerp(el, 0.5)), X(el)],
               [0.058 * ag * sh, 0.05 * ag, 0.043 * ag], sleeve_upper,
               [W(blend("chest", "upperarm_L", 0.6)), W({"upperarm_L": 1}), W(blend("upperarm_L", "lowerarm_L", 0.5))],
               sides=8, uv=3.0, cap_start=False, cap_end=False)
        m.tube([X(el), X(el.lerp(wr, 0.5)), X(wr)], [0.043 * ag, 0.04 * ag, 0.031 * ag], sleeve_lower,
               [W(blend("upperarm_L", "lowerarm_L", 0.5)), W({"lowerarm_L": 1}), W(blend("lowerarm_L", "hand_L", 0.3))],
               sides=8, uv=3.0, cap_start=False, cap_end=True)
        hand_dir = (hand_end - wr).normalized()
        palm = wr + hand_dir * 0.05 * s
        m.box(X(palm), (0.028 * s, 0.075 * s * g ** 0.5, 0.10 * s), "skin", W({"hand_L": 1}), uv=3.0,
              taper=(0.9, 0.85))
        m.box(X(palm + Vector((-0.012, -0.035, 0.01)) * s), (0.02 * s, 0.02 * s, 0.055 * s), "skin",
              W({"hand_L": 1}), uv=3.0)  # thumb
        hip, knee, ankle, toe = b["upperleg_L"][0], b["lowerleg_L"][0], b["foot_L"][0], b["foot_L"][1]
        lg = g * s
        m.tube([X(hip + Vector((0, 0, 0.03 * s))), X(hip.lerp(knee, 0.5)), X(knee)],
               [0.088 * lg, 0.072 * lg, 0.058 * lg], look.pants,
               [W(blend("hips", "upperleg_L", 0.7)), W({"upperleg_L": 1}), W(blend("upperleg_L", "lowerleg_L", 0.5))],
               sides=8, uv=2.5, cap_start=False, cap_end=False)
        m.tube([X(knee), X(knee.lerp(ankle, 0.45)), X(ankle + Vector((0, 0, 0.02 * s)))],
               [0.058 * lg, 0.055 * lg, 0.042 * lg], look.pants,
               [W(blend("upperleg_L", "lowerleg_L", 0.5)), W({"lowerleg_L": 1}), W(blend("lowerleg_L", "foot_L", 0.3))],
               sides=8, uv=2.5, cap_start=False, cap_end=True)
        m.box(X(Vector((ankle.x, (ankle.y + toe.y) / 2 - 0.01 * s, 0.04 * s))), (0.095 * s, 0.25 * s, 0.08 * s),
              "shoes", W({"foot_L": 1}), taper=(0.9, 0.7), uv=3.0)
    return m


# ---- clips -----------------------------------------------------------------------

class Gait:
    """How a character moves. Angles in degrees, times in seconds."""

    def __init__(self, walk=1.3, run=0.75, stride=28, knee=40, lean=8, hunch=0, arms_forward=0,
                 elbow=15, arm_swing=18, sway=6, bob=0.03, limp=0.0, drag=0.0, twitch=0.0,
                 head_tilt=0, lurch=0.0, run_stride=45):
        self.walk, self.run, self.stride, self.knee, self.lean = walk, run, stride, knee, lean
        self.hunch, self.arms_forward, self.elbow, self.arm_swing = hunch, arms_forward, elbow, arm_swing
        self.sway, self.bob, self.limp, self.drag, self.twitch = sway, bob, limp, drag, twitch
        self.head_tilt, self.lurch, self.run_stride = head_tilt, lurch, run_stride


def _jitter(t, amount, seed):
    # Deterministic twitching: a sum of unrelated fast sines.
    return amount * (math.sin(t * 23.1 + seed) * 0.5 + math.sin(t * 37.7 + seed * 2.3) * 0.3 +
                     math.sin(t * 11.3 + seed * 5.1) * 0.2)


def stance(gait, t=0.0):
    """The upright pose the other clips start from: posture, arms, head."""
    tw = gait.twitch
    return P.mirror({
        "spine": (gait.lean * 0.5 + gait.hunch * 0.4, 0, 0),
        "chest": (gait.lean * 0.5 + gait.hunch * 0.6, 0, 0),
        "neck": (-gait.hunch * 0.5, 0, 0),
        "head": (-gait.hunch * 0.3 + _jitter(t, tw * 8, 1), gait.head_tilt + _jitter(t, tw * 10, 2),
                 _jitter(t, tw * 6, 3)),
        "upperarm_L": (-gait.arms_forward + _jitter(t, tw * 6, 4), -8, 0),
        "upperarm_R": (-gait.arms_forward * (1 - gait.limp * 0.3) + _jitter(t, tw * 6, 5), 8, 0),
        "lowerarm_L": (-gait.elbow, 0, 0),
        "hand_L": (-5, 0, 0),
    })


def locomotion(gait, t, period, stride, knee, run=False):
    p = 2 * math.pi * t / period
    limp = gait.limp
    pose = stance(gait, t)
    lean = (12 if run else 0) + gait.lurch * 10 * (0.5 + 0.5 * math.sin(2 * p))
    legs = {}
    for side, phase, k in (("L", 0.0, 1.0), ("R", math.pi, 1.0 - limp)):
        q = p + phase
        swing = -stride * k * math.sin(q)
        bend = knee * (1 - limp if side == "R" else 1) * max(0.0, math.cos(q)) ** 1.5 + 5
        if side == "R" and limp:
            bend = 4 + knee * 0.15 * max(0.0, math.cos(q))
        lift = gait.drag * -8 * max(0.0, math.cos(q))  # a dragged foot stays low and toes down
        legs["upperleg_" + side] = (swing - 6 * (1 if run else 0), (12 * limp * max(0.0, math.cos(q)))
                                    if side == "R" else 0, 0)
        legs["lowerleg_" + side] = (bend, 0, 0)
        legs["foot_" + side] = (-(swing + bend) * 0.6 + lift, 0, 0)
    arm = gait.arm_swing * (1.8 if run else 1)
    # The hip drops and rolls over the bad leg while it carries the weight.
    drop = limp * 0.05 * max(0.0, -math.sin(p))
    bounce = -gait.bob * (1.6 if run else 1) * math.cos(2 * p) - drop
    hips = (lean * 0.3, gait.sway * 0.5 * math.sin(p) + limp * 8 * max(0.0, -math.sin(p)),
            gait.sway * math.sin(p))
    motion = {
        "hips": hips,
        "hips+": (gait.sway * 0.004 * math.sin(p), 0, bounce),
        "spine": (lean * 0.4, 0, -gait.sway * 0.6 * math.sin(p)),
        "chest": (lean * 0.3, -hips[1] * 0.6, -gait.sway * 0.4 * math.sin(p)),
        "head": (0, -hips[1] * 0.5, 0),
        "upperarm_L": (arm * math.sin(p), 0, 0),
        "upperarm_R": (arm * math.sin(p + math.pi), 0, 0),
        "lowerarm_L": (-(10 if run else 0) - 8 * max(0.0, -math.sin(p)), 0, 0),
        "lowerarm_R": (-(10 if run else 0) - 8 * max(0.0, math.sin(p)), 0, 0),
    }
    return P.add(pose, legs, motion)


def idle(gait, t, period=2.4):
    breath = P.wave(t, period)
    sway = P.wave(t, period * 2)
    return P.add(stance(gait, t), P.mirror({
        "hips": (0, 2 * sway, 3 * sway),
        "hips+": (0.01 * sway, 0, -0.005 * (1 + breath)),
        "spine": (1.5 * breath, 0, 0),
        "chest": (1.5 * breath, -1.5 * sway, -2 * sway),
        "head": (2 * P.wave(t, period, 0.2), 3 * sway, 4 * sway),
        "upperarm_L": (3 * P.wave(t, period, 0.1), -2 * breath, 0),
        "upperleg_L": (-2, 0, 0), "lowerleg_L": (4, 0, 0), "foot_L": (-2, 0, 0),
    }))


# Poses of a body lying on the ground; the hips bone points up the back.
def lying_on_back(spread=1.0):
    return P.mirror({
        "hips": (-90, 0, 0), "hips+": (0, 0.0, 0.13 - HIPS_HEIGHT),
        "spine": (-3, 0, 0), "chest": (-3, 0, 0), "neck": (5, 0, 0), "head": (10, 12, 10),
        "upperarm_L": (-20, -35 * spread, 0), "lowerarm_L": (-30, 0, 0), "hand_L": (0, 0, 0),
        "upperleg_L": (-8, -8 * spread, 0), "lowerleg_L": (12, 0, 0), "foot_L": (-20, 0, 0),
    })


def prone(gait):
    return P.mirror({
        "hips": (90, 0, 0), "hips+": (0, 0.35, 0.14 - HIPS_HEIGHT),
        "spine": (-10, 0, 0), "chest": (-10, 0, 0), "neck": (-20, 0, 0), "head": (-25, gait.head_tilt * 0.5, 0),
        "upperarm_L": (-110, -15, 0), "lowerarm_L": (-50, 0, 0), "hand_L": (10, 0, 0),
        "upperleg_L": (5, -6, 0), "lowerleg_L": (15, 0, 0), "foot_L": (30, 0, 0),
    })


def crawl(gait, t, period=1.8):
    p = 2 * math.pi * t / period
    reach = lambda q: (-50 * math.sin(q) - 35, 0, 0)  # forward reach, then a pull under the chest
    return P.add(prone(gait), {
        "upperarm_L": reach(p), "upperarm_R": reach(p + math.pi),
        "lowerarm_L": (25 * math.cos(p), 0, 0), "lowerarm_R": (25 * math.cos(p + math.pi), 0, 0),
        "hips+": (0, 0.04 * math.sin(p * 2), 0.01 * math.cos(p * 2)),
        "hips": (0, 4 * math.sin(p), 3 * math.sin(p)),
        "chest": (-4 * math.cos(2 * p), -5 * math.sin(p), 0),
        "head": (-5 * math.cos(2 * p), 0, _jitter(t, gait.twitch * 10, 7)),
        "lowerleg_L": (15 * max(0.0, math.sin(p)), 0, 0), "lowerleg_R": (15 * max(0.0, -math.sin(p)), 0, 0),
    })


def strike(gait, t):
    up = P.mirror({"upperarm_L": (-150, -15, 0), "lowerarm_L": (-60, 0, 0), "chest": (-12, 0, 15),
                   "spine": (-6, 0, 8), "head": (-10, 0, 0)})
    hit = P.mirror({"upperarm_L": (-55, 10, 0), "lowerarm_L": (-10, 0, 0), "chest": (25, 0, -20),
                    "spine": (12, 0, -10), "head": (15, 0, 0), "hips+": (0, -0.08, -0.04),
                    "upperleg_L": (-25, 0, 0), "lowerleg_L": (20, 0, 0), "upperleg_R": (10, 0, 0)})
    base = stance(gait, t)
    return P.add(base, P.keyed(t, [(0, {}), (0.35, up), (0.55, hit), (0.7, hit), (1.1, {})]))


def hit_reaction(gait, t):
    jolt = P.mirror({"chest": (-22, 6, 10), "spine": (-10, 0, 5), "head": (-28, 10, 0), "neck": (-8, 0, 0),
                     "upperarm_L": (-30, -35, 0), "lowerarm_L": (-35, 0, 0), "hips+": (0, 0.06, -0.02),
                     "upperleg_L": (8, 0, 0), "lowerleg_R": (15, 0, 0)})
    return P.add(stance(gait, t), P.keyed(t, [(0, {}), (0.12, jolt), (0.3, P.scale(jolt, 0.7)), (0.65, {})]))


def die(gait, t):
    start = P.mirror(stance(gait, 0))
    buckle = P.add(start, P.mirror({"hips": (-15, 0, 5), "hips+": (0, 0.12, -0.3), "chest": (-10, 5, 0),
                                     "head": (-20, 0, 0), "upperleg_L": (-50, 0, 0), "lowerleg_L": (80, 0, 0),
                                     "foot_L": (-20, 0, 0), "upperarm_L": (-60, -30, 0)}))
    sit = P.mirror({"hips": (-55, 0, 8), "hips+": (0, 0.45, -0.72), "spine": (-5, 0, 0), "chest": (-5, 0, 0),
                    "head": (25, 0, 0), "upperleg_L": (-45, -10, 0), "lowerleg_L": (45, 0, 0),
                    "upperarm_L": (-70, -45, 0), "lowerarm_L": (-20, 0, 0)})
    down = P.add(lying_on_back(), {"hips+": (0, 0.6, 0)})
    return P.keyed(t, [(0, start), (0.35, buckle), (0.8, sit), (1.15, down), (1.6, down)])


def standup(gait, t):
    lying = lying_on_back()
    sit = P.mirror({"hips": (-5, 0, 0), "hips+": (0, 0.15, 0.14 - HIPS_HEIGHT + 0.02), "spine": (25, 0, 0),
                    "chest": (15, 0, 0), "head": (10, 0, 0), "upperleg_L": (-85, -10, 0),
                    "lowerleg_L": (40, 0, 0), "foot_L": (0, 0, 0), "upperarm_L": (20, -20, 0),
                    "lowerarm_L": (-10, 0, 0)})
    crouch = P.mirror({"hips": (30, 0, 0), "hips+": (0, 0.05, -0.55), "spine": (15, 0, 0), "chest": (10, 0, 0),
                       "head": (-25, 0, 0), "upperleg_L": (-120, -10, 0), "lowerleg_L": (140, 0, 0),
                       "foot_L": (-20, 0, 0), "upperarm_L": (-50, -20, 0), "lowerarm_L": (-20, 0, 0)})
    rise = P.add(stance(gait, t), P.mirror({"hips": (10, 0, 0), "hips+": (0, 0.02, -0.2),
                                            "upperleg_L": (-40, 0, 0), "lowerleg_L": (50, 0, 0),
                                            "foot_L": (-10, 0, 0)}))
    up = stance(gait, t)
    return P.keyed(t, [(0, lying), (0.7, sit), (1.3, crouch), (1.8, rise), (2.3, up)])


def crawl_attack(gait, t):
    base = prone(gait)
    lunge = P.add(base, P.mirror({"spine": (-20, 0, 0), "chest": (-20, 0, -10), "head": (-15, 0, 0),
                                  "upperarm_R": (-170, 10, 0), "lowerarm_R": (-40, 0, 0),
                                  "upperarm_L": (-80, -5, 0), "hips+": (0, 0.25, 0.18 - HIPS_HEIGHT)}))
    swipe = P.add(base, P.mirror({"spine": (-15, 0, 0), "chest": (-5, 0, 15), "head": (-5, 0, 0),
                                  "upperarm_R": (-70, -20, 0), "lowerarm_R": (-10, 0, 0),
                                  "hips+": (0, 0.28, 0.16 - HIPS_HEIGHT)}))
    return P.keyed(t, [(0, base), (0.35, lunge), (0.55, swipe), (0.7, swipe), (1.1, base)])


def crawl_dead(gait, t):
    base = prone(gait)
    flat = P.mirror({"hips": (90, 0, 6), "hips+": (0, 0.35, 0.11 - HIPS_HEIGHT), "spine": (2, 0, 0),
                     "chest": (3, 0, 0), "neck": (5, 0, 0), "head": (10, 25, 0),
                     "upperarm_L": (-100, -50, 0), "lowerarm_L": (-15, 0, 0), "upperleg_L": (0, -8, 0),
                     "lowerleg_L": (5, 0, 0), "foot_L": (40, 0, 0)})
    lift = P.add(base, {"chest": (-20, 0, 0), "head": (-30, 0, 0)})
    return P.keyed(t, [(0, base), (0.3, lift), (0.8, flat), (1.2, flat)])


ZOMBIE_CLIPS = {
    # name: (length in seconds or a gait's attribute, pose function)
    "idle": (2.4, lambda g, t: idle(g, t)),
    "walk": ("walk", lambda g, t: locomotion(g, t, g.walk, g.stride, g.knee)),
    "run": ("run", lambda g, t: locomotion(g, t, g.run, g.run_stride, g.knee * 1.8, run=True)),
    "shoot": (1.1, strike),
    "gshot": (0.65, hit_reaction),
    "die": (1.6, die),
    "standup": (2.3, standup),
    "crawling": (1.8, lambda g, t: crawl(g, t)),
    "crawlingattack": (1.1, crawl_attack),
    "crawlingdead": (1.2, crawl_dead),
}


def add_clips(arm, gait, clips):
    lengths = {}
    for name, (length, pose_fn) in clips.items():
        duration = getattr(gait, length) if isinstance(length, str) else length
        lengths[name] = scene.bone_clip(arm, name, duration, lambda t, f=pose_fn: P.to_keys(f(gait, t)))
    return lengths


# ---- the characters --------------------------------------------------------------

ZOMBIES = {
    # A thin, slow zombie in a torn blue-grey shirt who drags his feet, head lolling.
    "zombie_shambler": dict(
        look=Look(girth=0.86, shoulders=0.95), skin=(0.82, 0.88, 0.78), shirt=("cloth", (0.42, 0.50, 0.60)),
        pants=("denim", (0.30, 0.25, 0.20)), hair=(0.45, 0.43, 0.40), shoes=(0.25, 0.22, 0.20),
        gait=Gait(walk=1.9, run=0.95, stride=18, knee=22, lean=10, arms_forward=15, elbow=10, arm_swing=8,
                  sway=9, bob=0.02, drag=1.0, head_tilt=18, run_stride=35)),
    # A worker in a red checked shirt and jeans with a stiff right leg.
    "zombie_limper": dict(
        look=Look(girth=1.0, sleeves="long", shirt="shirt"), skin=(0.88, 0.86, 0.74),
        shirt=("plaid", (0.75, 0.18, 0.15)), pants=("denim", (0.28, 0.36, 0.58)), hair=(0.30, 0.20, 0.12),
        shoes=(0.35, 0.25, 0.15),
        gait=Gait(walk=1.5, run=0.85, stride=24, knee=38, lean=6, arms_forward=35, elbow=30, arm_swing=12,
                  sway=5, limp=0.8, head_tilt=-8)),
    # A heavy man in a dirty vest top: wide, bald, rolls from side to side.
    "zombie_brute": dict(
        look=Look(girth=1.3, belly=0.07, shoulders=1.15, head=1.05, sleeves="none", hair=False),
        skin=(0.78, 0.84, 0.72), shirt=("cloth", (0.85, 0.82, 0.70)), pants=("denim", (0.45, 0.40, 0.28)),
        hair=(0.2, 0.2, 0.2), shoes=(0.18, 0.16, 0.14),
        gait=Gait(walk=1.6, run=0.9, stride=22, knee=30, lean=4, arms_forward=10, elbow=20, arm_swing=20,
                  sway=14, bob=0.04, run_stride=38)),
    # The classic: hunched forward in a green jacket, arms reaching, lurching.
    "zombie_lurcher": dict(
        look=Look(girth=1.05, shoulders=1.05, hood=True), skin=(0.74, 0.82, 0.70),
        shirt=("cloth", (0.30, 0.40, 0.22)), pants=("cloth", (0.38, 0.38, 0.36)), hair=(0.15, 0.12, 0.10),
        shoes=(0.22, 0.22, 0.22),
        gait=Gait(walk=1.4, run=0.8, stride=26, knee=36, lean=14, hunch=22, arms_forward=75, elbow=20,
                  arm_swing=6, sway=7, lurch=1.0, head_tilt=5)),
    # A clerk in a dark suit and red tie who twitches and hurries.
    "zombie_twitcher": dict(
        look=Look(girth=0.95, shoulders=1.05, tie=True), skin=(0.86, 0.86, 0.82),
        shirt=("cloth", (0.22, 0.23, 0.27)), pants=("cloth", (0.20, 0.20, 0.24)), hair=(0.08, 0.07, 0.07),
        shoes=(0.10, 0.09, 0.08),
        gait=Gait(walk=1.1, run=0.65, stride=32, knee=45, lean=12, arms_forward=50, elbow=35, arm_swing=22,
                  sway=4, twitch=1.0, head_tilt=-14, run_stride=52)),
}


def _character_materials(mats, traits):
    mats.define("skin", "skin", traits["skin"], roughness=0.7)
    mats.define("shirt", traits["shirt"][0], traits["shirt"][1], roughness=0.9)
    mats.define("pants", traits["pants"][0], traits["pants"][1], roughness=0.9)
    mats.define("shoes", "leather", traits["shoes"], roughness=0.6)
    mats.define("hair", "hair", traits["hair"], roughness=0.8)
    mats.define("eyes", "skin", (0.25, 0.08, 0.06), roughness=0.3)
    mats.define("tie", "cloth", (0.55, 0.05, 0.06), roughness=0.7)
    mats.define("vest", "polymer", (0.22, 0.24, 0.18), roughness=0.8)
    mats.define("helmet", "camo", (0.9, 0.9, 0.9), roughness=0.6)


def make_character(name, mats, traits, clips, size=1.0, extra=None):
    """Builds armature, skinned body and clips; returns facts for the docs."""
    _character_materials(mats, traits)
    arm = scene.armature(name, skeleton(size))
    m = body(traits["look"], size)
    if extra:
        extra(m, arm)
    obj = m.build(name + "_body", mats)
    scene.skin(obj, arm)
    lengths = add_clips(arm, traits["gait"], clips)
    return {"triangles": m.triangle_count(), "clips": lengths, "bones": [b[0] for b in BONES]}


CHILD = dict(
    look=Look(girth=1.05, head=1.35, shoulders=0.9, sleeves="short"), skin=(1.0, 0.88, 0.78),
    shirt=("cloth", (0.95, 0.75, 0.15)), pants=("denim", (0.30, 0.42, 0.65)), hair=(0.55, 0.35, 0.15),
    shoes=(0.7, 0.15, 0.15),
    gait=Gait(walk=0.9, run=0.5, stride=30, knee=40, lean=2, arms_forward=0, elbow=12, arm_swing=25, sway=4,
              bob=0.02, run_stride=45))


def child_die(gait, t):
    return die(gait, t)


HUMAN_CLIPS = {
    "idle": (2.4, lambda g, t: idle(g, t)),
    "walk": ("walk", lambda g, t: locomotion(g, t, g.walk, g.stride, g.knee)),
    "run": ("run", lambda g, t: locomotion(g, t, g.run, g.run_stride, g.knee * 1.8, run=True)),
    "die": (1.6, die),
}

SOLDIER = dict(
    look=Look(girth=1.08, shoulders=1.1, hair=False, helmet=True, vest=True), skin=(0.95, 0.80, 0.68),
    shirt=("camo", (1, 1, 1)), pants=("camo", (0.85, 0.85, 0.85)), hair=(0.2, 0.15, 0.1),
    shoes=(0.12, 0.11, 0.10),
    gait=Gait(walk=1.1, run=0.65, stride=30, knee=42, lean=4, arm_swing=0, sway=3, bob=0.025, run_stride=48))


def hold_rifle(gait, t):
    """Arms of the soldier with the rifle across the chest, on top of any clip."""
    return {
        "upperarm_R": (-30, 30, -10), "lowerarm_R": (-75, 0, 25), "hand_R": (0, 0, 10),
        "upperarm_L": (-55, 25, 0), "lowerarm_L": (-50, 0, -30), "hand_L": (0, 0, 0),
    }


def _with_rifle(fn):
    def pose(g, t):
        base = fn(g, t)
        for bone in ("upperarm_R", "lowerarm_R", "hand_R", "upperarm_L", "lowerarm_L", "hand_L"):
            base.pop(bone, None)
        return P.add(base, hold_rifle(g, t))
    return pose


def soldier_shoot(gait, t):
    # Both arms lift the carbine together and the wrist levels it again, so it is held
    # up across the chest at shoulder height with the head bent to the sights.
    aim = {"chest": (0, 0, -5), "neck": (8, 0, 0), "head": (10, 0, 8), "upperarm_R": (-22, 0, 0),
           "upperarm_L": (-22, 0, 0), "hand_R": (12, 0, 0)}
    base = stance(gait, t)
    for bone in ("upperarm_R", "lowerarm_R", "hand_R", "upperarm_L", "lowerarm_L", "hand_L"):
        base.pop(bone, None)
    hold = P.add(base, hold_rifle(gait, t))
    raised = P.add(hold, aim)
    kick = lambda k: P.add(raised, {"chest": (-4 * k, 0, 0), "upperarm_R": (-6 * k, 0, 0), "hips+": (0, 0.01 * k, 0)})
    keys = [(0, hold), (0.3, raised)]
    for i in range(3):
        t0 = 0.35 + i * 0.15
        keys += [(t0, kick(1)), (t0 + 0.08, raised)]
    keys += [(1.0, raised), (1.3, hold)]
    return P.keyed(t, keys)


SOLDIER_CLIPS = {
    "idle": (2.4, _with_rifle(lambda g, t: idle(g, t))),
    "walk": ("walk", _with_rifle(lambda g, t: locomotion(g, t, g.walk, g.stride, g.knee))),
    "run": ("run", _with_rifle(lambda g, t: locomotion(g, t, g.run, g.run_stride, g.knee * 1.8, run=True))),
    "shoot": (1.3, soldier_shoot),
    "die": (1.6, die),
}


def _posed_bone_matrices(arm, pose):
    """Armature-space matrices of every bone in `pose` (a poses dict)."""
    import bpy
    keys = P.to_keys(pose)
    for pb in arm.pose.bones:
        rest = pb.bone.matrix_local.to_3x3()
        q, offset = keys.get(pb.name, (scene.euler((0, 0, 0)), Vector()))
        pb.rotation_quaternion = (rest.inverted() @ q.to_matrix() @ rest).to_quaternion()
        pb.location = rest.inverted() @ Vector(offset)
    bpy.context.view_layer.update()
    out = {pb.name: pb.matrix.copy() for pb in arm.pose.bones}
    for pb in arm.pose.bones:
        pb.rotation_quaternion = (1, 0, 0, 0)
        pb.location = (0, 0, 0)
    return out


def make_soldier(mats):
    """The soldier with a carbine in his hands: the carbine is skinned to the right hand,
    placed so that in the holding pose it runs from the right hand to the left."""
    from . import weapons
    from .mesh import merged

    traits = SOLDIER
    weapons._weapon_materials(mats)

    def carbine(m, arm):
        held = P.add(stance(traits["gait"]), hold_rifle(traits["gait"], 0))
        posed = _posed_bone_matrices(arm, held)
        right, left = posed["hand_R"], posed["hand_L"]
        grip = right @ Vector((0, 0.06, 0))
        support = left @ Vector((0, 0.06, 0))
        forward = (support - grip).normalized()
        up = Vector((0, 0, 1))
        side = forward.cross(up).normalized()
        up = side.cross(forward).normalized()
        frame = Matrix((side, forward, up)).transposed().to_4x4()
        frame.translation = grip
        rest_from_posed = arm.data.bones["hand_R"].matrix_local @ right.inverted()
        gun = MeshBuilder()
        weapons.m4(gun)
        merged(m, gun, rest_from_posed @ frame, {"hand_R": 1.0})

    return make_character("soldier", mats, traits, SOLDIER_CLIPS, extra=carbine)
