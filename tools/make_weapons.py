#!/usr/bin/env python3
"""Writes the player's weapon rig: first-person weapon models built from the engine's mesh
primitives, their clips, the camera's weapon clips, the ammunition text, the object pool
and its pooled objects, and the weapons' materials.

    python3 tools/make_weapons.py          # writes under content/

Outputs (all committed):
    content/templates/PlayerWeaponRig.json   the inventory, the pivot and the twelve entries
    content/templates/PlayerAmmoText.json    the ammunition HUD (text and shadow)
    content/templates/ObjectPool.json        the level's pool: sounds, shells, arrows, grenades
    content/templates/Pool*.json             the pooled objects
    content/clips/weapons/*.json             weapon and sprint clips
    content/clips/Camera*.json               the camera's reload, switch and swing clips
    content/weapons/*.material               weapon materials

Coordinates are the camera's: x right, y up, z forward, metres. Each weapon object sits at
its place in front of the eye; its "Model" child is at the weapon's origin, so the clips
(which set the model's local pose) move it about that place.
"""
import json
import os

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
}


def part(name, shape, pos, size, material, rot=(0, 0, 0)):
    """One primitive. Box is 1 unit; Cylinder and Capsule are 2 tall and 1 wide (so their
    y scale is half the length); Sphere is 1 wide."""
    obj = {"name": name, "position": list(pos), "scale": list(size),
           "components": [{"type": "MeshFilter", "primitive": shape},
                          {"type": "MeshRenderer", "materials": [f"weapons/{material}.material"],
                           "castShadows": False}]}
    if any(rot):
        obj["rotation"] = list(rot)
    return obj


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

# Where each weapon sits in front of the eye, and where its muzzle is (model space).
PLACES = {
    "Empty Hands": (0.0, 0.0, 0.0), "Knife": (0.2, -0.22, 0.5), "Pistol": (0.15, -0.17, 0.52),
    "Shotgun": (0.2, -0.23, 0.5), "MP5": (0.19, -0.21, 0.52), "AK47": (0.2, -0.22, 0.52),
    "M4": (0.2, -0.22, 0.5), "Sniper": (0.2, -0.22, 0.48), "Bow": (0.14, -0.18, 0.6),
    "Katana": (0.27, -0.24, 0.42), "Grenade": (0.17, -0.19, 0.48), "Shield": (-0.26, -0.22, 0.55),
}
MUZZLES = {"Pistol": 0.15, "Shotgun": 0.63, "MP5": 0.28, "AK47": 0.46, "M4": 0.5, "Sniper": 0.7}
MUZZLE_HEIGHT = {"Pistol": 0.02, "Shotgun": 0.02}

SOUND = "audio/{}.wav"

