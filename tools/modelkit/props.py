"""Props: barrels, crates, cars, furniture and doors.

Static props are one mesh. Furniture that opens has its moving parts as child nodes
named as the furniture component looks them up ("FPH_Commode_001", "DoorCabinet01",
"FPH_Closet_002", "FPH_Door"...), each pivoted at its hinge or runner, with node clips
named after the open and close clips it plays ("FPH_Commode_Open01",
"Cabinetrightopen", "FPH_Door_Open"...). Props stand on z = 0 with their front to -Y
(glTF +Z); sizes are in metres.
"""

import math

from mathutils import Quaternion, Vector

from . import scene
from .mesh import MeshBuilder

NONE = {}


def _materials(mats):
    mats.define("drum_blue", "painted_metal", (0.20, 0.32, 0.55), metallic=0.6, roughness=0.5)
    mats.define("drum_red", "painted_metal", (0.70, 0.12, 0.08), metallic=0.6, roughness=0.5)
    mats.define("hazard", "hazard", roughness=0.6)
    mats.define("planks", "planks", roughness=0.85)
    mats.define("wood", "wood", roughness=0.7)
    mats.define("crate_green", "painted_metal", (0.32, 0.38, 0.22), metallic=0.2, roughness=0.7)
    mats.define("metal", "metal", (0.40, 0.40, 0.42), metallic=0.9, roughness=0.4)
    mats.define("rust", "rust", roughness=0.95)
    mats.define("rubber", "rubber", roughness=0.9)
    mats.define("glass", "glass", metallic=0.3, roughness=0.1)
    mats.define("light", "glass", (1.6, 1.5, 1.1), roughness=0.2)
    mats.define("tail_light", "glass", (1.4, 0.2, 0.15), roughness=0.2)
    mats.define("paint_white", "lacquer", (0.86, 0.84, 0.80), roughness=0.6)
    mats.define("paint_brown", "lacquer", (0.48, 0.32, 0.20), roughness=0.6)
    mats.define("paint_door", "lacquer", (0.55, 0.60, 0.58), roughness=0.6)
    mats.define("handle", "metal", (0.75, 0.70, 0.55), metallic=1.0, roughness=0.3)


def _single(mats, name, fill):
    _materials(mats)
    m = MeshBuilder()
    fill(m)
    m.build(name, mats)
    return {"triangles": m.triangle_count(), "clips": {}}


# ---- barrels and crates ----------------------------------------------------------

def _drum(m, paint, band=None):
    # A 200-litre drum: body, rolled rims, two ribs, a lid with a bung.
    r, h = 0.29, 0.88
    m.tube([(0, 0, 0.0), (0, 0, 0.015), (0, 0, h - 0.015), (0, 0, h)], [r - 0.01, r, r, r - 0.01], paint, NONE,
           sides=16, uv=1.0)
    for z in (0.29, 0.59):
        m.tube([(0, 0, z - 0.02), (0, 0, z), (0, 0, z + 0.02)], [r, r + 0.012, r], paint, NONE, sides=16,
               cap_start=False, cap_end=False, uv=1.0)
    for z in (0.01, h - 0.01):
        m.tube([(0, 0, z - 0.01), (0, 0, z + 0.01)], [r + 0.008, r + 0.008], "metal", NONE, sides=16, uv=1.0)
    if band:
        m.tube([(0, 0, 0.40), (0, 0, 0.50)], [r + 0.003, r + 0.003], band, NONE, sides=16,
               cap_start=False, cap_end=False, uv=2.0)
    m.cylinder((0.15, 0, h), (0.15, 0, h + 0.012), 0.03, "metal", NONE, sides=8)


def barrel(mats):
    return _single(mats, "barrel", lambda m: _drum(m, "drum_blue"))


def barrel_explosive(mats):
    return _single(mats, "barrel_explosive", lambda m: _drum(m, "drum_red", band="hazard"))


