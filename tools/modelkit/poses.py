"""Poses as plain numbers: {bone: (x, y, z) degrees}, and {bone + "+": (x, y, z)}
for a bone moved off its joint (metres, armature axes), blended and turned into the
quaternions scene.bone_clip keys.

Angles turn a bone about the armature's axes: X points to the character's left
(+X turns a hanging limb backward, a standing spine forward), Y points backward, Z up.
Names ending in "_L" give the left side; mirror() makes the right side from them.
"""

import math

from mathutils import Vector

from . import scene

def smooth(x):
    x = min(1.0, max(0.0, x))
    return x * x * (3 - 2 * x)


def add(*poses):
    """The sum of poses: angles and offsets add up bone by bone."""
    out = {}
    for pose in poses:
        for bone, value in pose.items():
            prev = out.get(bone, (0.0, 0.0, 0.0))
            out[bone] = tuple(a + b for a, b in zip(prev, value))
    return out


def scale(pose, k):
    return {bone: tuple(a * k for a in value) for bone, value in pose.items()}


def lerp(a, b, t):
    return add(scale(a, 1 - t), scale(b, t))


def keyed(t, keys):
    """The pose at time t between (time, pose) keys, eased in and out at each key."""
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, p0), (t1, p1) in zip(keys, keys[1:]):
        if t <= t1:
            return lerp(p0, p1, smooth((t - t0) / (t1 - t0)))
    return keys[-1][1]


def mirror(pose):
    """Adds the right side of every "_L" bone that has no "_R" entry: the same swing
    about X, the turns about Y and Z reversed (and a move's X reversed)."""
    out = dict(pose)
    for bone, (x, y, z) in pose.items():
        if bone.endswith("_L"):
            out.setdefault(bone[:-2] + "_R", (x, -y, -z))
        elif bone.endswith("_L+"):
            out.setdefault(bone[:-3] + "_R+", (-x, y, z))
    return out


def sides(bone, left, right):
    """A pose of one bone on both sides, each given in the left side's sense."""
    x, y, z = right
    return {bone + "_L": tuple(left), bone + "_R": (x, -y, -z)}


def wave(t, period, phase=0.0):
    return math.sin(2 * math.pi * (t / period + phase))


def to_keys(pose):
    """{bone: (quaternion, offset)} as scene.bone_clip wants it."""
    out = {}
    for bone, value in pose.items():
        if not bone.endswith("+"):
            out[bone] = (scene.euler(value), out.get(bone, (None, Vector()))[1])
    for bone, value in pose.items():
        if bone.endswith("+"):
            name = bone[:-1]
            out[name] = (out[name][0] if name in out else scene.euler((0, 0, 0)), Vector(value))
    return out