# Per-weapon values: what makes each weapon play differently. Keys are WeaponBehavior fields.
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
                    zoomSensitivity=0.15, zoomPosition=[-0.18, 0.02, -0.05], fireSnd=SOUND.format("shot_sniper"),
                    reloadSnd=SOUND.format("reload_sniper"), kickUp=3.0, readyTime=0.8)),
    ("Bow", {"fireOnRelease": True, "projectilePoolIndex": 2, "doReload": False, "ammo": 30, "maxAmmo": 60,
             "fireRate": 0.6, "projectileForce": 45, "pullProjectileForce": True, "maxHoldTime": 1.5,
             "verticalWeapon": True, "pullSnd": SOUND.format("bow_pull"), "fireSnd": SOUND.format("shot_bow"),
             "noammoSnd": SOUND.format("empty_click"), "zoomFOV": 50, "readyTime": 0.5}),
    ("Katana", {"meleeSwingDelay": 0.25, "fireRate": 0.7, "damage": 90, "range": 2.4, "bulletsPerClip": 1,
                "bulletsLeft": 1, "ammo": 0, "maxAmmo": 0, "zoomIsBlock": True, "blockDefenseAmt": 0.5,
                "onlyBlockMelee": True, "blockCoverage": 0.5, "blockSound": SOUND.format("block"),
                "fireSnd": SOUND.format("swing_katana"), "readySnd": SOUND.format("weapon_ready"),
                "zoomPosition": [-0.15, 0.1, 0.05], "readyTime": 0.5}),
    ("Grenade", {"fireOnRelease": True, "projectilePoolIndex": 3, "doReload": False, "ammo": 3, "maxAmmo": 10,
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
    # A shot: back and muzzle up, then home.
    "RifleFire": clip("Fire", 0.12, [curve("localPosition", [still(0), [0.03, 0, 0.004, -0.035], still(0.12)]),
                                     curve("localRotation", [still(0), [0.03, -3, 0, 0], still(0.12)])]),
    "PistolFire": clip("Fire", 0.16, [curve("localPosition", [still(0), [0.03, 0, 0.01, -0.03], still(0.16)]),
                                      curve("localRotation", [still(0), [0.03, -12, 0, 0], still(0.16)])]),
    "HeavyFire": clip("Fire", 0.4, [curve("localPosition", [still(0), [0.04, 0, 0.02, -0.08], still(0.4)]),
                                    curve("localRotation", [still(0), [0.05, -14, 0, 3], still(0.4)])]),
    # A magazine out and in: down, rolled over, back.
    "MagazineReload": clip("Reload", 1.75, [
        curve("localPosition", [still(0), [0.3, 0, -0.07, -0.02], [1.4, 0, -0.07, -0.02], still(1.75)]),
        curve("localRotation", [still(0), [0.3, 18, 0, -30], [0.9, 24, 0, -34], [1.4, 18, 0, -30], still(1.75)])]),
    # One shell: a quick tilt toward the loading port.
    "ShellReload": clip("Reload", 0.5, [curve("localRotation", [still(0), [0.2, 8, 0, -18], still(0.5)])]),
    # Coming up into the hand.
    "Ready": clip("Ready", 0.35, [curve("localRotation", [[0, 30, 0, 0], still(0.35)])]),
    "Neutral": clip("Neutral", 0.2, [curve("localPosition", [still(0), still(0.2)]),
                                     curve("localRotation", [still(0), still(0.2)])]),
    # Drawing a bow string or winding up a throw: held there until let go.
    "Pull": clip("Pull", 0.5, [curve("localPosition", [still(0), [0.5, 0.02, 0.03, -0.12]]),
                               curve("localRotation", [still(0), [0.5, -8, 0, 0]])], "ClampForever"),
    "Release": clip("Fire", 0.3, [curve("localPosition", [[0, 0.02, 0.03, -0.12], [0.08, 0, 0.02, 0.08], still(0.3)]),
                                  curve("localRotation", [[0, -8, 0, 0], [0.08, 10, 0, 0], still(0.3)])]),
    # A quick jab with the weapon in hand.
    "Melee": clip("Melee", 0.3, [curve("localPosition", [still(0), [0.1, -0.03, 0.02, 0.16], still(0.3)]),
                                 curve("localRotation", [still(0), [0.1, 10, -20, 0], still(0.3)])]),
    "MeleeSwingLeft": clip("MeleeSwingLeft", 0.4, [
        curve("localPosition", [[0, 0.08, 0.05, -0.05], [0.18, -0.22, -0.06, 0.12], still(0.4)]),
        curve("localRotation", [[0, -10, 40, 20], [0.18, 20, -60, -20], still(0.4)])]),
    "MeleeSwingRight": clip("MeleeSwingRight", 0.4, [
        curve("localPosition", [[0, -0.12, 0.08, -0.05], [0.18, 0.12, -0.08, 0.12], still(0.4)]),
        curve("localRotation", [[0, -10, -50, -25], [0.18, 25, 45, 25], still(0.4)])]),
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


def clip_set(name, values):
    """The clip files of one weapon model."""
    if values.get("unarmed"):
        return []
    melee = values.get("meleeSwingDelay", 0) > 0
    release = values.get("fireOnRelease", False)
    if melee:
        fire = []
    elif release:
        fire = ["Release"]
    elif name in ("Shotgun", "Sniper"):
        fire = ["HeavyFire"]
    elif name == "Pistol":
        fire = ["PistolFire"]
    else:
        fire = ["RifleFire"]
    reload = [] if melee or release else (["ShellReload"] if values.get("bulletsToReload", 30) < values.get("bulletsPerClip", 30) else ["MagazineReload"])
    swings = ["MeleeSwingLeft", "MeleeSwingRight"] if melee else []
    pull = ["Pull"] if release else []
    jab = ["Melee"] if values.get("offhandMeleeAttack") else []
    return [f"clips/weapons/{c}.json" for c in fire + reload + ["Ready", "Neutral"] + pull + jab + swings]


# ---- objects ------------------------------------------------------------------------------

def weapon_object(index, name, values):
    obj = {"name": name, "active": False, "position": list(PLACES[name]), "components": []}
    component = {"type": "WeaponBehavior"}
    component.update(values)
    if "reloadTime" in values and values.get("bulletsToReload") == values.get("bulletsPerClip"):
        # The magazine clip lasts 1.75 s; played faster or slower it ends with the reload.
        component["reloadAnimSpeed"] = round(WEAPON_CLIPS["MagazineReload"]["length"] / values["reloadTime"], 3)
    children = []
    if not values.get("unarmed"):
        component["weaponMesh"] = f"PlayerWeaponRig/Pivot/{name}/Model"
        children.append({"name": "Model", "components": [
            {"type": "Animation", "clips": clip_set(name, values), "playAutomatically": False}],
            "children": MODELS[name]})
    if name in MUZZLES:
        component["muzzleFlash"] = f"PlayerWeaponRig/Pivot/{name}/MuzzleFlash"
        children.append({"name": "MuzzleFlash", "active": False,
                         "position": [0, MUZZLE_HEIGHT.get(name, 0.015), MUZZLES[name] + 0.03],
                         "components": [{"type": "Light", "color": [1, 0.72, 0.35, 1], "intensity": 2.5, "range": 6}],
                         "children": [part("Flash", "Box", (0, 0, 0), (0.07, 0.07, 0.07), "flash", (0, 0, 45)),
                                      part("Cross", "Box", (0, 0, 0.02), (0.11, 0.025, 0.025), "flash")]})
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


def pooled(name, layer, parts, body=None, collider=None, extra=()):
    comps = list(extra)
    if body:
        comps.append(dict({"type": "Rigidbody"}, **body))
    if collider:
        comps.append(collider)
    return {"name": name, "layer": layer, "components": comps, "children": parts}


def pool_templates():
    return {
        "PoolSound": {"name": "PoolSound", "components": [
            {"type": "AudioSource", "playOnAwake": False, "spatialBlend": 1},
            {"type": "TempAudioTimer"}]},
        "PoolShell": pooled("PoolShell", 8, [part("Case", "Cylinder", (0, 0, 0), (0.011, 0.012, 0.011), "brass", (90, 0, 0))],
                            {"mass": 0.02}, {"type": "BoxCollider", "size": [0.012, 0.012, 0.025]}),
        "PoolArrow": pooled("PoolArrow", 8, [part("Shaft", "Box", (0, 0, 0), (0.008, 0.008, 0.7), "walnut"),
                                            part("Head", "Box", (0, 0, 0.36), (0.014, 0.014, 0.04), "steel", (0, 0, 45))],
                            {"mass": 0.05}, {"type": "BoxCollider", "size": [0.02, 0.02, 0.7], "isTrigger": True}),
        "PoolGrenade": pooled("PoolGrenade", 8, [part("Body", "Sphere", (0, 0, 0), (0.07, 0.09, 0.07), "olive")],
                              {"mass": 0.4}, {"type": "SphereCollider", "radius": 0.045}),
    }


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


if __name__ == "__main__":
    main()