def _crate(m, size, body, frame, uv):
    s = size
    m.box((0, 0, s / 2), (s - 0.02, s - 0.02, s - 0.02), body, NONE, uv=uv)
    w = 0.06
    # Frame battens along the twelve edges.
    for x in (-1, 1):
        for y in (-1, 1):
            m.box((x * (s / 2 - w / 2), y * (s / 2 - w / 2), s / 2), (w, w, s), frame, NONE, uv=uv)
            m.box((x * (s / 2 - w / 2), 0, (s - w / 2) if y > 0 else w / 2), (w, s - 2 * w, w), frame, NONE, uv=uv)
            m.box((0, x * (s / 2 - w / 2), (s - w / 2) if y > 0 else w / 2), (s - 2 * w, w, w), frame, NONE, uv=uv)
    # A diagonal brace on the front and the back.
    for y in (-1, 1):
        length = math.sqrt(2) * (s - 2 * w)
        m.box((0, y * (s / 2 + 0.005), s / 2), (length, 0.02, w), frame, NONE, uv=uv,
              xf=Quaternion((0, 1, 0), math.radians(45)).to_matrix())


def crate_wood(mats):
    return _single(mats, "crate_wood", lambda m: _crate(m, 1.0, "planks", "wood", 1.0))


def crate_military(mats):
    def fill(m):
        m.box((0, 0, 0.3), (1.2, 0.6, 0.56), "crate_green", NONE, uv=1.5)
        m.box((0, 0, 0.6), (1.22, 0.62, 0.06), "crate_green", NONE, uv=1.5)   # lid
        for x in (-0.45, 0.45):
            m.box((x, 0, 0.3), (0.05, 0.63, 0.6), "crate_green", NONE, uv=1.5)  # bands
        for x in (-0.62, 0.62):
            m.box((x, 0, 0.42), (0.03, 0.16, 0.05), "metal", NONE)          # handles
        for x in (-0.2, 0.2):
            m.box((x, -0.31, 0.58), (0.05, 0.03, 0.07), "metal", NONE)      # latches
    return _single(mats, "crate_military", fill)


# ---- cars ------------------------------------------------------------------------

def _car(m, paint, wrecked=False):
    # The side silhouette extruded across the width, a glass house on top, four wheels.
    w = 1.76
    body = [(-2.25, 0.35), (2.2, 0.35), (2.25, 0.55), (2.15, 0.85), (0.9, 0.92), (-1.7, 0.95), (-2.2, 0.90),
            (-2.3, 0.6)]
    body = [(y, z - (0.12 if wrecked else 0)) for y, z in body]
    m.prism([(y, z) for y, z in body], paint, NONE, origin=(0, 0, 0), axes=((0, -1, 0), (0, 0, 1)),
            thickness=w, uv=1.0, bevel=0.06)
    cabin = [(-1.55, 0.93), (0.75, 0.91), (0.15, 1.38), (-1.15, 1.40)]
    if wrecked:
        cabin = [(-1.55, 0.81), (0.75, 0.79), (0.05, 1.12), (-1.1, 1.18)]  # a caved-in roof
    m.prism([(y, z) for y, z in cabin], "glass", NONE, axes=((0, -1, 0), (0, 0, 1)), thickness=w - 0.16, uv=1.0,
            bevel=0.04)
    roof_z = max(z for _, z in cabin)
    m.box((0, (cabin[2][0] + cabin[3][0]) / -2, roof_z + 0.015), (w - 0.2, abs(cabin[2][0] - cabin[3][0]) + 0.05,
                                                                  0.04), paint, NONE)
    for y in (-0.75 if not wrecked else -0.7,):
        m.box((0, -y + 0.4, (0.93 + roof_z) / 2), (w - 0.15, 0.08, roof_z - 0.93), paint, NONE)  # door pillar
    wheel_z = 0.33 if not wrecked else 0.22
    for y in (-1.35, 1.4):
        for x in (-1, 1):
            cx = x * (w / 2 - 0.12)
            m.cylinder((cx - 0.11, y, wheel_z), (cx + 0.11, y, wheel_z), 0.33, "rubber", NONE, sides=12, smooth=True)
            m.cylinder((cx + x * 0.112, y, wheel_z), (cx + x * 0.115, y, wheel_z), 0.19, "metal", NONE, sides=10)
    for x in (-1, 1):
        m.box((x * 0.62, -2.23 if True else 0, 0.68 - (0.12 if wrecked else 0)), (0.32, 0.04, 0.12),
              "light" if not wrecked else "glass", NONE)
        m.box((x * 0.66, 2.28, 0.74 - (0.12 if wrecked else 0)), (0.28, 0.04, 0.12), "tail_light", NONE)
    m.box((0, -2.28, 0.42 - (0.12 if wrecked else 0)), (w - 0.1, 0.08, 0.14), "metal", NONE)  # bumpers
    m.box((0, 2.3, 0.45 - (0.12 if wrecked else 0)), (w - 0.1, 0.08, 0.14), "metal", NONE)


