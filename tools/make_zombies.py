#!/usr/bin/env python3
"""Writes the zombies' content: the five zombie templates (content/templates/Zombie1..5.json),
each drawing one of the models of tools/make_models.py with its body parts on the
model's bones, and the blood's material; with --city
also the spawners, waypoint groups and placed zombies of City (which moves them to the
end of the scene and drops what others set on them since, so only on purpose). Run from
the repository root; the outputs are committed."""
import json
import math
import os
import sys

T = "content/templates"

# Gold (and primary-weapon rounds) a kill pays: an ordinary kill and a headshot.
KILL_GOLD = 10
HEADSHOT_GOLD = 25

# The skeleton every zombie model shares (tools/modelkit/characters.py): bone -> parent,
# from the hips up. Only bones on the way to a body part are written into the template;
# the model's renderer makes the rest.
BONE_PARENT = {
    "hips": None, "spine": "hips", "chest": "spine", "neck": "chest", "head": "neck",
    "upperarm_L": "chest", "lowerarm_L": "upperarm_L", "upperarm_R": "chest", "lowerarm_R": "upperarm_R",
    "upperleg_L": "hips", "lowerleg_L": "upperleg_L", "upperleg_R": "hips", "lowerleg_R": "upperleg_R",
}

# The body parts: a physics body on the bone, and below it an object of the part's name
# with its collider and LocationDamage. A bone's local y axis runs along the bone, so
# limb capsules stand along y, centred half-way down the bone. Each part hangs by a
# joint from the body of the nearest bone above it that has one, pivoting at `anchor`
# (bone space; the bone's own head unless given).
#   part: (bone, collider, mass, damage multiplier, anchor, (twist low, high), swing1, swing2)
PARTS = {
    "Hips": ("hips", {"type": "BoxCollider", "center": [0, 0.0, 0], "size": [0.34, 0.24, 0.24]}, 8, 1, None,
             None, 0, 0),
    "Chest": ("chest", {"type": "BoxCollider", "center": [0, 0.0, 0.0], "size": [0.38, 0.44, 0.24]}, 8, 1,
              [0, -0.2, 0], (-15, 15), 25, 20),
    "Head": ("head", {"type": "SphereCollider", "center": [0, 0.1, 0.01], "radius": 0.125}, 3, 3, None,
             (-40, 40), 35, 30),
}


def capsule(centre, radius, height):
    """A capsule standing along the bone (its local y)."""
    return {"type": "CapsuleCollider", "center": [0, centre, 0], "radius": radius, "height": height, "direction": 1}


# The limbs, one row for both sides: part -> (bone, collider, mass, multiplier, twist, swings).
LIMBS = {
    "Arm": ("upperarm", capsule(0.14, 0.055, 0.36), 2, (-40, 40), 70, 60),
    "Forearm": ("lowerarm", capsule(0.17, 0.05, 0.38), 1.5, (-10, 10), 60, 15),
    "Leg": ("upperleg", capsule(0.215, 0.08, 0.5), 5, (-20, 20), 50, 30),
    "Shin": ("lowerleg", capsule(0.22, 0.06, 0.5), 3, (-5, 5), 60, 10),
}
for _limb, (_bone, _shape, _mass, _twist, _swing1, _swing2) in LIMBS.items():
    for _side in ("L", "R"):
        PARTS[_limb + _side] = (f"{_bone}_{_side}", _shape, _mass, 0.6, None, _twist, _swing1, _swing2)

# How far the navigation mesh of a level baked with the default settings lies above its
# ground (its height cells are half of the 0.25 cells of a 0.5 agent radius).
FEET_BELOW_NAV_MESH = -0.125

BODY_BONES = {bone: part for part, (bone, *_rest) in PARTS.items()}

CLIP_NAMES = ["idle", "walk", "run", "shoot", "gshot", "die", "standup", "crawling", "crawlingattack", "crawlingdead"]

# Ground speed of a model's own walk and run at clip speed 1, in m/s: four strides of the
# 0.88 m leg a cycle, 4 × 0.88 × sin(stride) / cycle length (the gaits of
# tools/modelkit/characters.py). A zombie's clips are sped up or slowed to its agent's
# speed, within what still reads as the same gait.
GAITS = {
    # model: (walk cycle s, walk stride deg, run cycle s, run stride deg)
    "zombie_shambler": (1.9, 18, 0.95, 35),
    "zombie_lurcher": (1.4, 26, 0.8, 45),
    "zombie_brute": (1.6, 22, 0.9, 38),
    "zombie_twitcher": (1.1, 32, 0.65, 52),
    "zombie_limper": (1.5, 24, 0.85, 45),
}


