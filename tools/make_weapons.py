#!/usr/bin/env python3
"""Writes the player's weapon rig: each weapon drawing its first-person model
(content/models/fp_*.glb, hands and weapon, made by tools/make_models.py) with the clip
speeds, aim positions, muzzle and ejection points read from that file; the sprint and
camera clips, the ammunition text, the object pool and its pooled objects, the weapons
and ammunition lying in the level (built from the engine's mesh primitives), and their
materials.

    python3 tools/make_weapons.py          # writes under content/

Outputs (all committed):
    content/templates/PlayerWeaponRig.json   the inventory, the pivot and the twelve entries
    content/templates/PlayerAmmoText.json    the ammunition HUD (text and shadow)
    content/templates/ObjectPool.json        the level's pool: sounds, shells, arrows, grenades
    content/templates/Pool*.json             the pooled objects
    content/templates/Pickup*.json           each weapon lying in the level: what a drop
                                             leaves, and the weapon pickups levels place
    content/templates/Ammo*.json             ammunition lying in the level, per weapon
    content/clips/weapons/*.json             the pivot's sprint clips
    content/clips/Camera*.json               the camera's reload, switch and swing clips
    content/weapons/*.material               weapon materials

Coordinates are the camera's: x right, y up, z forward, metres. A first-person model is
made in view space (the eye at its origin), so each weapon object sits at the pivot's
origin and its "Model" child draws the file there, turned to face the view; the file's
clips move the model's bones. The objects on the way from the model's root node to its
"muzzle" and "ejector" nodes are written into the rig, so the muzzle flash can hang on
the muzzle and the shells can be named; the model takes them as its nodes.
"""
import json
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "content")

MATERIALS = {
    "gunmetal": ("Standard", [0.16, 0.17, 0.19, 1]),
    "blackened": ("Standard", [0.07, 0.07, 0.08, 1]),
    "walnut": ("Standard", [0.36, 0.2, 0.1, 1]),
    "steel": ("Standard", [0.72, 0.74, 0.78, 1]),
    "olive": ("Standard", [0.26, 0.31, 0.16, 1]),
    "brass": ("Standard", [0.78, 0.6, 0.22, 1]),
    "bowwood": ("Standard", [0.45, 0.28, 0.13, 1]),
    "string": ("Unlit", [0.92, 0.9, 0.85, 1]),
    "shield": ("Standard", [0.34, 0.36, 0.4, 1]),
    "flash": ("Unlit", [1.0, 0.78, 0.3, 0.9]),
    "lens": ("Standard", [0.05, 0.12, 0.2, 1]),
    "skin": ("Standard", [0.78, 0.58, 0.46, 1]),
    "ammobox": ("Standard", [0.22, 0.27, 0.15, 1]),
    "shellbox": ("Standard", [0.55, 0.1, 0.08, 1]),
    "label": ("Standard", [0.85, 0.78, 0.45, 1]),
}


def part(name, shape, pos, size, material, rot=(0, 0, 0)):
    """One primitive. Box is 1 unit; Cylinder and Capsule are 2 tall and 1 wide (so their
    y scale is half the length); Sphere is 1 wide. Held in front of the eye it casts no
    shadow (see in_world for the same part lying in the level)."""
    obj = {"name": name, "position": list(pos), "scale": list(size),
           "components": [{"type": "MeshFilter", "primitive": shape},
                          {"type": "MeshRenderer", "materials": [f"weapons/{material}.material"],
                           "castShadows": False}]}
    if any(rot):
        obj["rotation"] = list(rot)
    return obj


def in_world(parts):
    """Copies of first-person parts for an object lying in the level: they cast shadows."""
    out = json.loads(json.dumps(parts))
    for obj in out:
        for comp in obj["components"]:
            if comp["type"] == "MeshRenderer":
                comp["castShadows"] = True
    return out


def rotate(v, rot):
    """`v` turned by Euler angles in degrees, roll z first, then pitch x, then yaw y."""
    x, y, z = v
    rx, ry, rz = (math.radians(a) for a in rot)
    x, y = x * math.cos(rz) - y * math.sin(rz), x * math.sin(rz) + y * math.cos(rz)
    y, z = y * math.cos(rx) - z * math.sin(rx), y * math.sin(rx) + z * math.cos(rx)
    x, z = x * math.cos(ry) + z * math.sin(ry), -x * math.sin(ry) + z * math.cos(ry)
    return x, y, z


def bounds(parts):
    """(centre, size) of the box around the parts, in their parent's space."""
    lo, hi = [math.inf] * 3, [-math.inf] * 3
    for obj in parts:
        shape = obj["components"][0]["primitive"]
        half = [0.5, 1.0 if shape in ("Cylinder", "Capsule") else 0.5, 0.5]
        for corner in range(8):
            local = [half[i] * obj["scale"][i] * (1 if corner >> i & 1 else -1) for i in range(3)]
            turned = rotate(local, obj.get("rotation", (0, 0, 0)))
            for i in range(3):
                point = obj["position"][i] + turned[i]
                lo[i], hi[i] = min(lo[i], point), max(hi[i], point)
    return [round((a + b) / 2, 4) for a, b in zip(lo, hi)], [round(b - a, 4) for a, b in zip(lo, hi)]