def car_sedan(mats):
    def fill(m):
        mats.define("car_paint", "painted_metal", (0.55, 0.10, 0.10), metallic=0.7, roughness=0.35)
        _car(m, "car_paint")
    return _single(mats, "car_sedan", fill)


def car_taxi(mats):
    def fill(m):
        mats.define("car_paint", "painted_metal", (0.90, 0.70, 0.12), metallic=0.7, roughness=0.35)
        _car(m, "car_paint")
        m.box((0, 0.3, 1.47), (0.5, 0.18, 0.1), "paint_white", NONE)   # roof sign
    return _single(mats, "car_taxi", fill)


def car_wreck(mats):
    return _single(mats, "car_wreck", lambda m: _car(m, "rust", wrecked=True))


# ---- furniture -------------------------------------------------------------------

def table(mats):
    def fill(m):
        m.box((0, 0, 0.74), (1.4, 0.8, 0.05), "wood", NONE, uv=1.0)
        for x in (-0.62, 0.62):
            for y in (-0.33, 0.33):
                m.box((x, y, 0.36), (0.06, 0.06, 0.72), "wood", NONE, uv=2.0, taper=(1.2, 1.2))
        for y in (-0.35, 0.35):
            m.box((0, y, 0.66), (1.2, 0.03, 0.1), "wood", NONE, uv=2.0)
    return _single(mats, "table", fill)


def chair(mats):
    def fill(m):
        m.box((0, 0, 0.45), (0.45, 0.45, 0.04), "wood", NONE, uv=2.0)
        for x in (-0.19, 0.19):
            for y in (-0.19, 0.19):
                m.box((x, y, 0.22), (0.04, 0.04, 0.44), "wood", NONE, uv=2.0)
            m.box((x, 0.2, 0.72), (0.04, 0.04, 0.55), "wood", NONE, uv=2.0)   # back posts
        for z in (0.62, 0.8, 0.95):
            m.box((0, 0.2, z), (0.38, 0.025, 0.06), "wood", NONE, uv=2.0)     # back slats
    return _single(mats, "chair", fill)


def _carcass(m, width, depth, height, paint, plinth=0.08):
    # An open-fronted cabinet body: sides, back, top, bottom, plinth.
    t = 0.02
    m.box((-(width - t) / 2, 0, height / 2), (t, depth, height), paint, NONE, uv=1.5)
    m.box(((width - t) / 2, 0, height / 2), (t, depth, height), paint, NONE, uv=1.5)
    m.box((0, (depth - t) / 2, height / 2), (width - 2 * t, t, height), paint, NONE, uv=1.5)
    m.box((0, 0, height - t / 2), (width + 0.02, depth + 0.02, t), paint, NONE, uv=1.5)
    m.box((0, 0, plinth + t / 2), (width - 2 * t, depth, t), paint, NONE, uv=1.5)
    m.box((0, 0.01, plinth / 2), (width - 0.02, depth - 0.04, plinth), paint, NONE, uv=1.5)


def _drawer(width, depth, height, paint):
    # A drawer with its front at y = 0 and the box behind it, open at the top.
    m = MeshBuilder()
    t = 0.015
    m.box((0, 0, 0), (width, t + 0.005, height), paint, NONE, uv=1.5)
    m.box((0, depth / 2, -height / 2 + 0.02), (width - 0.04, depth, t), paint, NONE, uv=1.5)
    for x in (-1, 1):
        m.box((x * (width / 2 - 0.03), depth / 2, -0.01), (t, depth, height - 0.06), paint, NONE, uv=1.5)
    m.box((0, depth - t / 2, -0.01), (width - 0.04, t, height - 0.06), paint, NONE, uv=1.5)
    m.box((0, -0.02, 0.0), (0.12, 0.02, 0.02), "handle", NONE)
    return m


