#!/usr/bin/env python3
"""Writes the zombies' content: the body-part clips (content/clips/zombie/), the five
zombie templates (content/templates/Zombie1..5.json) and their materials; with --city
also the spawners, waypoint groups and placed zombies of City (which moves them to the
end of the scene and drops what others set on them since, so only on purpose). Run from
the repository root; the outputs are committed."""
import json
import os
import sys

CLIPS = "content/clips/zombie"
T = "content/templates"

# Rest pose of the parts (root at the feet): name -> (position, scale, collider kind).
PARTS = {
    "Hips": ([0, 0.95, 0], [0.38, 0.24, 0.24]),
    "Chest": ([0, 1.32, 0], [0.44, 0.5, 0.26]),
    "Head": ([0, 1.72, 0.02], [0.24, 0.26, 0.26]),
    "ArmL": ([-0.3, 1.3, 0], [0.12, 0.55, 0.12]),
    "ArmR": ([0.3, 1.3, 0], [0.12, 0.55, 0.12]),
    "LegL": ([-0.11, 0.45, 0], [0.15, 0.8, 0.15]),
    "LegR": ([0.11, 0.45, 0], [0.15, 0.8, 0.15]),
}
# Gold (and primary-weapon rounds) a kill pays: an ordinary kill and a headshot.
KILL_GOLD = 10
HEADSHOT_GOLD = 25

PARENT = {"Chest": "Hips", "Head": "Chest", "ArmL": "Chest", "ArmR": "Chest", "LegL": "Hips", "LegR": "Hips"}


def add(v, d):
    return [round(a + b, 4) for a, b in zip(v, d)]


def clip(name, length, wrap, keys):
    """keys: part -> list of (t, position offset, rotation) ."""
    curves = []
    for part, frames in keys.items():
        rest = PARTS[part][0]
        curves.append({"path": part, "property": "localPosition",
                       "keys": [[t] + add(rest, off) for t, off, _ in frames]})
        curves.append({"path": part, "property": "localRotation", "keys": [[t] + rot for t, _, rot in frames]})
    return {"name": name, "length": length, "wrapMode": wrap, "curves": curves}


Z = [0, 0, 0]


def stand(t):
    return {p: [(t, Z, Z)] for p in PARTS}


def gait(name, length, swing, lean, arms_forward):
    h = length / 2
    k = {
        "Hips": [(0, Z, Z), (h / 2, [0, 0.03, 0], Z), (h, Z, Z), (h * 1.5, [0, 0.03, 0], Z), (length, Z, Z)],
        "Chest": [(0, [0, 0, 0.05 * lean], [12 * lean, -6, 4]), (h, [0, 0, 0.05 * lean], [12 * lean, 6, -4]),
                  (length, [0, 0, 0.05 * lean], [12 * lean, -6, 4])],
        "Head": [(0, [0, -0.04 * lean, 0.12 * lean], [20 * lean, 0, 10]), (h, [0, -0.04 * lean, 0.12 * lean], [20 * lean, 0, -8]),
                 (length, [0, -0.04 * lean, 0.12 * lean], [20 * lean, 0, 10])],
        "LegL": [(0, [0, 0, 0.12 * swing], [-30 * swing, 0, 0]), (h, [0, 0, -0.12 * swing], [30 * swing, 0, 0]),
                 (length, [0, 0, 0.12 * swing], [-30 * swing, 0, 0])],
        "LegR": [(0, [0, 0, -0.12 * swing], [30 * swing, 0, 0]), (h, [0, 0, 0.12 * swing], [-30 * swing, 0, 0]),
                 (length, [0, 0, -0.12 * swing], [30 * swing, 0, 0])],
    }
    for arm, phase in (("ArmL", 0), ("ArmR", 1)):
        up = [0, 0.2, 0.3] if arms_forward else Z
        pitch = -80 if arms_forward else 0
        a = [(0, up, [pitch + 10 * (1 if phase else -1), 0, 0]), (h, up, [pitch - 10 * (1 if phase else -1), 0, 0]),
             (length, up, [pitch + 10 * (1 if phase else -1), 0, 0])]
        k[arm] = a
    return clip(name, length, "Loop", k)


def lying(t, face_down):
    # The body laid along z, on the ground: each part moved down and forward.
    rot = [-90 if face_down else 90, 0, 0]
    out = {}
    for p, (pos, _) in PARTS.items():
        out[p] = [(t, [0, -pos[1] + 0.15, (pos[1] - 0.2) * (1 if face_down else -1)], rot)]
    return out


