#!/usr/bin/env python3
"""Gives every front-end scene (content/scenes/) the menus' one look.

    python3 tools/style_front_end.py          # rewrites the front-end scenes in place

The scenes keep their objects, names, handlers and component fields: this only sets
what they look like, so running it again changes nothing.

- The palette: buttons that lead on are blood red, those that choose are slate, those
  that spend gold are green; titles and gold are amber, other texts bone white.
- Each screen shows the backdrop picture behind everything, and a title.
- A lock overlay no longer hides what it locks: over the button it shows a padlock beside
  the locked weapon's, level's or map's name (taken from the button under it).
- The map buttons show a picture of their map (content/textures/maps/, made from the
  maps themselves by tools/make_map_pictures.sh), with the name on a band below.
- The title scene's backdrop is a picture of City that slowly drifts (its Animation
  plays clips/TitleDrift.json).
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "content", "scenes")

RED = [0.62, 0.11, 0.08, 1]
SLATE = [0.22, 0.22, 0.27, 0.96]
GREEN = [0.17, 0.40, 0.20, 1]
AMBER = [1, 0.80, 0.32, 1]
BONE = [0.93, 0.91, 0.86, 1]
LOCK_DIM = [0.09, 0.085, 0.10, 0.97]

# The maps' buttons and the gameplay scene each opens (the loading router's choice).
MAP_PICTURES = {"Jungle": "City", "Town": "Town", "Ice": "Hospital"}
TITLES = {
    "Menu": "Choose a map",
    "Levels": "City: choose a level",
    "Level2": "Town: choose a level",
    "Level3": "Hospital: choose a level",
    "Weapons": "Choose your primary weapon",
    "Weapons2": "Choose your secondary weapon",
}
FRONT_END = ["Main", "Menu", "Levels", "Level2", "Level3", "Weapons", "Weapons2", "Loading"]


def comp(obj, kind):
    for c in obj.get("components", []):
        if c["type"] == kind:
            return c
    return None


def rect(anchor_min, anchor_max, position, size, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
            "pivot": list(pivot), "anchoredPosition": list(position), "sizeDelta": list(size)}


def child(obj, name, components):
    """The child of that name, made when missing; its components replaced by these."""
    children = obj.setdefault("children", [])
    for c in children:
        if c["name"] == name:
            c["components"] = components
            return c
    c = {"name": name, "components": components}
    children.append(c)
    return c


def role_colour(obj):
    """The palette's colour for a button, from what its handler does."""
    button = comp(obj, "Button")
    call = button.get("onClick", {}).get("call", "") if button else ""
    handler = call.split(".")[-1]
    if handler.startswith("Buy") or handler == "ShowRewardedAdGold":
        return GREEN
    if handler.startswith("Back") or handler in ("Menu1",) or handler.endswith("Ammo") or handler.endswith("Damage"):
        return RED
    if handler.startswith("Level"):
        return RED
    return SLATE


MADE_HERE = {"Padlock", "Name", "Note", "Caption", "Backdrop", "ScreenTitle"}


def is_lock(obj):
    name = obj.get("name", "")
    return name not in MADE_HERE and comp(obj, "Button") is None and comp(obj, "Image") is not None and (
        name.endswith("lock") or name.startswith("Lock") or name.startswith("Unlock"))


def covered_button(objects, lock):
    """The button the lock lies over: the same rectangle (among the same siblings)."""
    spot = comp(lock, "RectTransform")
    for o in objects:
        r = comp(o, "RectTransform")
        if o is not lock and comp(o, "Button") and r and spot and r.get("anchoredPosition") == spot.get("anchoredPosition") \
                and r.get("sizeDelta") == spot.get("sizeDelta"):
            return o
    return None


def style_lock(lock, button, square):
    name = comp(button, "Text")["text"] if button and comp(button, "Text") else ""
    text = comp(lock, "Text")
    note = text["text"] if text and text["text"].startswith("Unlocks") else ""
    lock["components"] = [c for c in lock["components"] if c["type"] != "Text"]
    comp(lock, "Image")["color"] = LOCK_DIM
    padlock = {"type": "Image", "sprite": "textures/ui_padlock.png", "color": AMBER, "raycastTarget": False}
    label = {"type": "Text", "text": name, "fontSize": 26 if square else 24, "color": BONE}
    if square:
        # Padlock above the name, and what opens it below.
        child(lock, "Padlock", [rect((0.5, 0.5), (0.5, 0.5), (0, 34), (56, 56)), padlock])
        child(lock, "Name", [rect((0, 0.5), (1, 0.5), (0, -18), (0, 36)), label])
        if note:
            child(lock, "Note", [rect((0, 0.5), (1, 0.5), (0, -52), (0, 28)),
                                 {"type": "Text", "text": note, "fontSize": 20, "color": AMBER}])
    else:
        # A row: the padlock at the left, the name in the rest.
        child(lock, "Padlock", [rect((0, 0.5), (0, 0.5), (26, 0), (30, 30)), padlock])
        child(lock, "Name", [rect((0, 0), (1, 1), (22, 0), (-44, 0)), label])