def _leaf(width, height, thickness, paint, hinge_side, handle_z):
    # A door leaf hinged on its own node: +1 hinges on its left edge (opening to +X).
    m = MeshBuilder()
    cx = hinge_side * width / 2
    m.box((cx, 0, height / 2), (width, thickness, height), paint, NONE, uv=1.2)
    hx = hinge_side * (width - 0.07)
    m.box((hx, -thickness / 2 - 0.02, handle_z), (0.025, 0.04, 0.12), "handle", NONE)
    m.box((hx, thickness / 2 + 0.02, handle_z), (0.025, 0.04, 0.12), "handle", NONE)
    return m


def _moving(mats, parent, name, builder, pivot, clips):
    """A child node `name` at `pivot` holding `builder`'s mesh, with clips
    {clip: (seconds, fn(t) -> (location offset, rotation quaternion))}."""
    obj = builder.build(name, mats)
    obj.parent = parent
    obj.location = pivot
    lengths = {}
    for clip, (duration, fn) in clips.items():
        def at(t, f=fn):
            offset, rot = f(t)
            return (Vector(pivot) + Vector(offset), rot)
        lengths[clip] = scene.object_clip(obj, clip, duration, at)
    return builder.triangle_count(), lengths


def _ease(t, duration):
    x = min(1.0, max(0.0, t / duration))
    return x * x * (3 - 2 * x)


def _slide(distance, duration, opening):
    def fn(t):
        k = _ease(t, duration)
        k = k if opening else 1 - k
        return ((0, -distance * k, 0), Quaternion())
    return fn


def _swing(angle, duration, opening):
    def fn(t):
        k = _ease(t, duration)
        k = k if opening else 1 - k
        return ((0, 0, 0), Quaternion((0, 0, 1), math.radians(angle * k)))
    return fn


def _furniture(mats, name, width, depth, height, paint, drawers=(), doors=()):
    """A cabinet with drawers [(node, open clip, close clip, z, height)] and doors
    [(node, hinge side, clips {name: opening?})]."""
    _materials(mats)
    body = MeshBuilder()
    _carcass(body, width, depth, height, paint)
    root = body.build(name, mats)
    triangles, lengths = body.triangle_count(), {}
    for node, open_clip, close_clip, z, h in drawers:
        d = _drawer(width - 0.05, depth - 0.06, h - 0.02, paint)
        tris, clips = _moving(mats, root, node, d, (0, -depth / 2, z),
                              {open_clip: (0.6, _slide(depth * 0.6, 0.6, True)),
                               close_clip: (0.6, _slide(depth * 0.6, 0.6, False))})
        triangles += tris
        lengths.update(clips)
    for node, side, clips_def, z0, h in doors:
        leaf_w = (width - 0.03) / max(1, len(doors))
        leaf = _leaf(leaf_w, h, 0.02, paint, side, h / 2)
        hinge_x = -side * (width / 2 - 0.015)
        clips = {clip: (0.8, _swing(-side * 100, 0.8, opening)) for clip, opening in clips_def.items()}
        tris, made = _moving(mats, root, node, leaf, (hinge_x, -depth / 2 - 0.01, z0), clips)
        triangles += tris
        lengths.update(made)
    return {"triangles": triangles, "clips": lengths}


def commode(mats):
    # A chest of three drawers.
    return _furniture(mats, "commode", 0.9, 0.45, 0.85, "paint_white", drawers=[
        ("FPH_Commode_00%d" % i, "FPH_Commode_Open0%d" % i, "FPH_Commode_Close0%d" % i, z, 0.24)
        for i, z in ((1, 0.69), (2, 0.44), (3, 0.19))])


def bedside_table(mats):
    return _furniture(mats, "bedside_table", 0.45, 0.40, 0.55, "paint_brown", drawers=[
        ("FPH_BedSideTable_001", "FPH_BedsideTable_Open", "FPH_BedsideTable_Close", 0.42, 0.2)])