def barrel(name, z_from, z_to, width, material, y=0.0):
    """A cylinder along z from z_from to z_to."""
    length = z_to - z_from
    return part(name, "Cylinder", (0, y, (z_from + z_to) / 2), (width, length / 2, width), material, (90, 0, 0))


def rifle(stock, receiver, mag_curve, mag_len, barrel_len, extras):
    parts = [
        part("Receiver", "Box", (0, 0, 0.02), (0.055, 0.075, 0.34), receiver),
        barrel("Barrel", 0.19, 0.19 + barrel_len, 0.022, "blackened", 0.015),
        part("Grip", "Box", (0, -0.075, -0.07), (0.038, 0.1, 0.05), "blackened", (18, 0, 0)),
        part("Magazine", "Box", (0, -0.1, 0.07), (0.035, mag_len, 0.06), "blackened", (mag_curve, 0, 0)),
        part("Stock", "Box", (0, -0.02, -0.27), (0.045, 0.085, 0.22), stock),
        part("Sight", "Box", (0, 0.05, 0.16), (0.01, 0.025, 0.01), "blackened"),
    ]
    return parts + extras


MODELS = {
    "Knife": [
        part("Blade", "Box", (0, 0.01, 0.12), (0.006, 0.03, 0.17), "steel"),
        part("Guard", "Box", (0, 0, 0.03), (0.012, 0.05, 0.012), "blackened"),
        barrel("Handle", -0.09, 0.03, 0.028, "blackened"),
    ],
    "Pistol": [
        part("Slide", "Box", (0, 0.02, 0.04), (0.032, 0.036, 0.19), "gunmetal"),
        part("Frame", "Box", (0, -0.005, 0.03), (0.03, 0.02, 0.15), "blackened"),
        part("Grip", "Box", (0, -0.06, -0.035), (0.032, 0.1, 0.048), "walnut", (16, 0, 0)),
        part("Hammer", "Box", (0, 0.035, -0.055), (0.01, 0.02, 0.015), "blackened"),
        barrel("Muzzle", 0.13, 0.145, 0.016, "blackened", 0.02),
    ],
    "Shotgun": [
        part("Receiver", "Box", (0, 0, 0.0), (0.05, 0.07, 0.22), "gunmetal"),
        barrel("Barrel", 0.1, 0.62, 0.024, "blackened", 0.02),
        barrel("Tube", 0.1, 0.5, 0.02, "blackened", -0.012),
        part("Pump", "Box", (0, -0.015, 0.28), (0.045, 0.04, 0.14), "walnut"),
        part("Stock", "Box", (0, -0.04, -0.24), (0.045, 0.09, 0.26), "walnut", (6, 0, 0)),
        part("Bead", "Sphere", (0, 0.038, 0.6), (0.01, 0.01, 0.01), "brass"),
    ],
    "MP5": rifle("blackened", "blackened", 8, 0.12, 0.08, [
        part("Handguard", "Box", (0, 0, 0.2), (0.06, 0.065, 0.1), "blackened"),
        part("Drum", "Cylinder", (0, 0.05, 0.05), (0.02, 0.05, 0.02), "blackened", (90, 0, 0)),
    ]),
    "AK47": rifle("walnut", "gunmetal", -18, 0.16, 0.26, [
        part("Handguard", "Box", (0, -0.005, 0.23), (0.062, 0.06, 0.16), "walnut"),
        part("GasTube", "Cylinder", (0, 0.04, 0.24), (0.016, 0.09, 0.016), "gunmetal", (90, 0, 0)),
    ]),
    "M4": rifle("blackened", "blackened", 0, 0.14, 0.3, [
        part("Rail", "Box", (0, 0.0, 0.24), (0.06, 0.065, 0.18), "gunmetal"),
        part("Handle", "Box", (0, 0.065, 0.0), (0.02, 0.03, 0.14), "blackened"),
    ]),
    "Sniper": rifle("olive", "olive", 0, 0.07, 0.5, [
        barrel("Scope", -0.08, 0.16, 0.045, "blackened", 0.085),
        part("Lens", "Cylinder", (0, 0.085, 0.162), (0.04, 0.003, 0.04), "lens", (90, 0, 0)),
        part("Bolt", "Sphere", (0.04, 0.02, -0.06), (0.02, 0.02, 0.02), "steel"),
    ]),
    "Bow": [
        part("Grip", "Box", (0, 0, 0), (0.03, 0.12, 0.035), "walnut"),
        part("UpperLimb", "Box", (0, 0.22, -0.03), (0.022, 0.34, 0.02), "bowwood", (14, 0, 0)),
        part("LowerLimb", "Box", (0, -0.22, -0.03), (0.022, 0.34, 0.02), "bowwood", (-14, 0, 0)),
        part("String", "Box", (0, 0, -0.085), (0.003, 0.76, 0.003), "string"),
        part("Arrow", "Box", (0, 0.005, 0.12), (0.006, 0.006, 0.45), "walnut"),
        part("Head", "Box", (0, 0.005, 0.35), (0.012, 0.012, 0.03), "steel", (0, 0, 45)),
    ],
    "Katana": [
        part("Blade", "Box", (0, 0.02, 0.42), (0.006, 0.032, 0.7), "steel", (-6, 0, 0)),
        part("Guard", "Cylinder", (0, 0, 0.06), (0.07, 0.006, 0.07), "brass", (90, 0, 0)),
        barrel("Handle", -0.16, 0.06, 0.032, "blackened"),
    ],
    "Grenade": [
        part("Body", "Sphere", (0, 0, 0), (0.065, 0.085, 0.065), "olive"),
        part("Spoon", "Box", (0.0, 0.03, -0.02), (0.012, 0.07, 0.012), "steel", (-20, 0, 0)),
        part("Fuse", "Cylinder", (0, 0.05, 0), (0.022, 0.012, 0.022), "steel"),
        part("Ring", "Cylinder", (0.025, 0.055, 0), (0.025, 0.002, 0.025), "brass", (0, 0, 90)),
        part("Hand", "Sphere", (0, -0.04, -0.02), (0.08, 0.06, 0.1), "skin"),
    ],
    "Shield": [
        part("Plate", "Box", (0, 0, 0), (0.42, 0.62, 0.03), "shield"),
        part("Rim", "Box", (0, 0.3, 0), (0.44, 0.03, 0.04), "steel"),
        part("Window", "Box", (0, 0.18, 0.0), (0.22, 0.06, 0.035), "lens"),
        part("Handle", "Box", (0.08, -0.05, -0.05), (0.03, 0.16, 0.03), "blackened"),
    ],
}

