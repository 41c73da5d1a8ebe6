#!/usr/bin/env python3
"""Lays out the Town and Hospital gameplay scenes: content/scenes/Town.json and
content/scenes/Hospital.json.

    python3 tools/make_map_scenes.py          # writes both scenes
    python3 tools/make_map_scenes.py OUTDIR   # somewhere else

Both maps are built like City: box scenery (a unit box scaled to size, with a collider,
a drawn `Box` and a material from content/town/ or content/hospital/ whose pictures come
from tools/make_surfaces.py), the prop models of content/models/ and the prop templates,
and the same block of level objects (player rig, countdown, wave keeper, results, lose
screen, gold, pause menu, options, NPC Manager, spawners with their routes).

Town is a small town at dusk: a cobbled square with a fountain, a church and a town
hall, houses with gardens and fences along the streets. Hospital is a hospital compound
at night: a building the player walks through (a lobby, a corridor, wards, a treatment
room and a pharmacy), the ambulance bay at its entrance, a car park and a back garden.

Running it again gives the same files. The navigation mesh is baked from the colliders
when a scene loads, so every doorway is left wider than a zombie and lower than the
ceiling.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

ZOMBIES = [{"template": f"Zombie{i}"} for i in range(1, 6)]
WEAPON_SLOTS = {
    "Knife": "Knife", "M1911": "Pistol", "Shotgun": "Shotgun", "MP5": "MP5", "AK47": "AK47",
    "MP4": "M4", "Sniper": "Sniper", "Katana": "Katana", "Bow": "Bow", "Shield": "Shield",
    "FragGrenade": "Grenade",
}


def r(v):
    """Numbers rounded so the files stay short and stable."""
    if isinstance(v, float):
        v = round(v, 3)
        return int(v) if v == int(v) else v
    return v


def vec(v):
    return [r(float(x)) for x in v]


# ---- scenery ---------------------------------------------------------------------------------

def box(name, tag, centre, size, material, yaw=0.0, pitch=0.0, roll=0.0, collider=True, shadows=True):
    """A unit box scaled to `size` at `centre`, drawn in `material` (a path under content/)."""
    comps = []
    if collider:
        comps.append({"type": "BoxCollider", "isTrigger": False})
    comps.append({"type": "MeshFilter", "primitive": "Box"})
    renderer = {"type": "MeshRenderer", "materials": [material]}
    if not shadows:
        renderer["castShadows"] = False
    comps.append(renderer)
    o = {"name": name, "tag": tag, "layer": 0, "position": vec(centre), "scale": vec(size), "components": comps}
    if yaw or pitch or roll:
        o["rotation"] = vec((pitch, yaw, roll))
    return o


def span(name, tag, x0, x1, y0, y1, z0, z1, material, **kw):
    """A box by its extents: x0..x1, y0..y1, z0..z1."""
    return box(name, tag, ((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2),
               (abs(x1 - x0), abs(y1 - y0), abs(z1 - z0)), material, **kw)


def cylinder(name, tag, base, radius, height, material, collider=True):
    """An upright cylinder standing on `base` (the built-in one is 2 high, 1 across)."""
    comps = []
    if collider:  # a box round it, in the object's own units (scaled with it)
        comps.append({"type": "BoxCollider", "isTrigger": False, "size": [1, 2, 1]})
    comps += [{"type": "MeshFilter", "primitive": "Cylinder"}, {"type": "MeshRenderer", "materials": [material]}]
    return {"name": name, "tag": tag, "layer": 0, "position": vec((base[0], base[1] + height / 2, base[2])),
            "scale": vec((radius * 2, height / 2, radius * 2)), "components": comps}


def sphere(name, tag, centre, diameter, material):
    return {"name": name, "tag": tag, "layer": 0, "position": vec(centre), "scale": vec((diameter,) * 3),
            "components": [{"type": "MeshFilter", "primitive": "Sphere"},
                           {"type": "MeshRenderer", "materials": [material]}]}


MODEL_BOXES = {
    # collider size and centre of each prop model, from tools/modelkit/props.py
    "car_sedan": ((1.76, 1.43, 4.66), (0, 0.715, 0)),
    "car_taxi": ((1.76, 1.52, 4.66), (0, 0.76, 0)),
    "car_wreck": ((1.76, 1.25, 4.66), (0, 0.625, 0)),
    "barrel": ((0.6, 0.89, 0.6), (0, 0.445, 0)),
    "barrel_explosive": ((0.6, 0.89, 0.6), (0, 0.445, 0)),
    "crate_wood": ((1, 1, 1.02), (0, 0.5, 0)),
    "crate_military": ((1.26, 0.63, 0.63), (0, 0.315, 0)),
    "table": ((1.4, 0.77, 0.8), (0, 0.385, 0)),
    "chair": ((0.45, 1.0, 0.45), (0, 0.5, 0)),
    "commode": ((0.9, 0.85, 0.45), (0, 0.425, 0)),
    "bedside_table": ((0.45, 0.55, 0.4), (0, 0.275, 0)),
    "bedside_table_two": ((0.45, 0.62, 0.4), (0, 0.31, 0)),
    "cabinet": ((0.8, 0.9, 0.35), (0, 0.45, 0)),
    "closet": ((1.0, 2.0, 0.55), (0, 1.0, 0)),
    "door": None,          # set into a wall, which collides for it
    "door_sliding": None,
}

MODEL_TAGS = {"car_sedan": "Metal", "car_taxi": "Metal", "car_wreck": "Metal", "barrel": "Metal",
              "barrel_explosive": "Metal", "door_sliding": "Glass"}


def model(name, kind, pos, yaw=0.0):
    """A prop model standing at `pos`, turned by `yaw` degrees, with its collider."""
    comps = []
    shape = MODEL_BOXES[kind]
    if shape:
        comps.append({"type": "BoxCollider", "isTrigger": False, "size": vec(shape[0]), "center": vec(shape[1])})
    comps.append({"type": "ModelRenderer", "model": f"models/{kind}.glb"})
    o = {"name": name, "tag": MODEL_TAGS.get(kind, "Wood"), "position": vec(pos), "components": comps}
    if yaw:
        o["rotation"] = vec((0, yaw, 0))
    return o


def template(kind, name, pos, yaw=0.0, roll=0.0, pitch=0.0):
    o = {"template": kind, "name": name, "position": vec(pos)}
    if yaw or roll or pitch:
        o["rotation"] = vec((pitch, yaw, roll))
    return o


def point_light(name, pos, colour, intensity, reach):
    return {"name": name, "position": vec(pos),
            "components": [{"type": "Light", "lightType": 1, "intensity": r(intensity), "range": r(reach),
                            "color": vec(colour) + [1]}]}


def group(name, children):
    return {"name": name, "children": children}


def tree(name, x, z, mat_trunk, mat_leaves, height=4.0, crown=3.2):
    """A tree: a trunk and two crowns of leaves (the crowns are left to the eye: no collider)."""
    return group(name, [
        cylinder("Trunk", "Wood", (x, 0, z), 0.22, height, mat_trunk),
        sphere("Crown", "NoHitMark", (x, height + crown * 0.3, z), crown, mat_leaves),
        sphere("Crown Top", "NoHitMark", (x + 0.3, height + crown * 0.75, z - 0.2), crown * 0.7, mat_leaves),
    ])


def lamp(name, x, z, mat_post, mat_bulb, colour, intensity=2.2, reach=14, height=4.2):
    """A street lamp: a post, an arm, a glowing head and its point light."""
    return group(name, [
        cylinder("Post", "Metal", (x, 0, z), 0.08, height, mat_post),
        box("Head", "Metal", (x, height + 0.1, z), (0.45, 0.2, 0.45), mat_bulb, collider=False, shadows=False),
        point_light("Light", (x, height - 0.3, z), colour, intensity, reach),
    ])


# ---- the level objects every gameplay scene holds --------------------------------------------

def route(name, points):
    return {"name": name, "components": [{"type": "WaypointGroup"}],
            "children": [{"name": f"Point{i + 1}", "position": vec(p)} for i, p in enumerate(points)]}


def spawner(name, pos, route_name, most_at_once):
    return {"name": name, "position": vec(pos),
            "components": [{"type": "NPCSpawner", "NPCPrefab": ZOMBIES, "waypointGroup": route_name,
                            "maxActiveNpcs": most_at_once}]}


def level_objects(player_pos, player_yaw, spawners, counts, delays):
    """The pause menu, lose and win screens, countdown, gold counter, wave keeper, player rig
    and options, wired to each other as in City; `spawners` are the names the keeper drives,
    with `counts` zombies each, one every `delays` seconds."""
    results = {"Final.pause": "PlayerRig/PlayerTouchKit/Pause", "Final.WaveManager": "WaveManager",
               "Final.Dinocounter": "Countdown"}
    countdown = {"DinosaurCount.lose": "Lose"}
    countdown.update({f"DinosaurCount.{field}": f"PlayerRig/Weapons/Pivot/{slot}" for field, slot in WEAPON_SLOTS.items()})
    rig = {"template": "PlayerRig", "name": "PlayerRig", "position": vec(player_pos),
           "override": {"Player:FPSPlayer.pausemenu": "PauseMenu", "Player:FPSPlayer.lose": "Lose",
                        "Player:FPSPlayer.NPCMgrObj": "NPC Manager", "Player:FPSPlayer.GoldText": "GoldText"}}
    if player_yaw:
        rig["rotation"] = vec((0, player_yaw, 0))
    return [
        {"name": "NPC Manager", "components": [{"type": "NPCRegistry"}]},
        {"template": "PauseMenu", "name": "PauseMenu", "active": False},
        {"template": "LevelLose", "name": "Lose", "active": False, "override": dict(results)},
        {"template": "LevelCountdown", "name": "Countdown", "override": countdown},
        {"template": "LevelGold", "name": "GoldText"},
        {"template": "WaveKeeper", "name": "WaveManager",
         "override": {"WaveManager.win": "Win", "WaveManager.NpcSpawners": spawners,
                      "Wave 1:MultiDimensionalInt.NpcCounts": counts,
                      "Wave 1:MultiDimensionalInt.NpcDelay": delays}},
        {"template": "LevelResults", "name": "Win", "active": False, "override": dict(results)},
        rig,
        {"template": "OptionsScreen"},
    ]


def map_view(pos, pitch, yaw):
    return {"name": "Map View", "active": False, "tag": "MainCamera", "position": vec(pos), "rotation": vec((pitch, yaw, 0)),
            "components": [{"type": "Camera", "fieldOfView": 55, "depth": 10, "farClipPlane": 400}]}


def sun(name, pitch, yaw, colour, intensity):
    return {"name": name, "rotation": vec((pitch, yaw, 0)),
            "components": [{"type": "Light", "lightType": 0, "intensity": r(intensity), "shadows": True,
                            "color": vec(colour) + [1]}]}


def settings(ambient, fog_colour, fog_start, fog_end, sky, horizon, ground, clouds):
    return {"render": {"ambientLight": vec(ambient) + [1], "fog": True, "fogMode": 0,
                       "fogStartDistance": fog_start, "fogEndDistance": fog_end, "fogColor": vec(fog_colour) + [1],
                       "skyColor": vec(sky) + [1], "skyHorizonColor": vec(horizon) + [1],
                       "skyGroundColor": vec(ground) + [1], "skyClouds": clouds}}


def walls_round(mat, x0, x1, z0, z1, height, tag="Stone", thickness=1.0):
    """The outer walls that keep the player (and the zombies) on the map."""
    t = thickness / 2
    return group("Walls", [
        span("Wall North", tag, x0 - t, x1 + t, 0, height, z1 - t, z1 + t, mat),
        span("Wall South", tag, x0 - t, x1 + t, 0, height, z0 - t, z0 + t, mat),
        span("Wall East", tag, x1 - t, x1 + t, 0, height, z0, z1, mat),
        span("Wall West", tag, x0 - t, x0 + t, 0, height, z0, z1, mat),
    ])


def material(folder, name, texture, scale, colour=(1, 1, 1, 1), gloss=None, emission=None):
    params = {"_Color": list(colour)}
    if texture:
        params["_MainTex"] = f"textures/surfaces/{texture}.png"
        params["_BumpMap"] = f"textures/surfaces/{texture}_normal.png"
        params["_WorldScale"] = scale
    if gloss is not None:
        params["_Glossiness"] = gloss
    if emission is not None:
        params["_EmissionColor"] = list(emission)
    return f"{folder}/{name}.material", {"shader": "Standard", "parameters": params}


# ---- Town --------------------------------------------------------------------------------------

def town_materials():
    m = dict([
        material("town", "road", "asphalt", 5, (2.4, 2.3, 2.2, 1), gloss=0.3),
        material("town", "pavement", "pavement", 3),
        material("town", "cobbles", "stone", 2.5, (1.15, 1.05, 0.95, 1)),
        material("town", "grass", "ground", 6, (0.95, 1.05, 0.9, 1)),
        material("town", "plaster", "plaster", 5),
        material("town", "plaster_ochre", "plaster", 5, (1.15, 0.95, 0.7, 1)),
        material("town", "plaster_rose", "plaster", 5, (1.15, 0.85, 0.8, 1)),
        material("town", "brick", "brick", 3),
        material("town", "siding", "siding", 3),
        material("town", "siding_blue", "siding", 3, (0.75, 0.85, 1.0, 1)),
        material("town", "roof", "roof_tiles", 3),
        material("town", "roof_slate", "roof_tiles", 3, (0.55, 0.62, 0.75, 1)),
        material("town", "stone", "stone", 4),
        material("town", "wood", "planks", 3),
        material("town", "fence", "planks", 2, (2.3, 2.25, 2.1, 1)),
        material("town", "hedge", "foliage", 3),
        material("town", "leaves", "foliage", 2.5, (1.2, 1.0, 0.75, 1)),
        material("town", "water", "water", 4, (0.9, 1.0, 1.0, 0.85), gloss=0.9),
        material("town", "window", None, 1, (0.10, 0.12, 0.16, 1), gloss=0.9),
        material("town", "window_lit", None, 1, (0.30, 0.22, 0.12, 1), gloss=0.6, emission=(0.9, 0.6, 0.28, 1)),
        material("town", "lamp", None, 1, (1.0, 0.85, 0.6, 1), emission=(1.0, 0.78, 0.45, 1)),
        material("town", "iron", "metal", 2, (0.35, 0.33, 0.32, 1), gloss=0.5),
        material("town", "frame", "planks", 1, (2.4, 2.4, 2.3, 1)),
    ])
    return m


def house(name, front_x, z, width, depth, height, back, wall, roof, lit_windows, along_x=False):
    """A house whose front stands at x = `front_x`, its back `depth` toward +x (`back` 1) or
    -x (-1), `width` along z: its body, a pitched roof with gables, a chimney, windows and
    its front door. `along_x` lays the same house out with x and z exchanged (a house
    fronting a road that runs along x)."""
    x_back = front_x + back * depth
    cx = (front_x + x_back) / 2
    body = span("Body", "Stone" if "brick" in wall or "plaster" in wall else "Wood",
                min(front_x, x_back), max(front_x, x_back), 0, height, z - width / 2, z + width / 2, f"town/{wall}.material")
    # Ridge along z: a gable prism turned 45 degrees, and two roof slabs over it.
    half = depth / 2
    gable = box("Gable", "Stone", (cx, height, z), (half * math.sqrt(2), half * math.sqrt(2), width), f"town/{wall}.material",
                roll=45, collider=False)
    slab_len = (half + 0.5) * math.sqrt(2)
    parts = [body, gable]
    for side in (-1, 1):
        parts.append(box(f"Roof {'East' if side > 0 else 'West'}", "Stone",
                         (cx + side * (half / 2 - 0.05), height + half / 2 + 0.12, z),
                         (slab_len, 0.18, width + 0.6), f"town/{roof}.material", roll=-side * 45, collider=False))
    parts.append(span("Chimney", "Stone", cx + back * depth * 0.2 - 0.4, cx + back * depth * 0.2 + 0.4,
                      height, height + half + 1.2, z + width / 2 - 1.4, z + width / 2 - 0.6, "town/brick.material",
                      collider=False))
    # Windows either side of the door, upstairs over them when the house is tall.
    face = front_x + back * -0.04
    rows = [1.2] + ([height - 1.8] if height > 5 else [])
    n = 0
    for y in rows:
        for dz in (-width / 2 + 1.6, width / 2 - 1.6):
            lit = lit_windows[n % len(lit_windows)]
            n += 1
            parts.append(box(f"Window {n} Frame", "Wood", (face, y + 0.7, z + dz), (0.1, 1.6, 1.3), "town/frame.material",
                             collider=False))
            parts.append(box(f"Window {n}", "Glass", (face + back * -0.03, y + 0.7, z + dz), (0.08, 1.35, 1.05),
                             "town/window_lit.material" if lit else "town/window.material", collider=False, shadows=False))
    door = model("Front Door", "door", (front_x + back * -0.06, 0, z), -90 if back > 0 else 90)
    parts.append(door)
    parts.append(span("Step", "Stone", min(front_x, front_x - back * 0.6), max(front_x, front_x - back * 0.6),
                      0, 0.15, z - 0.8, z + 0.8, "town/stone.material", collider=False))
    if along_x:
        for part in parts:
            exchange_x_and_z(part)
    return group(name, parts)


def exchange_x_and_z(o):
    """Mirrors an object across the x = z plane: positions and sizes swap x and z; a roll
    about z becomes the opposite pitch about x, and a model's turn is mirrored so that it
    still faces out of the mirrored wall."""
    x, y, z = o["position"]
    o["position"] = vec((z, y, x))
    rot = o.get("rotation", [0, 0, 0])
    if "scale" in o:
        sx, sy, sz = o["scale"]
        o["scale"] = vec((sz, sy, sx))
        if rot[2]:
            o["rotation"] = vec((-rot[2], rot[1], 0))
    elif rot[1]:
        o["rotation"] = vec((0, 90 - rot[1], 0))


def fence_run(name, x0, z0, x1, z1, gap=None):
    """A white picket fence from (x0, z0) to (x1, z1): two rails, boards and posts; `gap`
    leaves a gate opening of that width in the middle."""
    length = math.hypot(x1 - x0, z1 - z0)
    yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
    pieces = []
    segments = [(0.0, length)] if not gap else [(0.0, (length - gap) / 2), ((length + gap) / 2, length)]
    for i, (a, b) in enumerate(segments):
        mid = (a + b) / 2
        mx, mz = x0 + (x1 - x0) * mid / length, z0 + (z1 - z0) * mid / length
        pieces.append(box(f"Boards {i + 1}", "Wood", (mx, 0.5, mz), (0.05, 1.0, b - a), "town/fence.material", yaw=yaw))
        for end, t in (("A", a), ("B", b)):
            px, pz = x0 + (x1 - x0) * t / length, z0 + (z1 - z0) * t / length
            pieces.append(box(f"Post {i + 1}{end}", "Wood", (px, 0.6, pz), (0.14, 1.2, 0.14), "town/wood.material",
                              collider=False))
    return group(name, pieces)


def town():
    objects = [sun("Sun", 11, 255, (1.0, 0.62, 0.36), 1.05)]

    # Ground: grass over the whole map, the streets and pavements over it, the square.
    ground = [span("Grass", "Dirt", -70, 70, -1, 0, -70, 70, "town/grass.material")]
    road_top, walk_top = 0.03, 0.12
    roads = [
        ("Main Street North", -4, 4, 14, 33), ("Main Street Top", -4, 4, 40, 70),
        ("Main Street South", -4, 4, -33, -14), ("Main Street Bottom", -4, 4, -70, -40),
        ("Chapel Road", -70, 70, 33, 40), ("Mill Road", -70, 70, -40, -33),
    ]
    for n, x0, x1, z0, z1 in roads:
        ground.append(span(n, "Stone", x0, x1, road_top - 0.2, road_top, z0, z1, "town/road.material"))
    walks = []
    for side, (a, b) in (("West", (-6, -4)), ("East", (4, 6))):
        for n, z0, z1 in (("North", 40, 70), ("Middle North", 14, 33), ("Middle South", -33, -14), ("South", -70, -40)):
            walks.append(span(f"Pavement {side} {n}", "Stone", a, b, walk_top - 0.2, walk_top, z0, z1, "town/pavement.material"))
    for z0, z1, n in ((40, 42, "Chapel North"), (31, 33, "Chapel South"), (-33, -31, "Mill North"), (-42, -40, "Mill South")):
        for x0, x1, s in ((-70, -6, "West"), (6, 70, "East")):
            walks.append(span(f"Pavement {n} {s}", "Stone", x0, x1, walk_top - 0.2, walk_top, z0, z1, "town/pavement.material"))
    square = [span("Cobbles", "Stone", -16, 16, road_top - 0.2, road_top + 0.02, -14, 14, "town/cobbles.material")]
    # The fountain in the middle of the square: a basin, its water and a column.
    square += [
        span("Basin North", "Stone", -3, 3, 0, 0.6, 2.6, 3, "town/stone.material"),
        span("Basin South", "Stone", -3, 3, 0, 0.6, -3, -2.6, "town/stone.material"),
        span("Basin East", "Stone", 2.6, 3, 0, 0.6, -2.6, 2.6, "town/stone.material"),
        span("Basin West", "Stone", -3, -2.6, 0, 0.6, -2.6, 2.6, "town/stone.material"),
        span("Fountain Water", "Water", -2.6, 2.6, 0.05, 0.45, -2.6, 2.6, "town/water.material", collider=False),
        cylinder("Column", "Stone", (0, 0, 0), 0.35, 2.4, "town/stone.material"),
        sphere("Column Top", "Stone", (0, 2.6, 0), 0.9, "town/stone.material"),
    ]
    objects += [group("Streets", ground + walks), group("Square", square)]

    # The square's two landmarks: the church east of it, the town hall west.
    landmarks = group("Landmarks", [
        group("Church", [
            span("Nave", "Stone", 19, 35, 0, 9, -7, 7, "town/stone.material"),
            box("Nave Roof", "Stone", (27, 9, 0), (16.4, 7 * math.sqrt(2), 7 * math.sqrt(2)), "town/roof_slate.material",
                pitch=45, collider=False),
            span("Tower", "Stone", 17, 21, 0, 19, -2, 2, "town/stone.material"),
            box("Tower Roof", "Stone", (19, 19, 0), (2.83, 2.83, 4.2), "town/roof_slate.material", roll=45, collider=False),
            box("Tower Roof Cross", "Stone", (19, 19, 0), (4.2, 2.83, 2.83), "town/roof_slate.material", pitch=45,
                collider=False),
            span("Church Door", "Wood", 16.9, 17, 0, 3, -0.8, 0.8, "town/wood.material", collider=False),
            span("Rose Window", "Glass", 16.9, 17, 11, 13, -0.9, 0.9, "town/window_lit.material", collider=False),
        ]),
        group("Town Hall", [
            span("Hall", "Stone", -34, -19, 0, 8, -9, 9, "town/brick.material"),
            span("Hall Cornice", "Stone", -34.3, -18.7, 8, 8.6, -9.3, 9.3, "town/stone.material", collider=False),
            span("Hall Steps", "Stone", -19, -18, 0, 0.2, -3, 3, "town/stone.material"),
            span("Hall Doors", "Wood", -18.95, -18.9, 0.2, 3.2, -1.2, 1.2, "town/wood.material", collider=False),
        ] + [span(f"Hall Window {i}", "Glass", -18.95, -18.9, 4.6, 6.6, z - 0.6, z + 0.6,
                  "town/window_lit.material" if i % 2 else "town/window.material", collider=False)
             for i, z in enumerate((-7, -4.5, 4.5, 7))]),
    ])
    objects.append(landmarks)

    # Houses along Main Street (fronts 6 m back, gardens before them) and along the two
    # roads, each its own colours.
    walls = ["plaster", "siding", "brick", "plaster_ochre", "siding_blue", "plaster_rose"]
    roofs = ["roof", "roof", "roof_slate"]
    houses, fences, n = [], [], 0
    for side in (-1, 1):
        for z0, z1 in ((18, 31), (44, 68), (-31, -18), (-68, -44)):
            z = z0 + 5
            while z + 4 <= z1 + 0.01:
                n += 1
                height = 5.6 if n % 3 else 4.2
                houses.append(house(f"House {n}", side * 12, z, 8, 8, height, side, walls[n % len(walls)],
                                    roofs[n % len(roofs)], [n % 2 == 0, n % 3 == 0, True]))
                fences.append(fence_run(f"Fence {n}", side * 6.6, z - 5, side * 6.6, z + 5, gap=1.6))
                z += 11
    for side in (-1, 1):      # houses along the roads, set back from Chapel Road and Mill Road
        for road_z in (36.5, -36.5):
            for front in (-1, 1):
                zf = road_z + front * 9.5
                for x in (30, 50):
                    n += 1
                    houses.append(house(f"House {n}", zf, side * x, 8, 7, 5.6 if n % 2 else 4.2, front,
                                        walls[n % len(walls)], roofs[n % len(roofs)], [n % 2 == 1, True, False],
                                        along_x=True))
                    fences.append(fence_run(f"Fence {n}", side * x - 5, road_z + front * 5.8, side * x + 5,
                                            road_z + front * 5.8, gap=1.6))
    objects += [group("Houses", houses), group("Fences", fences)]

    # Gardens: hedges behind the houses, trees, a bench row on the square.
    greens = []
    for i, (x, z) in enumerate([(-9, 22), (9, 27), (-9, 52), (9, 60), (-9, -25), (9, -52), (-9, -62),
                                (30, 55), (-45, 55), (48, -55), (-28, -55), (12, -10), (-12, 10),
                                (-12, -10), (12, 10), (60, 12), (-60, -12), (45, 15), (-45, -18)]):
        greens.append(tree(f"Tree {i + 1}", x, z, "town/wood.material", "town/leaves.material" if i % 2 else "town/hedge.material",
                           height=3.6 + (i % 3) * 0.6, crown=3.0 + (i % 2) * 0.8))
    for i, (x0, x1, z0, z1) in enumerate([(-21, -20, 16, 31), (20, 21, 16, 31), (-21, -20, -31, -16), (20, 21, -31, -16),
                                           (-21, -20, 44, 68), (20, 21, 44, 68), (-21, -20, -68, -44), (20, 21, -68, -44)]):
        greens.append(span(f"Hedge {i + 1}", "NoHitMark", x0, x1, 0, 1.6, z0, z1, "town/hedge.material"))
    objects.append(group("Gardens", greens))

    # Life on the streets before it ended: cars, the café tables, barrels and crates.
    props = [
        model("Car 1", "car_sedan", (-2.2, road_top, 24), 4), model("Car 2", "car_taxi", (2.3, road_top, 52), 178),
        model("Car 3", "car_wreck", (-1.5, road_top, -26), 35), model("Car 4", "car_sedan", (30, road_top, 35), 92),
        model("Car 5", "car_wreck", (-42, road_top, -36), 260), model("Car 6", "car_taxi", (12, road_top, -38.5), 270),
        model("Car 7", "car_sedan", (-12, road_top, -12.5), 90),
        model("Cafe Table 1", "table", (-11, road_top, 4), 0), model("Cafe Chair 1", "chair", (-11, road_top, 5.2), 180),
        model("Cafe Chair 2", "chair", (-11, road_top, 2.8), 0), model("Cafe Table 2", "table", (-11, road_top, -2.5), 20),
        model("Cafe Chair 3", "chair", (-10.2, road_top, -1.4), 160), model("Cafe Table 3", "table", (11, road_top, 5), 90),
        model("Market Crate 1", "crate_wood", (9, road_top, -6), 10), model("Market Crate 2", "crate_wood", (10.1, road_top, -6.4), 35),
        model("Barrel 1", "barrel", (-4.8, road_top, 36)),
        model("Barrel 2", "barrel", (5.4, walk_top, -20)), model("Barrel 3", "barrel", (-5.2, walk_top, 58), 40),
        model("Ammo Crate", "crate_military", (14, road_top, 8), 75),
        template("ExplosiveBarrel", "Fuel Barrel 1", (3, 0.525, 12)), template("ExplosiveBarrel", "Fuel Barrel 2", (3.6, 0.525, 12.8)),
        template("ExplosiveBarrel", "Fuel Barrel 3", (-5, 0.505, -36)), template("ExplosiveBarrel", "Fuel Barrel 4", (44, 0.505, 36)),
        template("BreakableCrate", "Crate A", (-8.5, 0.55, 8)), template("BreakableCrate", "Crate B", (8.5, 0.55, -8.5), 20),
        template("BreakableCrate", "Crate C", (-3.2, 0.53, 44), 15), template("BreakableCrate", "Crate D", (20, 0.53, -36.5)),
    ]
    objects.append(group("Props", props))
    lamps = [lamp(f"Lamp {i + 1}", x, z, "town/iron.material", "town/lamp.material", (1.0, 0.72, 0.42))
             for i, (x, z) in enumerate([(-5.2, 20), (5.2, 30), (-5.2, 50), (5.2, 62), (5.2, -22), (-5.2, -50),
                                         (-14, 12), (14, -12), (25, 41.5), (-25, 31.5), (25, -31.5), (-25, -41.5)])]
    objects.append(group("Street Lamps", lamps))
    objects.append(walls_round("town/stone.material", -70, 70, -70, 70, 4.5))

    objects.append(group("Pickups", [
        template("PickupShotgun", "Shotgun", (-10.85, 0.86, -2.6), roll=90),
        template("AmmoPistol", "Pistol Ammo", (-11.3, 0.83, -2.2)),
        template("PickupMP5", "MP5", (10.0, 1.09, -6.4), roll=90),
        template("AmmoMP5", "MP5 Ammo", (11, 0.83, 5.2)),
        template("AmmoShotgun", "Shotgun Ammo", (10.6, 0.83, 4.6)),
        template("PickupAK47", "AK47", (14, 0.72, 8), roll=90),
        template("AmmoAK47", "AK47 Ammo", (5.2, 0.15, 47)),
        template("PickupGrenade", "Grenades", (-18.5, 0.26, 2.5)),
        template("AmmoGrenade", "Grenade Ammo", (-18.5, 0.26, -2.5)),
    ]))

    # Zombies come down the four roads into the town and make for the square.
    objects += [
        route("Route North", [(0, 0, 60), (0, 0, 38), (-14, 0, 36.5), (0, 0, 20), (0, 0, 8)]),
        route("Route South", [(0, 0, -60), (0, 0, -36.5), (14, 0, -36.5), (0, 0, -20), (0, 0, -8)]),
        route("Route East", [(62, 0, 36.5), (30, 0, 36.5), (2, 0, 36.5), (2, 0, 16), (8, 0, 0)]),
        route("Route West", [(-62, 0, -36.5), (-30, 0, -36.5), (-2, 0, -36.5), (-2, 0, -16), (-8, 0, 0)]),
        spawner("Spawner North", (0, 0, 66), "Route North", 5),
        spawner("Spawner South", (0, 0, -66), "Route South", 5),
        spawner("Spawner East", (66, 0, 36.5), "Route East", 5),
        spawner("Spawner West", (-66, 0, -36.5), "Route West", 5),
        template("Zombie2", "Zombie Garden", (-9, 0, 56), yaw=90),
        template("Zombie4", "Zombie Church", (16, 0, 10), yaw=250),
        map_view((-9, 13, -30), 16, 24),
    ]
    # Levels 11 to 20 ask for 55 to 100 kills: four spawners of 30 offer 120 within the time.
    objects += level_objects((0, road_top + 0.02, -9), 0, ["Spawner North", "Spawner South", "Spawner East", "Spawner West"],
                             [30, 30, 30, 30], [4, 4, 4, 4])
    doc = {"settings": settings((0.36, 0.28, 0.26), (0.56, 0.40, 0.32), 25, 150, (0.22, 0.20, 0.34),
                                (0.86, 0.50, 0.30), (0.22, 0.17, 0.14), 0.55), "objects": objects}
    return doc, town_materials()


# ---- Hospital ----------------------------------------------------------------------------------

def hospital_materials():
    return dict([
        material("hospital", "asphalt", "asphalt", 5, (2.1, 2.1, 2.2, 1), gloss=0.35),
        material("hospital", "paving", "pavement", 3, (0.95, 0.98, 1.0, 1)),
        material("hospital", "grass", "ground", 6, (0.8, 0.95, 0.9, 1)),
        material("hospital", "floor", "floor_tiles", 4, gloss=0.55),
        material("hospital", "ceiling", "ceiling_panels", 2.4),
        material("hospital", "wall", "plaster", 4, (1.2, 1.3, 1.3, 1)),
        material("hospital", "wall_green", "plaster", 4, (0.85, 1.15, 1.05, 1)),
        material("hospital", "facade", "plaster", 6, (1.25, 1.25, 1.3, 1)),
        material("hospital", "brick", "brick", 3, (0.9, 0.9, 0.95, 1)),
        material("hospital", "concrete", "stone", 5, (1.3, 1.3, 1.35, 1)),
        material("hospital", "fence", "metal", 3, (0.9, 0.95, 1.0, 1), gloss=0.5),
        material("hospital", "steel", "metal", 2, (1.1, 1.15, 1.2, 1), gloss=0.7),
        material("hospital", "panel", "painted_panel", 2),
        material("hospital", "panel_red", "painted_panel", 2, (1.1, 0.2, 0.18, 1)),
        material("hospital", "linen", "painted_panel", 1, (0.95, 1.0, 1.05, 1)),
        material("hospital", "blanket", "painted_panel", 1, (0.5, 0.65, 0.85, 1)),
        material("hospital", "hedge", "foliage", 3, (0.8, 0.95, 1.0, 1)),
        material("hospital", "wood", "planks", 3),
        material("hospital", "line", None, 1, (0.85, 0.85, 0.8, 1)),
        material("hospital", "line_yellow", None, 1, (0.85, 0.7, 0.2, 1)),
        material("hospital", "window", None, 1, (0.08, 0.10, 0.14, 1), gloss=0.9),
        material("hospital", "window_lit", None, 1, (0.25, 0.3, 0.3, 1), gloss=0.6, emission=(0.55, 0.75, 0.7, 1)),
        material("hospital", "tube", None, 1, (0.9, 0.95, 1.0, 1), emission=(0.9, 0.97, 1.0, 1)),
        material("hospital", "beacon", None, 1, (0.2, 0.3, 1.0, 1), emission=(0.2, 0.35, 1.0, 1)),
        material("hospital", "sign", None, 1, (0.8, 0.1, 0.1, 1), emission=(0.9, 0.12, 0.1, 1)),
    ])


# The building: x -30..30, z 0..28. A corridor runs through it at z 12..16 with doors out at
# both ends; the lobby (x -8..8) opens on the ambulance bay to the south; wards to the north.
BX0, BX1, BZ0, BZ1 = -30.0, 30.0, 0.0, 28.0
CZ0, CZ1 = 12.0, 16.0
HEIGHT = 3.6
T = 0.3  # wall thickness


def wall_with_gaps(name, axis, fixed, a0, a1, gaps, material, lintel=2.5, tag="Stone"):
    """A wall along `axis` ("x" or "z") at `fixed`, from a0 to a1, with door openings
    `gaps` (list of (from, to)) of height `lintel`, the wall closed above them."""
    pieces = []
    cuts = sorted(gaps)
    start = a0
    for i, (g0, g1) in enumerate(cuts + [(a1, a1)]):
        if g0 > start:
            pieces.append((start, g0, 0, HEIGHT))
        if g1 > g0:
            pieces.append((g0, g1, lintel, HEIGHT))
        start = g1
    out = []
    for i, (s0, s1, y0, y1) in enumerate(pieces):
        if axis == "x":
            out.append(span(f"{name} {i + 1}", tag, s0, s1, y0, y1, fixed - T / 2, fixed + T / 2, material))
        else:
            out.append(span(f"{name} {i + 1}", tag, fixed - T / 2, fixed + T / 2, y0, y1, s0, s1, material))
    return out


def bed(name, x, z, yaw):
    """A hospital bed: steel frame, mattress, pillow and blanket; its head toward -z turned by yaw."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

    def at(dx, dz):
        return (x + dx * c + dz * s, z - dx * s + dz * c)

    parts = []
    fx, fz = at(0, 0)
    parts.append(box("Frame", "Metal", (fx, 0.35, fz), (0.95, 0.12, 2.1), "hospital/steel.material", yaw=yaw))
    for i, (dx, dz) in enumerate(((-0.42, -0.95), (0.42, -0.95), (-0.42, 0.95), (0.42, 0.95))):
        lx, lz = at(dx, dz)
        parts.append(box(f"Leg {i + 1}", "Metal", (lx, 0.17, lz), (0.05, 0.34, 0.05), "hospital/steel.material", collider=False))
    hx, hz = at(0, -1.03)
    parts.append(box("Headboard", "Metal", (hx, 0.7, hz), (0.95, 0.7, 0.05), "hospital/steel.material", yaw=yaw, collider=False))
    mx, mz = at(0, 0)
    parts.append(box("Mattress", "NoHitMark", (mx, 0.5, mz), (0.88, 0.18, 2.0), "hospital/linen.material", yaw=yaw, collider=False))
    px, pz = at(0, -0.8)
    parts.append(box("Pillow", "NoHitMark", (px, 0.64, pz), (0.6, 0.1, 0.35), "hospital/linen.material", yaw=yaw, collider=False))
    bx, bz = at(0, 0.3)
    parts.append(box("Blanket", "NoHitMark", (bx, 0.61, bz), (0.92, 0.05, 1.3), "hospital/blanket.material", yaw=yaw + 3,
                     collider=False))
    return group(name, parts)