def bedside_table_two(mats):
    return _furniture(mats, "bedside_table_two", 0.45, 0.40, 0.62, "paint_white", drawers=[
        ("FPH_BedSideTableTwo_001", "FPH_BedsideTable2up_Open", "FPH_BedsideTable2up_Close", 0.49, 0.22),
        ("FPH_BedSideTableTwo_002", "FPH_BedsideTable2down_Open", "FPH_BedsideTable2down_Close", 0.24, 0.22)])


def cabinet(mats):
    # A wall cabinet with two doors; seen from the front DoorCabinet01 is the right one.
    return _furniture(mats, "cabinet", 0.8, 0.35, 0.9, "paint_brown", doors=[
        ("DoorCabinet01", -1, {"Cabinetrightopen": True, "Cabinetrightclose": False}, 0.1, 0.78),
        ("DoorCabinet02", 1, {"Cabinetleftopen": True, "Cabinetleftclose": False}, 0.1, 0.78)])


def closet(mats):
    # A wardrobe: the left door opens once ("closet"), the right one opens and closes.
    return _furniture(mats, "closet", 1.0, 0.55, 2.0, "paint_white", doors=[
        ("FPH_Closet_001", 1, {"closet": True}, 0.09, 1.88),
        ("FPH_Closet_002", -1, {"closet2open": True, "closet2close": False}, 0.09, 1.88)])


def _door_frame(m, width, height, paint):
    t, d = 0.08, 0.16
    m.box((-(width + t) / 2, 0, height / 2), (t, d, height + t), paint, NONE, uv=1.5)
    m.box(((width + t) / 2, 0, height / 2), (t, d, height + t), paint, NONE, uv=1.5)
    m.box((0, 0, height + t / 2), (width + 2 * t, d, t), paint, NONE, uv=1.5)


def door(mats):
    """A hinged door in its frame; the leaf "FPH_Door" swings 95 degrees into the room."""
    _materials(mats)
    frame = MeshBuilder()
    _door_frame(frame, 0.9, 2.05, "paint_white")
    root = frame.build("door", mats)
    leaf = _leaf(0.88, 2.03, 0.045, "paint_door", 1, 1.0)
    for z in (0.5, 1.45):  # panels
        leaf.box((0.44, -0.03, z), (0.6, 0.012, 0.7), "paint_door", NONE, uv=1.2)
    tris, clips = _moving(mats, root, "FPH_Door", leaf, (-0.44, 0, 0.01),
                          {"FPH_Door_Open": (1.0, _swing(-95, 1.0, True)),
                           "FPH_Door_Close": (1.0, _swing(-95, 1.0, False))})
    return {"triangles": frame.triangle_count() + tris, "clips": clips}


def door_sliding(mats):
    """A glass sliding door in its frame: the leaf "Door" slides along its local -X by
    code, so the file has no clip."""
    _materials(mats)
    frame = MeshBuilder()
    _door_frame(frame, 1.2, 2.1, "metal")
    root = frame.build("door_sliding", mats)
    leaf = MeshBuilder()
    leaf.box((0, 0, 1.05), (1.2, 0.03, 2.1), "glass", NONE)
    for z in (0.04, 2.06):
        leaf.box((0, 0, z), (1.2, 0.05, 0.08), "metal", NONE)
    for x in (-0.58, 0.58):
        leaf.box((x, 0, 1.05), (0.05, 0.05, 2.1), "metal", NONE)
    obj = leaf.build("Door", mats)
    obj.parent = root
    return {"triangles": frame.triangle_count() + leaf.triangle_count(), "clips": {}}


PROPS = {
    "barrel": barrel, "barrel_explosive": barrel_explosive, "crate_wood": crate_wood,
    "crate_military": crate_military, "car_sedan": car_sedan, "car_taxi": car_taxi, "car_wreck": car_wreck,
    "table": table, "chair": chair, "commode": commode, "bedside_table": bedside_table,
    "bedside_table_two": bedside_table_two, "cabinet": cabinet, "closet": closet, "door": door,
    "door_sliding": door_sliding,
}