# ---- the first-person models ---------------------------------------------------------------

MODEL_FILES = {"Knife": "knife", "Pistol": "pistol", "Shotgun": "shotgun", "MP5": "mp5", "AK47": "ak47", "M4": "m4",
               "Sniper": "sniper", "Bow": "bow", "Katana": "katana", "Grenade": "grenade", "Shield": "shield"}


def model_ref(name):
    return f"models/fp_{MODEL_FILES[name]}.glb"


def read_glb(ref):
    """The JSON part of a .glb under content/."""
    with open(os.path.join(CONTENT, ref), "rb") as f:
        data = f.read()
    magic, _, _ = struct.unpack_from("<III", data, 0)
    length, kind = struct.unpack_from("<II", data, 12)
    if magic != 0x46546C67 or kind != 0x4E4F534A:
        raise SystemExit(f"make_weapons.py: {ref} is not a glTF binary")
    return json.loads(data[20:20 + length])


def _matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


def _node_matrix(node):
    x, y, z, w = node.get("rotation", [0, 0, 0, 1])
    sx, sy, sz = node.get("scale", [1, 1, 1])
    tx, ty, tz = node.get("translation", [0, 0, 0])
    r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[r[0][0] * sx, r[0][1] * sy, r[0][2] * sz, tx], [r[1][0] * sx, r[1][1] * sy, r[1][2] * sz, ty],
            [r[2][0] * sx, r[2][1] * sy, r[2][2] * sz, tz], [0, 0, 0, 1]]


class FirstPersonModel:
    """What the rig takes from one fp_*.glb: its clips' lengths, and for a named node the
    chain of node names from a root and the node's rest position in the view."""

    def __init__(self, name):
        self.ref = model_ref(name)
        self.gltf = read_glb(self.ref)
        nodes = self.gltf["nodes"]
        self.parent = {child: i for i, node in enumerate(nodes) for child in node.get("children", [])}
        self.index = {node.get("name"): i for i, node in enumerate(nodes)}
        self.clips = {}
        for anim in self.gltf.get("animations", []):
            inputs = [self.gltf["accessors"][s["input"]]["max"][0] for s in anim["samplers"]]
            self.clips[anim["name"]] = round(max(inputs), 4)

    def has(self, node):
        return node in self.index

    def chain(self, node):
        """Node names from the root down to `node`."""
        out, i = [], self.index[node]
        while i is not None:
            out.append(self.gltf["nodes"][i]["name"])
            i = self.parent.get(i)
        return out[::-1]

    def view_point(self, node):
        """The node's rest position in the view (x right, y up, z forward): the file's
        view looks down its -z, and the rig turns the model to face the eye's forward."""
        m, i = [[float(r == c) for c in range(4)] for r in range(4)], self.index[node]
        while i is not None:
            m = _matmul(_node_matrix(self.gltf["nodes"][i]), m)
            i = self.parent.get(i)
        return [round(m[0][3], 4), round(m[1][3], 4), round(-m[2][3], 4)]