def ambulance(name, x, z, yaw):
    """An ambulance: a box body, a cab, a red band, wheels and the blue beacons."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

    def at(dx, dz):
        return (x + dx * c + dz * s, z - dx * s + dz * c)

    parts = []
    cx, cz = at(0, -0.6)
    parts.append(box("Body", "Metal", (cx, 1.55, cz), (2.2, 2.3, 4.4), "hospital/panel.material", yaw=yaw))
    kx, kz = at(0, 2.4)
    parts.append(box("Cab", "Metal", (kx, 1.15, kz), (2.1, 1.5, 1.6), "hospital/panel.material", yaw=yaw))
    wx, wz = at(0, 3.12)
    parts.append(box("Windscreen", "Glass", (wx, 1.55, wz), (1.9, 0.6, 0.1), "hospital/window.material", yaw=yaw,
                     collider=False))
    for side in (-1, 1):
        bx, bz = at(side * 1.11, -0.6)
        parts.append(box(f"Band {side:+d}", "Metal", (bx, 1.35, bz), (0.02, 0.3, 4.4), "hospital/panel_red.material",
                         yaw=yaw, collider=False))
        for i, dz in enumerate((-2.0, 2.2)):
            tx, tz = at(side * 0.95, dz)
            parts.append({"name": f"Wheel {side:+d} {i + 1}", "tag": "Metal", "layer": 0, "position": vec((tx, 0.4, tz)),
                          "rotation": vec((0, yaw, 90)), "scale": vec((0.8, 0.15, 0.8)),
                          "components": [{"type": "MeshFilter", "primitive": "Cylinder"},
                                         {"type": "MeshRenderer", "materials": ["hospital/asphalt.material"]}]})
        lx, lz = at(side * 0.7, 1.55)
        parts.append(box(f"Beacon {side:+d}", "Glass", (lx, 2.8, lz), (0.35, 0.18, 0.25), "hospital/beacon.material",
                         yaw=yaw, collider=False, shadows=False))
    return group(name, parts)


def hospital():
    objects = [sun("Moon", 38, 140, (0.62, 0.70, 0.92), 0.42)]

    # Grounds: lawns, the car park east, the drive to the ambulance bay, paths.
    grounds = [
        span("Lawns", "Dirt", -75, 75, -1, 0, -60, 60, "hospital/grass.material"),
        span("Car Park", "Stone", 36, 74, -0.2, 0.03, -52, 40, "hospital/asphalt.material"),
        span("Drive", "Stone", -12, 36, -0.2, 0.03, -16, -4, "hospital/asphalt.material"),
        span("Gate Road", "Stone", -5, 5, -0.2, 0.03, -60, -16, "hospital/asphalt.material"),
        span("Forecourt", "Stone", -30, 30, -0.2, 0.06, -4, 0, "hospital/paving.material"),
        span("West Path", "Stone", -34, -30, -0.2, 0.06, -4, 32, "hospital/paving.material"),
        span("East Path", "Stone", 30, 36, -0.2, 0.06, -4, 32, "hospital/paving.material"),
        span("Back Path", "Stone", -34, 36, -0.2, 0.06, 28, 32, "hospital/paving.material"),
    ]
    for i in range(10):               # parking bays, both sides of the car park's lane
        for row, x0 in (("East", 64), ("West", 44)):
            z = -46 + i * 8
            grounds.append(span(f"Bay Line {row} {i + 1}", "Stone", x0 - 4, x0 + 4, 0.03, 0.04, z - 0.06, z + 0.06,
                                "hospital/line.material", collider=False, shadows=False))
    for i in range(6):
        z = -14.5 + i * 1.8
        grounds.append(span(f"Hatching {i + 1}", "Stone", -6 + i * 0.2, 6, 0.03, 0.04, z - 0.15, z + 0.15,
                            "hospital/line_yellow.material", collider=False, shadows=False))
    objects.append(group("Grounds", grounds))

    # The building's shell: floor, ceiling, flat roof, outer walls with the openings.
    shell = [
        span("Floor", "Stone", BX0, BX1, -0.2, 0.06, BZ0, BZ1, "hospital/floor.material"),
        span("Ceiling", "Stone", BX0, BX1, HEIGHT, HEIGHT + 0.2, BZ0, BZ1, "hospital/ceiling.material"),
        span("Roof", "Stone", BX0 - 0.4, BX1 + 0.4, HEIGHT + 0.2, HEIGHT + 1.2, BZ0 - 0.4, BZ1 + 0.4, "hospital/concrete.material"),
    ]
    shell += wall_with_gaps("Front Wall", "x", BZ0, BX0, BX1, [(-2.2, 2.2)], "hospital/facade.material", lintel=3.0)
    shell += wall_with_gaps("Back Wall", "x", BZ1, BX0, BX1, [(-6.4, -4.6)], "hospital/facade.material")
    shell += wall_with_gaps("West Wall", "z", BX0, BZ0, BZ1, [(CZ0 + 0.6, CZ1 - 0.6)], "hospital/facade.material")
    shell += wall_with_gaps("East Wall", "z", BX1, BZ0, BZ1, [(CZ0 + 0.6, CZ1 - 0.6)], "hospital/facade.material")
    # Windows on the outside: the wards lit, the offices dark.
    for i, x in enumerate((-26, -19, -11, -4, 4, 11, 19, 26)):
        lit = i % 3 != 1
        shell.append(span(f"Back Window {i + 1}", "Glass", x - 1.1, x + 1.1, 1.0, 2.6, BZ1 + T / 2, BZ1 + T / 2 + 0.05,
                          "hospital/window_lit.material" if lit else "hospital/window.material", collider=False))
    for i, x in enumerate((-26, -19, -12, 12, 19, 26)):
        shell.append(span(f"Front Window {i + 1}", "Glass", x - 1.1, x + 1.1, 1.0, 2.6, BZ0 - T / 2 - 0.05, BZ0 - T / 2,
                          "hospital/window_lit.material" if i % 2 else "hospital/window.material", collider=False))
    # The wards' upper floor (not open to the player): a storey over the middle of the
    # building, its windows lit.
    shell.append(span("Upper Floor", "Stone", -20, 20, HEIGHT + 1.2, HEIGHT + 5.0, 4, 24, "hospital/facade.material"))
    shell.append(span("Upper Roof", "Stone", -20.4, 20.4, HEIGHT + 5.0, HEIGHT + 5.5, 3.6, 24.4, "hospital/concrete.material",
                      collider=False))
    for i, x in enumerate((-17, -12, -7, -2, 3, 8, 13, 17)):
        for face, z in (("Front", 3.95), ("Back", 24.05)):
            shell.append(span(f"Upper {face} Window {i + 1}", "Glass", x - 1.0, x + 1.0, HEIGHT + 2.2, HEIGHT + 3.9,
                              z - 0.05, z + 0.05, "hospital/window_lit.material" if (i + len(face)) % 3 else "hospital/window.material",
                              collider=False))
    shell.append(span("Sign", "NoHitMark", -3, 3, HEIGHT + 0.3, HEIGHT + 1.0, BZ0 - 0.5, BZ0 - 0.4, "hospital/sign.material",
                      collider=False))
    objects.append(group("Building", shell))

    # Inside: the corridor's two walls with doorways, the rooms' walls.
    inner = []
    ward_doors = [(-23.4, -21.6), (-8.4, -6.6), (6.6, 8.4), (21.6, 23.4)]
    inner += wall_with_gaps("Corridor North Wall", "x", CZ1, BX0 + T / 2, BX1 - T / 2, ward_doors, "hospital/wall_green.material")
    inner += wall_with_gaps("Corridor South Wall", "x", CZ0, BX0 + T / 2, BX1 - T / 2,
                            [(-20.9, -19.1), (-6.5, 6.5), (19.1, 20.9)], "hospital/wall_green.material")
    for i, x in enumerate((-15.0, 0.0, 15.0)):
        inner += wall_with_gaps(f"Ward Wall {i + 1}", "z", x, CZ1 + T / 2, BZ1 - T / 2, [], "hospital/wall.material")
    for i, x in enumerate((-8.0, 8.0)):
        inner += wall_with_gaps(f"Lobby Wall {i + 1}", "z", x, BZ0 + T / 2, CZ0 - T / 2, [], "hospital/wall.material")
    # Ceiling lights: a tube fitting and its light every 7.5 m down the corridor, two in the
    # lobby, one in each room.
    lights = []
    for i, x in enumerate((-26.25, -18.75, -11.25, -3.75, 3.75, 11.25, 18.75, 26.25)):
        lights.append(span(f"Corridor Tube {i + 1}", "NoHitMark", x - 0.6, x + 0.6, HEIGHT - 0.06, HEIGHT, 13.8, 14.2,
                           "hospital/tube.material", collider=False, shadows=False))
        if i % 2 == 0 or i in (3, 4):
            lights.append(point_light(f"Corridor Light {i + 1}", (x, HEIGHT - 0.4, 14), (0.80, 0.92, 1.0), 1.7, 11))
    for i, (x, z) in enumerate(((-22.5, 22), (-7.5, 22), (7.5, 22), (22.5, 22), (-19, 6), (0, 6), (19, 6))):
        lights.append(span(f"Room Tube {i + 1}", "NoHitMark", x - 0.6, x + 0.6, HEIGHT - 0.06, HEIGHT, z - 0.2, z + 0.2,
                           "hospital/tube.material", collider=False, shadows=False))
        warm = (0.9, 1.0, 0.92) if i % 2 else (0.78, 0.88, 1.0)
        lights.append(point_light(f"Room Light {i + 1}", (x, HEIGHT - 0.4, z), warm, 1.6, 12))
    objects += [group("Interior", inner), group("Interior Lights", lights)]

    # Furniture: four beds a ward, the treatment room, the reception, the pharmacy.
    rooms = []
    for w, x0 in enumerate((-30.0, -15.0, 0.0, 15.0)):
        for b, dx in enumerate((2.5, 6.0, 9.5, 13.0)):
            if (w, b) in ((1, 2), (3, 3)):  # room for the garden door; the last ward is short of space
                continue
            rooms.append(bed(f"Ward {w + 1} Bed {b + 1}", x0 + dx, BZ1 - 1.6, 180 if b % 2 else 177))
            rooms.append(model(f"Ward {w + 1} Bedside {b + 1}", "bedside_table" if b % 2 else "bedside_table_two",
                               (x0 + dx + 0.85, 0.06, BZ1 - 0.55), 180))
        rooms.append(model(f"Ward {w + 1} Closet", "closet", (x0 + 1.0, 0.06, CZ1 + 2.2), 90))
        rooms.append(model(f"Ward {w + 1} Chair", "chair", (x0 + 4.2 + w, 0.06, 21.5), 30 * w))
    rooms += [
        bed("Treatment Bed 1", -25, 5, 90), bed("Treatment Bed 2", -25, 9, 90),
        model("Treatment Cabinet", "cabinet", (-14, 0.06, 0.55), 0), model("Treatment Commode", "commode", (-11, 0.06, 0.6), 0),
        model("Treatment Table", "table", (-16, 0.06, 8), 90), model("Treatment Chair", "chair", (-15, 0.06, 8.5), 250),
        span("Reception Desk", "Wood", -4.5, 1.5, 0.06, 1.1, 8.5, 9.3, "hospital/wood.material"),
        span("Reception Top", "Wood", -4.7, 1.7, 1.1, 1.16, 8.3, 9.5, "hospital/panel.material"),
        model("Reception Chair", "chair", (-1.5, 0.06, 10.2), 170),
        model("Waiting Chair 1", "chair", (5.5, 0.06, 2.5), 270), model("Waiting Chair 2", "chair", (5.5, 0.06, 3.3), 270),
        model("Waiting Chair 3", "chair", (5.5, 0.06, 4.1), 270), model("Waiting Chair 4", "chair", (-5.5, 0.06, 3.0), 90),
        model("Pharmacy Closet 1", "closet", (12, 0.06, 0.6), 0), model("Pharmacy Closet 2", "closet", (13.2, 0.06, 0.6), 0),
        model("Pharmacy Cabinet", "cabinet", (16, 0.06, 0.45), 0), model("Pharmacy Commode", "commode", (28.8, 0.06, 6), 270),
        model("Pharmacy Table", "table", (22, 0.06, 6), 0), model("Pharmacy Chair", "chair", (22, 0.06, 7), 190),
        model("Supply Crate", "crate_military", (26, 0.06, 10.6), 5),
        model("Store Door 1", "door", (-12, 0.06, CZ0 + T / 2 + 0.02), 0), model("Store Door 2", "door", (13, 0.06, CZ0 + T / 2 + 0.02), 0),
        model("Linen Door", "door", (-27, 0.06, CZ1 - T / 2 - 0.02), 180),
        model("Theatre Door", "door_sliding", (27, 0.06, CZ1 - T / 2 - 0.02), 180),
        template("BreakableCrate", "Crate A", (-28.6, 0.56, 1.5)), template("BreakableCrate", "Crate B", (27.5, 0.56, 2), 15),
        template("ExplosiveBarrel", "Oxygen Barrel 1", (-27.5, 0.535, 12.6)),
        template("ExplosiveBarrel", "Oxygen Barrel 2", (-27.5, 0.535, 15.4)),
    ]
    objects.append(group("Rooms", rooms))

    # Outside: the ambulance bay's canopy and ambulances, the car park's cars, benches,
    # trees, lamps and the perimeter fence.
    outside = [
        span("Canopy", "Stone", -7, 7, 4.0, 4.4, -9, 0, "hospital/concrete.material"),
        cylinder("Canopy Pillar 1", "Stone", (-6.5, 0, -8.5), 0.25, 4.0, "hospital/concrete.material"),
        cylinder("Canopy Pillar 2", "Stone", (6.5, 0, -8.5), 0.25, 4.0, "hospital/concrete.material"),
        ambulance("Ambulance 1", 3.2, -7.5, 180), ambulance("Ambulance 2", 22, -10, 95),
        point_light("Canopy Light", (0, 3.7, -4.5), (0.85, 0.95, 1.0), 1.6, 12),
        model("Car 1", "car_sedan", (44, 0.03, -42), 90), model("Car 2", "car_taxi", (64, 0.03, -34), 270),
        model("Car 3", "car_wreck", (44, 0.03, -18), 80), model("Car 4", "car_sedan", (64, 0.03, -2), 268),
        model("Car 5", "car_sedan", (44, 0.03, 14), 93), model("Car 6", "car_wreck", (55, 0.03, 26), 20),
        model("Car 7", "car_taxi", (64, 0.03, 22), 272),
        model("Barrel 1", "barrel", (38, 0.03, 36)), model("Barrel 2", "barrel", (38.7, 0.03, 36.4), 30),
        template("ExplosiveBarrel", "Fuel Barrel 1", (38.2, 0.5, 35)), template("ExplosiveBarrel", "Fuel Barrel 2", (-10, 0.5, -5)),
        model("Bench Table 1", "table", (-12, 0, 42), 0), model("Bench Table 2", "table", (12, 0, 44), 90),
        model("Garden Chair", "chair", (-12, 0, 43.1), 180),
        model("Wood Crate 1", "crate_wood", (33, 0.06, -2.8), 10), model("Wood Crate 2", "crate_wood", (34.1, 0.06, -2.5), 40),
        template("BreakableCrate", "Crate C", (40, 0.53, -50)),
    ]
    for i, (x, z) in enumerate([(-20, 40), (-40, 48), (0, 52), (20, 38), (40, 50), (-50, 20), (-55, -20),
                                (-40, -40), (-20, -30), (20, -30), (30, -48), (-60, 50)]):
        outside.append(tree(f"Tree {i + 1}", x, z, "hospital/wood.material", "hospital/hedge.material",
                            height=3.8 + (i % 3) * 0.7, crown=3.2 + (i % 2)))
    for i, (x0, x1, z0, z1) in enumerate([(-30, -8, -3.2, -2.4), (8, 30, -3.2, -2.4), (-34, -33, 34, 56), (35, 36, 44, 58)]):
        outside.append(span(f"Hedge {i + 1}", "NoHitMark", x0, x1, 0, 1.2, z0, z1, "hospital/hedge.material"))
    for i, (x, z) in enumerate([(40, -30), (68, -10), (40, 10), (68, 30), (-10, -20), (10, -40), (-25, 35), (25, 35)]):
        outside.append(lamp(f"Lamp {i + 1}", x, z, "hospital/steel.material", "hospital/tube.material", (0.8, 0.9, 1.0),
                            intensity=1.8, reach=15, height=5))
    objects.append(group("Outside", outside))
    objects.append(walls_round("hospital/fence.material", -75, 75, -60, 60, 3.5, tag="Metal", thickness=0.4))

    objects.append(group("Pickups", [
        template("PickupShotgun", "Shotgun", (0.2, 1.22, 8.9), roll=90),
        template("AmmoPistol", "Pistol Ammo", (-3.5, 1.19, 8.9)),
        template("PickupM4", "M4", (-16, 0.89, 8), roll=90),
        template("AmmoM4", "M4 Ammo", (-16.3, 0.86, 7.7)),
        template("AmmoShotgun", "Shotgun Ammo", (22.3, 0.86, 6)),
        template("PickupSniper", "Sniper", (-12, 0.83, 42), yaw=90, roll=90),
        template("AmmoSniper", "Sniper Ammo", (12, 0.8, 44)),
        template("PickupKatana", "Katana", (26, 0.75, 10.6), roll=90),
        template("AmmoMP5", "MP5 Ammo", (33, 1.09, -2.8)),
    ]))

    # Zombies come from the gate, the car park, the back garden and the west lawn; two
    # routes run through the building itself.
    objects += [
        route("Route Gate", [(0, 0, -50), (0, 0, -12), (0, 0, -3), (0, 0, 6), (0, 0, 14)]),
        route("Route Car Park", [(54, 0, 35), (54, 0, -10), (33, 0, -8), (33, 0, 14), (20, 0, 14), (7.5, 0, 22)]),
        route("Route Garden", [(-55, 0, 50), (-5.5, 0, 40), (-5.5, 0, 30), (-5.5, 0, 22), (-5.5, 0, 14), (-20, 0, 14)]),
        route("Route West", [(-60, 0, -30), (-32, 0, -10), (-32, 0, 14), (-20, 0, 14), (-20, 0, 6)]),
        spawner("Spawner Gate", (0, 0, -56), "Route Gate", 5),
        spawner("Spawner Car Park", (60, 0, 36), "Route Car Park", 5),
        spawner("Spawner Garden", (-62, 0, 54), "Route Garden", 5),
        spawner("Spawner West", (-68, 0, -40), "Route West", 5),
        template("Zombie5", "Zombie Ward", (-7.5, 0.06, 20), yaw=200),
        template("Zombie3", "Zombie Car Park", (50, 0.03, -25), yaw=270),
        map_view((-17, 10, -31), 14, 28),
    ]
    # Levels 21 to 30 ask for 105 to 150 kills: four spawners of 40 offer 160 within the time.
    objects += level_objects((0, 0.06, 3), 0, ["Spawner Gate", "Spawner Car Park", "Spawner Garden", "Spawner West"],
                             [40, 40, 40, 40], [3.5, 3.5, 3.5, 3.5])
    doc = {"settings": settings((0.16, 0.19, 0.25), (0.14, 0.17, 0.22), 20, 120, (0.03, 0.05, 0.11),
                                (0.16, 0.19, 0.25), (0.05, 0.05, 0.06), 0.4), "objects": objects}
    return doc, hospital_materials()


def write_json(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def main():
    content = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "content")
    for name, build in (("Town", town), ("Hospital", hospital)):
        doc, materials = build()
        write_json(os.path.join(content, "scenes", f"{name}.json"), doc)
        for path, mat in materials.items():
            write_json(os.path.join(content, path), mat)
        print(f"scenes/{name}.json: {len(doc['objects'])} root objects, {len(materials)} materials")


if __name__ == "__main__":
    main()