def merge(*frames):
    out = {p: [] for p in PARTS}
    for f in frames:
        for p, v in f.items():
            out[p] += v
    return out


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def clips():
    write(f"{CLIPS}/idle.json", clip("idle", 2.4, "Loop", merge(
        stand(0), {"Chest": [(1.2, [0, -0.02, 0.02], [6, 0, 3])], "Head": [(1.2, [0, -0.03, 0.04], [15, 10, 6])]},
        {"ArmL": [(1.2, Z, [-8, 0, 4])], "ArmR": [(1.2, Z, [-6, 0, -4])]}, stand(2.4))))
    write(f"{CLIPS}/walk.json", gait("walk", 1.3, 0.7, 1, True))
    write(f"{CLIPS}/run.json", gait("run", 0.6, 1.2, 1.6, True))
    # The strike: both arms raised, then swung down at 0.35 s.
    strike = merge(stand(0), {
        "ArmL": [(0.2, [0, 0.35, 0.1], [-160, 0, 0]), (0.35, [0, 0.15, 0.35], [-70, 0, 0]), (0.8, Z, Z)],
        "ArmR": [(0.2, [0, 0.35, 0.1], [-160, 0, 0]), (0.35, [0, 0.15, 0.35], [-70, 0, 0]), (0.8, Z, Z)],
        "Chest": [(0.2, [0, 0, -0.04], [-10, 0, 0]), (0.35, [0, 0, 0.08], [25, 0, 0]), (0.8, Z, Z)],
        "Head": [(0.2, [0, 0, -0.04], [-10, 0, 0]), (0.35, [0, -0.06, 0.15], [25, 0, 0]), (0.8, Z, Z)]})
    strike = {p: sorted(v) for p, v in strike.items()}
    write(f"{CLIPS}/shoot.json", clip("shoot", 0.8, "Once", strike))
    write(f"{CLIPS}/gshot.json", clip("gshot", 0.4, "Once", merge(stand(0), {
        "Chest": [(0.1, [0, 0, -0.08], [-18, 0, 8])], "Head": [(0.1, [0, 0, -0.12], [-30, 0, 12])]}, stand(0.4))))
    write(f"{CLIPS}/die.json", clip("die", 1.2, "ClampForever", merge(stand(0), lying(1.2, False))))
    write(f"{CLIPS}/standup.json", clip("standup", 1.3, "Once", merge(lying(0, False), stand(1.3))))
    crawl = merge(lying(0, True))
    for i, (t, s) in enumerate([(0.6, 1), (1.2, 0)]):
        for arm, sign in (("ArmL", 1), ("ArmR", -1)):
            pos = PARTS[arm][0]
            crawl[arm].append((t, [0, -pos[1] + 0.15, pos[1] + 0.25 * sign * (1 if s else -1)], [-90, 0, 0]))
        for leg, sign in (("LegL", 1), ("LegR", -1)):
            pos = PARTS[leg][0]
            crawl[leg].append((t, [0.05 * sign, -pos[1] + 0.15, pos[1] - 0.2], [-90, 0, 15 * sign * (1 if s else -1)]))
        for p in ("Hips", "Chest", "Head"):
            crawl[p].append((t, crawl[p][0][1], crawl[p][0][2]))
    write(f"{CLIPS}/crawling.json", clip("crawling", 1.2, "Loop", crawl))
    attack = merge(lying(0, True))
    for arm in ("ArmL", "ArmR"):
        pos = PARTS[arm][0]
        attack[arm] += [(0.35, [0, -pos[1] + 0.5, pos[1] + 0.4], [-140, 0, 0]), (0.8, attack[arm][0][1], [-90, 0, 0])]
    for p in ("Hips", "Chest", "Head", "LegL", "LegR"):
        attack[p].append((0.8, attack[p][0][1], attack[p][0][2]))
    write(f"{CLIPS}/crawlingattack.json", clip("crawlingattack", 0.8, "Once", attack))
    dead = merge(lying(0, True))
    for p in PARTS:
        off, rot = dead[p][0][1], dead[p][0][2]
        dead[p].append((1.0, [off[0] * 1.4, off[1] - 0.05, off[2]], [rot[0], 0, 20]))
    write(f"{CLIPS}/crawlingdead.json", clip("crawlingdead", 1.0, "ClampForever", dead))


CLIP_NAMES = ["idle", "walk", "run", "shoot", "gshot", "die", "standup", "crawling", "crawlingattack", "crawlingdead"]


def material(name, rgb):
    write(f"content/zombies/{name}.material", {"shader": "Standard", "parameters": {"_Color": rgb + [1]}})