# Turns a model made looking down glTF's -z to look along the view's +z (the loader mirrors
# x, the half turn brings it back: right stays right).
MODEL_TURN = [0, 180, 0]
# How far the model's sight line comes toward the eye while aiming, per weapon (the rest
# of the aim position comes from the model's "sight" node). [metres]
AIM_PULL = {"Pistol": -0.05, "Sniper": 0.02}

SOUND = "audio/{}.wav"
PICKUP_SOUND, FULL_SOUND = SOUND.format("pickup"), SOUND.format("pickup_full")

# Per-weapon values: what makes each weapon play differently. Keys are WeaponBehavior fields.
# A bow's or grenade's `bulletsPerClip` is what one pickup of it adds (they do not reload).
GUN = {"spawnShell": True, "offhandMeleeAttack": True, "meleeSnd": SOUND.format("swing_knife"),
       "noammoSnd": SOUND.format("empty_click"), "readySnd": SOUND.format("weapon_ready")}
WEAPONS = [
    ("Empty Hands", {"unarmed": True, "haveWeapon": True, "cycleSelect": True, "droppable": False,
                     "addsToTotalWeaps": False, "canZoom": False, "readyTime": 0}),
    ("Knife", {"haveWeapon": True, "meleeSwingDelay": 0.18, "fireRate": 0.45, "damage": 50, "range": 1.9,
               "bulletsPerClip": 1, "bulletsLeft": 1, "ammo": 0, "maxAmmo": 0, "PistolSprintAnim": True,
               "canZoom": False, "readyTime": 0.35, "fireSnd": SOUND.format("swing_knife"),
               "readySnd": SOUND.format("weapon_ready"), "droppable": False}),
    ("Pistol", dict(GUN, haveWeapon=True, semiAuto=True, fireRate=0.14, bulletsPerClip=7, bulletsToReload=7,
                    bulletsLeft=7, ammo=70, maxAmmo=350, damage=25, range=80, reloadTime=1.4, PistolSprintAnim=True,
                    shotSpread=0.012, zoomFOV=52, readyTime=0.45, fireSnd=SOUND.format("shot_pistol"),
                    reloadSnd=SOUND.format("reload_pistol"), kickUp=1.1)),
    ("Shotgun", dict(GUN, semiAuto=True, fireRate=0.9, projectileCount=8, bulletsPerClip=8, bulletsToReload=1,
                     bulletsLeft=8, ammo=40, maxAmmo=120, damage=14, range=40, reloadTime=0.55, shotSpread=0.06,
                     zoomFOV=55, readyTime=0.7, fireSnd=SOUND.format("shot_shotgun"),
                     reloadSnd=SOUND.format("reload_shell"), reloadLastSnd=SOUND.format("reload_pump"), kickUp=2.6)),
    ("MP5", dict(GUN, fireRate=0.075, bulletsPerClip=30, bulletsToReload=30, bulletsLeft=30, ammo=150, maxAmmo=600,
                 damage=14, range=70, reloadTime=1.6, shotSpread=0.02, fireModeSelectable=True, burstAndAuto=True,
                 zoomFOV=50, fireSnd=SOUND.format("shot_mp5"), reloadSnd=SOUND.format("reload_rifle"), kickUp=0.35)),
    ("AK47", dict(GUN, fireRate=0.1, bulletsPerClip=30, bulletsToReload=30, bulletsLeft=30, ammo=180, maxAmmo=600,
                  damage=24, range=120, reloadTime=2.0, shotSpread=0.025, fireModeSelectable=True, useRecoilIncrease=True,
                  zoomFOV=48, fireSnd=SOUND.format("shot_ak47"), reloadSnd=SOUND.format("reload_rifle"), kickUp=0.7)),
    ("M4", dict(GUN, fireRate=0.085, bulletsPerClip=30, bulletsToReload=30, bulletsLeft=30, ammo=180, maxAmmo=600,
                damage=20, range=130, reloadTime=1.8, shotSpread=0.018, burstFire=True, burstAndAuto=True,
                fireModeSelectable=True, zoomFOV=45, fireSnd=SOUND.format("shot_m4"),
                reloadSnd=SOUND.format("reload_rifle"), kickUp=0.5)),
    ("Sniper", dict(GUN, semiAuto=True, fireRate=1.2, bulletsPerClip=5, bulletsToReload=5, bulletsLeft=5, ammo=30,
                    maxAmmo=90, damage=150, force=600, range=300, reloadTime=2.6, shotSpread=0.001, zoomFOV=18,
                    zoomSensitivity=0.15, scopedZoom=True, fireSnd=SOUND.format("shot_sniper"),
                    reloadSnd=SOUND.format("reload_sniper"), kickUp=3.0, readyTime=0.8)),
    ("Bow", {"fireOnRelease": True, "projectilePoolIndex": 2, "doReload": False, "ammo": 30, "maxAmmo": 60,
             "bulletsPerClip": 6,
             "fireRate": 0.6, "projectileForce": 45, "pullProjectileForce": True, "maxHoldTime": 1.5,
             "verticalWeapon": True, "pullSnd": SOUND.format("bow_pull"), "fireSnd": SOUND.format("shot_bow"),
             "noammoSnd": SOUND.format("empty_click"), "zoomFOV": 50, "readyTime": 0.5}),
    ("Katana", {"meleeSwingDelay": 0.25, "fireRate": 0.7, "damage": 90, "range": 2.4, "bulletsPerClip": 1,
                "bulletsLeft": 1, "ammo": 0, "maxAmmo": 0, "zoomIsBlock": True, "blockDefenseAmt": 0.5,
                "onlyBlockMelee": True, "blockCoverage": 0.5, "blockSound": SOUND.format("block"),
                "fireSnd": SOUND.format("swing_katana"), "readySnd": SOUND.format("weapon_ready"),
                "zoomPosition": [-0.15, 0.1, 0.05], "readyTime": 0.5}),
    ("Grenade", {"fireOnRelease": True, "projectilePoolIndex": 3, "doReload": False, "ammo": 3, "maxAmmo": 10,
                 "bulletsPerClip": 2,
                 "fireRate": 1.0, "projectileForce": 18, "pullProjectileForce": True, "minimumProjForce": 4,
                 "maxHoldTime": 2, "fuseTime": 3, "canZoom": False, "PistolSprintAnim": True,
                 "pullSnd": SOUND.format("grenade_pin"), "fireSnd": SOUND.format("swing_knife"), "readyTime": 0.4}),
    None,  # 11: an unused place
    None,  # 12: an unused place
    ("Shield", {"meleeSwingDelay": 0.2, "fireRate": 0.8, "damage": 20, "range": 1.6, "bulletsPerClip": 1,
                "bulletsLeft": 1, "ammo": 0, "maxAmmo": 0, "zoomIsBlock": True, "blockDefenseAmt": 0.8,
                "blockCoverage": 0.3, "blockSound": SOUND.format("block"), "fireSnd": SOUND.format("swing_knife"),
                "zoomPosition": [0.18, 0.05, -0.05], "readyTime": 0.5}),
]