def style_objects(objects, scene):
    for o in objects:
        image = comp(o, "Image")
        text = comp(o, "Text")
        if comp(o, "Button") and image:
            image["color"] = role_colour(o)
            if text:
                text["color"] = BONE
        elif text and o.get("name", "") == "GoldText":
            text["color"] = AMBER
    for o in objects:
        if is_lock(o):
            r = comp(o, "RectTransform")
            size = r.get("sizeDelta", [0, 0]) if r else [0, 0]
            square = size[1] >= 120 or (r and r.get("anchorMin") == [0, 0] and r.get("anchorMax") == [1, 1])
            style_lock(o, covered_button(objects, o), square)
        if o.get("children"):
            style_objects(o["children"], scene)


def style_map_buttons(objects):
    for o in objects:
        target = MAP_PICTURES.get(o.get("name", ""))
        if not target or not comp(o, "Button"):
            continue
        if not os.path.exists(os.path.join(HERE, "..", "content", "textures", "maps", target + ".png")):
            continue  # a map not built yet: no picture of it to show
        image = comp(o, "Image")
        image["sprite"] = f"textures/maps/{target}.png"
        image["color"] = [1, 1, 1, 1]
        text = comp(o, "Text")
        name = text["text"] if text else target
        o["components"] = [c for c in o["components"] if c["type"] != "Text"]
        band = child(o, "Caption", [rect((0, 0), (1, 0), (0, 24), (0, 48)),
                                    {"type": "Image", "color": [0.42, 0.07, 0.05, 0.8], "raycastTarget": False}])
        child(band, "Name", [rect((0, 0), (1, 1), (0, 0), (0, 0)), {"type": "Text", "text": name, "fontSize": 30, "color": BONE}])


def ensure_backdrop(doc, scene):
    objects = doc["objects"]
    names = [o.get("name", "") for o in objects]
    if "Background" in names:  # the level rows' own, given its picture by SliderMenu
        image = comp(objects[names.index("Background")], "Image")
        image["color"] = [1, 1, 1, 1]
        image["sprite"] = "textures/ui_backdrop.png"
        for o in objects:
            slider = comp(o, "SliderMenu")
            if slider:
                slider["Background"] = "textures/ui_backdrop.png"
        return
    picture = "textures/maps/City.png" if scene == "Main" else "textures/ui_backdrop.png"
    components = [rect((0, 0), (1, 1), (0, 0), (0, 0)),
                  {"type": "Image", "sprite": picture, "color": [0.55, 0.5, 0.5, 1] if scene == "Main" else [1, 1, 1, 1],
                   "raycastTarget": False}]
    if scene == "Main":
        components.append({"type": "Animation", "clips": ["clips/TitleDrift.json"], "clip": "clips/TitleDrift.json",
                           "playAutomatically": True, "wrapMode": 3})
    backdrop = {"name": "Backdrop", "components": components}
    if "Backdrop" in names:
        objects[names.index("Backdrop")] = backdrop
    else:
        # First of the drawn objects: everything else is drawn over it.
        first_ui = next((i for i, o in enumerate(objects) if comp(o, "RectTransform")), len(objects))
        objects.insert(first_ui, backdrop)


def ensure_title(doc, scene):
    if scene not in TITLES:
        return
    objects = doc["objects"]
    title = {"name": "ScreenTitle", "components": [rect((0.5, 1), (0.5, 1), (0, -44), (900, 60)),
                                                   {"type": "Text", "text": TITLES[scene], "fontSize": 38, "color": AMBER}]}
    names = [o.get("name", "") for o in objects]
    if "ScreenTitle" in names:
        objects[names.index("ScreenTitle")] = title
    else:
        at = names.index("Backdrop") + 1 if "Backdrop" in names else names.index("Background") + 1 if "Background" in names else len(objects)
        objects.insert(at, title)


def main():
    for scene in FRONT_END:
        path = os.path.join(SCENES, scene + ".json")
        with open(path) as f:
            doc = json.load(f)
        ensure_backdrop(doc, scene)
        ensure_title(doc, scene)
        style_objects(doc["objects"], scene)
        style_map_buttons(doc["objects"])
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
        print(scene)


if __name__ == "__main__":
    sys.exit(main())