def ground_speed(cycle, stride):
    return 4 * 0.88 * math.sin(math.radians(stride)) / cycle


def clip_speed(agent_speed, cycle, stride):
    return round(min(1.7, max(0.6, agent_speed / ground_speed(cycle, stride))), 3)


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def bone_path(bone):
    chain = []
    while bone:
        chain.append(bone)
        bone = BONE_PARENT[bone]
    return "/".join(reversed(chain))


def body_above(bone):
    bone = BONE_PARENT[bone]
    while bone and bone not in BODY_BONES:
        bone = BONE_PARENT[bone]
    return bone


def skeleton(root, model, girth):
    """The model's bones down to the body parts, each part below its bone."""
    objects = {}

    def bone_object(bone):
        if bone in objects:
            return objects[bone]
        obj = {"name": bone, "layer": 13, "components": [], "children": []}
        objects[bone] = obj
        parent = BONE_PARENT[bone]
        if parent:
            bone_object(parent)["children"].append(obj)
        return obj

    for part, (bone, collider, mass, multiplier, anchor, twist, swing1, swing2) in PARTS.items():
        obj = bone_object(bone)
        obj["components"].append({"type": "Rigidbody", "isKinematic": True, "mass": mass})
        above = body_above(bone)
        if above:
            obj["components"].append({
                "type": "CharacterJoint", "connectedBody": f"{root}/{model}/{bone_path(above)}",
                "anchor": anchor or [0, 0, 0], "axis": [0, 1, 0], "swingAxis": [1, 0, 0],
                "lowTwistLimit": twist[0], "highTwistLimit": twist[1], "swing1Limit": swing1, "swing2Limit": swing2})
        shape = dict(collider)
        # Heavier builds fill out their colliders front to back and their limbs a little,
        # never so far that a torso meets the arms hanging beside it.
        if "radius" in shape and part != "Head":
            shape["radius"] = round(shape["radius"] * min(girth, 1.1), 4)
        if "size" in shape:
            shape["size"] = [shape["size"][0], shape["size"][1], round(shape["size"][2] * girth, 4)]
        damage = {"type": "LocationDamage", "AIComponent": root, "damageMultiplier": multiplier}
        if part == "Head":
            damage["headShot"] = "audio/headshot.wav"
        # Every body part bleeds when hit.
        obj["children"].append({"name": part, "tag": "Flesh", "layer": 13, "components": [shape, damage]})

    def prune(obj):
        if not obj.get("components", True):
            del obj["components"]
        if obj.get("children"):
            for child in obj["children"]:
                prune(child)
        else:
            obj.pop("children", None)
        return obj

    return {"name": model, "layer": 13, "children": [prune(objects["hips"])]}


def zombie_template(name, model, look):
    walk, run, hp, reach, damage, scale, girth, attack_sound, death_sound = look
    walk_cycle, walk_stride, run_cycle, run_stride = GAITS[model]
    children = [
        {"name": "Score", "active": False, "position": [0, 2.3, 0],
         "components": [{"type": "TextMesh", "text": "+ GOLD", "characterSize": 0.1, "color": [1, 0.85, 0.2, 1]},
                        {"type": "Score", "score": KILL_GOLD}]},
        # A pool spreading on the ground where the body falls.
        {"name": "Blood", "active": False, "position": [0, 0.02, 0], "scale": [1.2, 0.03, 1.2],
         "components": [{"type": "MeshFilter", "primitive": "Sphere"},
                        {"type": "MeshRenderer", "materials": ["zombies/blood.material"]}]},
        {"name": "Headshot", "active": False, "position": [0, 2.3, 0],
         "components": [{"type": "TextMesh", "text": "HEADSHOT", "characterSize": 0.1, "color": [1, 0.2, 0.1, 1]},
                        {"type": "Scoreheadshot", "score": HEADSHOT_GOLD}]},
        skeleton(name, model, girth),
    ]
    file = f"models/{model}.glb"
    out = {
        "name": name,
        "layer": 13,
        "components": [
            {"type": "ModelRenderer", "model": file},
            # Far from the camera a crowd's poses are written every second or fourth frame.
            {"type": "Animation", "playAutomatically": False, "reducedRateDistance": 25,
             "clips": [f"{file}#{c}" for c in CLIP_NAMES]},
            {"type": "AI", "factionNum": 2, "walkSpeed": walk, "runSpeed": run, "shootRange": reach,
             "attackRange": 30, "eyeHeight": 1.65, "walkStepTime": 0.65, "runStepTime": 0.32, "footStepVol": 0.4,
             "walkAnimSpeed": clip_speed(walk, walk_cycle, walk_stride),
             "runAnimSpeed": clip_speed(run, run_cycle, run_stride),
             "footSteps": ["audio/zombie_step_1.wav", "audio/zombie_step_2.wav", "audio/zombie_step_3.wav"],
             "alertSnds": ["audio/zombie_alert_1.wav", "audio/zombie_alert_2.wav"],
             "tauntSnds": ["audio/zombie_idle_1.wav", "audio/zombie_idle_2.wav"]},
            {"type": "CharacterDamage", "initialHitPoints": hp, "removeBody": True, "bodyStayTime": 15,
             "sloMoDeathChance": 0.1, "dieSound": death_sound,
             "Headshotcheck": f"{name}/{model}/{bone_path('head')}/Head"},
            {"type": "NPCAttack", "damage": damage, "isMeleeAttack": True, "inaccuracy": 0.3,
             "firesnd": attack_sound},
            {"type": "RemoveBody"},
            # The walkable mesh lies one voxel (0.125 with the default bake) above the
            # ground it was baked from; the feet go on the ground, not on the mesh.
            {"type": "NavMeshAgent", "radius": 0.4, "height": 1.9, "angularSpeed": 360, "reducedRateDistance": 25,
             "baseOffset": FEET_BELOW_NAV_MESH},
        ],
        "children": children,
    }
    if scale != 1:
        out["scale"] = [scale, scale, scale]
    return out