# ---- clips --------------------------------------------------------------------------------

def clip(name, length, curves, wrap="Once"):
    return {"name": name, "length": length, "wrapMode": wrap, "curves": curves}


def curve(prop, keys, path=""):
    return {"path": path, "property": prop, "keys": keys}


def still(t):
    return [t, 0, 0, 0]


WEAPON_CLIPS = {
    # On the pivot: lowered and turned aside while sprinting; played forward and back.
    "RifleSprinting": clip("RifleSprinting", 1.0, [curve("localRotation", [still(0), [1.0, 22, -38, 12]])],
                           "ClampForever"),
    "PistolSprinting": clip("PistolSprinting", 1.0, [curve("localRotation", [still(0), [1.0, 45, -8, 0]])],
                            "ClampForever"),
}

CAMERA_CLIPS = {
    "CameraReloadMP5": clip("CameraReloadMP5", 1.2, [curve("localRotation", [still(0), [0.4, 2.5, 0, -1.5], still(1.2)])]),
    "CameraReloadAK47": clip("CameraReloadAK47", 1.6, [
        curve("localRotation", [still(0), [0.4, 3, 0, -2], [1.0, 2, 0, 1.5], still(1.6)])]),
    "CameraReloadPistol": clip("CameraReloadPistol", 0.9, [curve("localRotation", [still(0), [0.3, 2, 0, 1], still(0.9)])]),
    "CameraReloadSingle": clip("CameraReloadSingle", 0.45, [curve("localRotation", [still(0), [0.15, 1.2, 0, -0.8], still(0.45)])]),
    "CameraSwitch": clip("CameraSwitch", 0.5, [curve("localRotation", [still(0), [0.2, 1.5, 0, 0], still(0.5)])]),
    "CameraMeleeSwingLeft": clip("CameraMeleeSwingLeft", 0.5, [curve("localRotation", [still(0), [0.15, 0, -3, 2], still(0.5)])]),
    "CameraMeleeSwingRight": clip("CameraMeleeSwingRight", 0.5, [curve("localRotation", [still(0), [0.15, 0, 3, -2], still(0.5)])]),
}


# ---- objects ------------------------------------------------------------------------------

def speed_to_fit(clip_length, seconds):
    """The speed that makes a clip last `seconds`."""
    return round(clip_length / seconds, 3)