def zombie_template():
    root = "Zombie1"
    children = [
        {"name": "Score", "active": False, "position": [0, 2.3, 0],
         "components": [{"type": "TextMesh", "text": "+ GOLD", "characterSize": 0.1, "color": [1, 0.85, 0.2, 1]},
                        {"type": "Score", "score": KILL_GOLD}]},
        {"name": "Blood", "active": False, "position": [0, 1.3, 0], "scale": [0.5, 0.5, 0.5],
         "components": [{"type": "MeshFilter", "primitive": "Sphere"},
                        {"type": "MeshRenderer", "materials": ["zombies/blood.material"]}]},
        {"name": "Headshot", "active": False, "position": [0, 2.3, 0],
         "components": [{"type": "TextMesh", "text": "HEADSHOT", "characterSize": 0.1, "color": [1, 0.2, 0.1, 1]},
                        {"type": "Scoreheadshot", "score": HEADSHOT_GOLD}]},
    ]
    looks = {"Head": "skin", "Chest": "shirt", "Hips": "trousers", "ArmL": "skin", "ArmR": "skin",
             "LegL": "trousers", "LegR": "trousers"}
    for part, (pos, scale) in PARTS.items():
        comps = [
            {"type": "MeshFilter", "primitive": "Sphere" if part == "Head" else "Box"},
            {"type": "MeshRenderer", "materials": [f"zombies/{looks[part]}.material"]},
            {"type": "SphereCollider", "radius": 0.5} if part == "Head" else {"type": "BoxCollider"},
            {"type": "Rigidbody", "isKinematic": True, "mass": 8 if part in ("Chest", "Hips") else 3},
            {"type": "LocationDamage", "AIComponent": root,
             "damageMultiplier": 3 if part == "Head" else (1 if part in ("Chest", "Hips") else 0.6)},
        ]
        if part == "Head":
            comps[-1]["headShot"] = "audio/headshot.wav"
        if part in PARENT:
            comps.append({"type": "CharacterJoint", "connectedBody": f"{root}/{PARENT[part]}",
                          "anchor": [0, -0.5 if part not in ("LegL", "LegR") else 0.5, 0],
                          "swing1Limit": 30, "swing2Limit": 30})
        # Every body part bleeds when hit.
        children.append({"name": part, "tag": "Flesh", "layer": 13, "position": pos, "scale": scale, "components": comps})
    return {
        "name": root,
        "layer": 13,
        "components": [
            # Far from the camera a crowd's poses are written every second or fourth frame.
            {"type": "Animation", "playAutomatically": False, "reducedRateDistance": 25,
             "clips": [f"clips/zombie/{c}.json" for c in CLIP_NAMES]},
            {"type": "AI", "factionNum": 2, "walkSpeed": 1, "runSpeed": 4, "shootRange": 2.2, "attackRange": 30,
             "eyeHeight": 1.65, "walkStepTime": 0.65, "runStepTime": 0.32, "footStepVol": 0.4,
             "footSteps": ["audio/zombie_step_1.wav", "audio/zombie_step_2.wav", "audio/zombie_step_3.wav"],
             "alertSnds": ["audio/zombie_alert_1.wav", "audio/zombie_alert_2.wav"],
             "tauntSnds": ["audio/zombie_idle_1.wav", "audio/zombie_idle_2.wav"]},
            {"type": "CharacterDamage", "initialHitPoints": 300, "removeBody": True, "bodyStayTime": 15,
             "sloMoDeathChance": 0.1, "dieSound": "audio/zombie_death_1.wav", "Headshotcheck": f"{root}/Head"},
            {"type": "NPCAttack", "damage": 8, "isMeleeAttack": True, "inaccuracy": 0.3,
             "firesnd": "audio/zombie_attack_1.wav"},
            {"type": "RemoveBody"},
            {"type": "NavMeshAgent", "radius": 0.4, "height": 1.9, "angularSpeed": 360, "reducedRateDistance": 25},
        ],
        "children": children,
    }


VARIANTS = {
    # name: (walk, run, hit points, reach, damage, scale, shirt)
    "Zombie2": (1.4, 5, 260, 2.2, 7, [1, 1, 1], "shirt2"),
    "Zombie3": (0.7, 3, 420, 2.6, 12, [1.15, 1.12, 1.15], "shirt3"),
    "Zombie4": (1.8, 6, 200, 2.0, 6, [0.9, 0.95, 0.9], "shirt4"),
    "Zombie5": (1.0, 4.5, 340, 2.4, 10, [1.05, 1.05, 1.05], "shirt5"),
}


def main():
    os.makedirs(CLIPS, exist_ok=True)
    os.makedirs("content/zombies", exist_ok=True)
    clips()
    for name, rgb in {"skin": [0.45, 0.55, 0.38], "shirt": [0.35, 0.3, 0.25], "trousers": [0.2, 0.22, 0.3],
                      "blood": [0.5, 0.02, 0.02], "shirt2": [0.5, 0.15, 0.12], "shirt3": [0.15, 0.3, 0.18],
                      "shirt4": [0.6, 0.6, 0.55], "shirt5": [0.2, 0.25, 0.45]}.items():
        material(name, rgb)
    write(f"{T}/Zombie1.json", zombie_template())
    for name, (walk, run, hp, reach, dmg, scale, shirt) in VARIANTS.items():
        write(f"{T}/{name}.json", {
            "template": "Zombie1", "name": name, "scale": scale,
            "override": {"AI.walkSpeed": walk, "AI.runSpeed": run, "AI.shootRange": reach,
                         "CharacterDamage.initialHitPoints": hp, "NPCAttack.damage": dmg,
                         "Chest:MeshRenderer.materials": [f"zombies/{shirt}.material"],
                         "NPCAttack.firesnd": "audio/zombie_attack_2.wav",
                         "CharacterDamage.dieSound": "audio/zombie_death_2.wav"}})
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