ZOMBIES = {
    # name: (model, walk, run, hit points, reach, damage, scale, collider girth, attack sound, death sound)
    "Zombie1": ("zombie_shambler", 1, 4, 300, 2.2, 8, 1, 0.9, 1, 1),
    "Zombie2": ("zombie_lurcher", 1.4, 5, 260, 2.2, 7, 1, 1.05, 2, 2),
    "Zombie3": ("zombie_brute", 0.7, 3, 420, 2.6, 12, 1.08, 1.3, 2, 2),
    "Zombie4": ("zombie_twitcher", 1.8, 6, 200, 2.0, 6, 0.95, 0.95, 2, 2),
    "Zombie5": ("zombie_limper", 1.0, 4.5, 340, 2.4, 10, 1, 1.0, 2, 2),
}


def main():
    os.makedirs("content/zombies", exist_ok=True)
    write("content/zombies/blood.material", {"shader": "Standard", "parameters": {"_Color": [0.5, 0.02, 0.02, 1]}})
    for name, (model, walk, run, hp, reach, damage, scale, girth, attack, death) in ZOMBIES.items():
        look = (walk, run, hp, reach, damage, scale, girth, f"audio/zombie_attack_{attack}.wav",
                f"audio/zombie_death_{death}.wav")
        write(f"{T}/{name}.json", zombie_template(name, model, look))
    if "--city" in sys.argv[1:]:
        city()


def city():
    path = "content/scenes/City.json"
    with open(path) as f:
        scene = json.load(f)
    objs = [o for o in scene["objects"] if not o.get("name", "").startswith(("Spawner", "Route", "Zombie"))]
    for o in objs:
        if o.get("name") == "NPC Manager":
            o["components"] = [{"type": "NPCRegistry"}]
    routes = {"Route North": [[0, 0, 75], [-30, 0, 80], [30, 0, 80]], "Route East": [[40, 0, -10], [40, 0, 20], [60, 0, 0]]}
    for name, pts in routes.items():
        objs.append({"name": name, "components": [{"type": "WaypointGroup"}],
                     "children": [{"name": f"Point{i + 1}", "position": p} for i, p in enumerate(pts)]})
    prefabs = [{"template": f"Zombie{i}"} for i in range(1, 6)]
    for name, pos, route in (("Spawner North", [0, 0, 88], "Route North"), ("Spawner East", [70, 0, -30], "Route East")):
        objs.append({"name": name, "position": pos, "components": [
            {"type": "NPCSpawner", "NPCPrefab": prefabs, "waypointGroup": route, "maxActiveNpcs": 6}]})
    objs.append({"template": "Zombie3", "name": "Zombie Park", "position": [-35, 0, 0], "rotation": [0, 90, 0]})
    objs.append({"template": "Zombie1", "name": "Zombie Street", "position": [32, 0, 45], "rotation": [0, 270, 0]})
    scene["objects"] = objs
    write(path, scene)


if __name__ == "__main__":
    main()