def clip_speeds(model, values):
    """The WeaponBehavior clip speeds that fit the model's clips to the weapon's times: a
    shot's clip ends before the next shot, "Ready" with the ready time, "Reload" with the
    reload (each shell's step for a shell reload), "Pull" with the draw, and a swing
    within the time between swings. A clip already shorter than its time plays at 1,
    except "Ready" and "Reload", which always end with the weapon's state."""
    clips, out = model.clips, {}
    fire_rate = values.get("fireRate", 0.097)
    melee = values.get("meleeSwingDelay", 0) > 0
    fire_clip = clips["MeleeSwingLeft"] if melee else clips["Fire"]
    if not values.get("fireOnRelease") and fire_clip > fire_rate:
        out["fireAnimSpeed"] = speed_to_fit(fire_clip, fire_rate)
    out["readyAnimSpeed"] = speed_to_fit(clips["Ready"], values.get("readyTime", 0.6))
    if values.get("doReload", True) and not melee and "reloadTime" in values:
        out["reloadAnimSpeed"] = speed_to_fit(clips["Reload"], values["reloadTime"])
        if values.get("bulletsToReload", 30) < values.get("bulletsPerClip", 30):
            out["shellRldAnimSpeed"] = out["reloadAnimSpeed"]
    if values.get("fireOnRelease"):
        out["PullAnimSpeed"] = speed_to_fit(clips["Pull"], values.get("pullTime", 0.5))
    if values.get("offhandMeleeAttack"):
        # The quick attack's jab within its attack time, a little slower for a gun's heft.
        out["meleeAnimSpeed"] = speed_to_fit(clips["Melee"], 2 * values.get("meleeAttackTime", 0.3))
    return out


def flash():
    """The muzzle flash: a burst across the barrel and a plume along it (its z)."""
    return [part("Flash", "Box", (0, 0, 0.01), (0.06, 0.06, 0.03), "flash", (0, 0, 45)),
            part("Cross", "Box", (0, 0, 0.015), (0.1, 0.022, 0.02), "flash"),
            part("Plume", "Box", (0, 0, 0.05), (0.028, 0.028, 0.1), "flash", (0, 0, 45))]


def node_chain(names, leaves):
    """Objects named as the model's nodes from its root down, with `leaves` ({node:
    children}) hung on the nodes of those names."""
    tree = {}
    for chain in names:
        level = tree
        for node in chain:
            level = level.setdefault(node, {})

    def objects(level):
        out = []
        for node, below in level.items():
            obj = {"name": node}
            children = objects(below) + leaves.get(node, [])
            if children:
                obj["children"] = children
            out.append(obj)
        return out
    return objects(tree)


def weapon_object(index, name, values):
    obj = {"name": name, "active": False, "position": [0.0, 0.0, 0.0], "components": []}
    component = {"type": "WeaponBehavior"}
    component.update(values)
    children = []
    if not values.get("unarmed"):
        model = FirstPersonModel(name)
        component.update(clip_speeds(model, values))
        base = f"PlayerWeaponRig/Pivot/{name}/Model"
        component["weaponMesh"] = base
        chains, leaves = [], {}
        if model.has("muzzle"):
            chains.append(model.chain("muzzle"))
            component["muzzleFlash"] = "/".join([base] + model.chain("muzzle") + ["MuzzleFlash"])
            # Its z along the barrel (the node's y), so each shot's new roll turns it about the barrel.
            leaves["muzzle"] = [{"name": "MuzzleFlash", "active": False, "position": [0, 0.005, 0],
                                 "rotation": [-90, 0, 0], "children": flash()}]
        if model.has("ejector"):
            chains.append(model.chain("ejector"))
            component["shellEjectPoint"] = "/".join([base] + model.chain("ejector"))
        if model.has("sight") and not values.get("zoomIsBlock"):
            # The sight line to the middle of the view.
            x, y, _ = model.view_point("sight")
            component["zoomPosition"] = [round(-x, 4), round(-y, 4), AIM_PULL.get(name, 0.0)]
        children.append({"name": "Model", "rotation": MODEL_TURN, "components": [
            {"type": "ModelRenderer", "model": model.ref, "castShadows": False},
            {"type": "Animation", "playAutomatically": False}],
            "children": node_chain(chains, leaves)})
    if name in PICKUP_MASS:
        component["weaponDropObj"] = {"template": pickup_name(name)}
    obj["components"].append(component)
    obj["components"] += [{"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0} for _ in range(3)]
    obj["children"] = children
    return obj


def weapon_rig():
    order = []
    pivot_children = []
    for index, entry in enumerate(WEAPONS):
        if entry is None:
            order.append(None)
            continue
        name, values = entry
        pivot_children.append(weapon_object(index, name, values))
        order.append(f"PlayerWeaponRig/Pivot/{name}")
    return {
        "name": "PlayerWeaponRig",
        "components": [
            {"type": "PlayerWeapons", "weaponOrder": order, "grenadeOrder": ["PlayerWeaponRig/Pivot/Grenade"],
             "backupWeapon": 1, "maxWeapons": 10, "changesnd": SOUND.format("weapon_switch")},
            {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 0},
        ],
        "children": [{"name": "Pivot", "components": [
            {"type": "WeaponPivot"},
            {"type": "Animation", "clips": ["clips/weapons/RifleSprinting.json", "clips/weapons/PistolSprinting.json"],
             "playAutomatically": False}],
            "children": pivot_children}],
    }


def ammo_text():
    def text(name, color, x, y):
        return {"name": name, "components": [
            {"type": "ScreenText", "text": "", "color": color},
            {"type": "AmmoText", "textColor": color, "horizontalOffset": x, "verticalOffset": y, "fontScale": 0.032}]}
    # The shadow first, so it is drawn under the text.
    return {"name": "PlayerAmmoText", "children": [text("Shadow", [0, 0, 0, 0.8], 0.682, 0.047),
                                                   text("Ammo", [1, 1, 1, 1], 0.68, 0.05)]}


def pooled(name, layer, parts, body=None, collider=None, behaviour=()):
    comps = []
    if body:
        comps.append(dict({"type": "Rigidbody"}, **body))
    if collider:
        comps.append(collider)
    return {"name": name, "layer": layer, "components": comps + list(behaviour), "children": parts}


def pool_templates():
    return {
        "PoolSound": {"name": "PoolSound", "components": [
            {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
            {"type": "TempAudioTimer"}]},
        "PoolShell": pooled("PoolShell", 8, [part("Case", "Cylinder", (0, 0, 0), (0.011, 0.012, 0.011), "brass", (90, 0, 0))],
                            {"mass": 0.02}, {"type": "BoxCollider", "size": [0.012, 0.012, 0.025]}),
        "PoolArrow": pooled("PoolArrow", 8, [part("Shaft", "Box", (0, 0, 0), (0.008, 0.008, 0.7), "walnut"),
                                            part("Head", "Box", (0, 0, 0.36), (0.014, 0.014, 0.04), "steel", (0, 0, 45))],
                            {"mass": 0.05}, {"type": "BoxCollider", "size": [0.02, 0.02, 0.7], "isTrigger": True},
                            # What an arrow does in flight and when it strikes; stuck or fallen,
                            # it gives the bow one arrow back.
                            [{"type": "ArrowObject", "damage": 40, "damageAdd": 60, "force": 2, "hitCheckDist": 0.4,
                              "waitDuration": 30, "rayMask": (1 << 0) | (1 << 1) | (1 << 10) | (1 << 13) | (1 << 18)},
                             {"type": "ArrowPickup", "weaponNumber": 8, "ammoToAdd": 1, "pickupSound": PICKUP_SOUND}]),
        "PoolGrenade": pooled("PoolGrenade", 8, [part("Body", "Sphere", (0, 0, 0), (0.07, 0.09, 0.07), "olive")],
                              {"mass": 0.4}, {"type": "SphereCollider", "radius": 0.045},
                              # The blast when the fuse has burnt (GrenadeObject).
                              [{"type": "ExplosiveObject", "hitPoints": 1, "initialHitPoints": 1,
                                "explosionDamage": 350, "damageDelay": 0, "radius": 7, "blastForce": 8,
                                "blastMask": (1 << 0) | (1 << 1) | (1 << 11) | (1 << 13), "obstructionMask": 1,
                                "explosionSound": SOUND.format("explosion_grenade"),
                                "explosiveMesh": "PoolGrenade/Body"},
                               {"type": "GrenadeObject"}]),
    }


# ---- weapons and ammunition lying in the level -------------------------------------------

# Every weapon but the empty hands can lie in the level (the knife only after the death drop).
PICKUP_MASS = {"Knife": 0.3, "Pistol": 0.9, "Shotgun": 3.4, "MP5": 2.5, "AK47": 3.6, "M4": 3.0, "Sniper": 6.0,
               "Bow": 1.2, "Katana": 1.2, "Grenade": 0.4, "Shield": 5.0}


def pickup_name(weapon):
    return f"Pickup{weapon}"


def ammo_name(weapon):
    return f"Ammo{weapon}"


def colliders(parts, round_tips):
    """A box that fits the parts. With `round_tips`, a long weapon (a rifle, a blade) gets
    round tips instead of the box's flat ends: the box stops short of each end and a sphere
    as thick as the weapon caps it, so it cannot come to rest standing on its muzzle."""
    centre, size = bounds(parts)
    order = sorted(range(3), key=lambda i: size[i])
    long_axis, thinnest = order[2], size[order[0]]
    if not round_tips or size[long_axis] < 2.5 * size[order[1]]:
        return [{"type": "BoxCollider", "center": centre, "size": size}]
    inset = round(0.12 * size[long_axis], 4)
    box = list(size)
    box[long_axis] = round(size[long_axis] - 2 * inset, 4)
    radius = round(thinnest / 2, 4)
    tips = []
    for end in (-1, 1):
        at = list(centre)
        at[long_axis] = round(centre[long_axis] + end * (size[long_axis] / 2 - radius), 4)
        tips.append({"type": "SphereCollider", "center": at, "radius": radius})
    return [{"type": "BoxCollider", "center": centre, "size": box}] + tips


def lying(name, number, mass, parts, pickup_type, round_tips):
    """A usable physics object. The player's colliders pass through it (the pickup
    components see to that), so a weapon dropped in front of the eye does not shove the
    player."""
    return {"name": name, "tag": "Usable", "layer": 0, "components": [
        {"type": "Rigidbody", "mass": mass, "drag": 0.1, "angularDrag": 0.6}] + colliders(parts, round_tips) + [
        {"type": pickup_type, "weaponNumber": number, "pickupSound": PICKUP_SOUND, "fullSound": FULL_SOUND}],
        "children": [{"name": "Model", "children": in_world(parts)}]}


def ammo_box(width, height, depth, material):
    return [part("Box", "Box", (0, height / 2, 0), (width, height, depth), material),
            part("Lid", "Box", (0, height + 0.005, 0), (width + 0.01, 0.01, depth + 0.01), material),
            part("Label", "Box", (0, height * 0.55, depth / 2 + 0.002), (width * 0.6, height * 0.3, 0.004), "label")]


def quiver():
    arrows = [part(f"Arrow{i}", "Box", (dx, 0.5, dz), (0.007, 0.2, 0.007), "walnut")
              for i, (dx, dz) in enumerate([(-0.02, 0.0), (0.015, 0.015), (0.01, -0.02)])]
    return [part("Quiver", "Cylinder", (0, 0.22, 0), (0.09, 0.22, 0.09), "walnut")] + arrows


def grenade_crate():
    return ammo_box(0.26, 0.1, 0.18, "ammobox") + [
        part(f"Grenade{i}", "Sphere", (x, 0.15, 0), (0.065, 0.085, 0.065), "olive") for i, x in enumerate((-0.06, 0.06))]


AMMO_LOOKS = {
    "Pistol": lambda: ammo_box(0.16, 0.08, 0.1, "ammobox"),
    "Shotgun": lambda: ammo_box(0.2, 0.1, 0.12, "shellbox"),
    "MP5": lambda: ammo_box(0.28, 0.14, 0.14, "ammobox"),
    "AK47": lambda: ammo_box(0.3, 0.16, 0.15, "ammobox"),
    "M4": lambda: ammo_box(0.3, 0.15, 0.14, "ammobox"),
    "Sniper": lambda: ammo_box(0.22, 0.1, 0.12, "blackened"),
    "Bow": quiver,
    "Grenade": grenade_crate,
}
AMMO_MASS = {"Pistol": 0.8, "Shotgun": 1.2, "MP5": 2.0, "AK47": 2.5, "M4": 2.3, "Sniper": 1.0, "Bow": 0.8,
             "Grenade": 1.6}


def lying_templates():
    """The drop template of each weapon and the ammunition template of each that takes rounds."""
    out = {}
    for number, entry in enumerate(WEAPONS):
        if entry is None:
            continue
        name = entry[0]
        if name in PICKUP_MASS:
            # The grenade's first-person model carries the hand that holds it.
            parts = [p for p in MODELS[name] if p["name"] != "Hand"]
            out[pickup_name(name)] = lying(pickup_name(name), number, PICKUP_MASS[name], parts, "WeaponPickup", True)
        if name in AMMO_LOOKS:
            out[ammo_name(name)] = lying(ammo_name(name), number, AMMO_MASS[name], AMMO_LOOKS[name](), "AmmoPickup", False)
    return out


def object_pool():
    slots = [("Sounds", "PoolSound", 16, False), ("Shells", "PoolShell", 40, True),
             ("Arrows", "PoolArrow", 12, True), ("Grenades", "PoolGrenade", 6, True)]
    return {"name": "ObjectPool", "components": [{"type": "KeloObjectPool"}, {"type": "PlayAudioAtPos"}],
            "children": [{"name": name, "components": [
                {"type": "MultiDimensionalPool", "prefab": {"template": template}, "poolSize": size,
                 "ignorePlayerCollision": ignore}]} for name, template, size, ignore in slots]}


def write(path, data):
    path = os.path.join(CONTENT, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")
    print(os.path.relpath(path, CONTENT))


def main():
    for name, (shader, color) in MATERIALS.items():
        path = os.path.join(CONTENT, "weapons", f"{name}.material")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            json.dump({"shader": shader, "parameters": {"_Color": color}}, f)
            f.write("\n")
    for file, data in WEAPON_CLIPS.items():
        write(f"clips/weapons/{file}.json", data)
    for file, data in CAMERA_CLIPS.items():
        write(f"clips/{file}.json", data)
    write("templates/PlayerWeaponRig.json", weapon_rig())
    write("templates/PlayerAmmoText.json", ammo_text())
    write("templates/ObjectPool.json", object_pool())
    for name, data in pool_templates().items():
        write(f"templates/{name}.json", data)
    for name, data in lying_templates().items():
        write(f"templates/{name}.json", data)


if __name__ == "__main__":
    main()
