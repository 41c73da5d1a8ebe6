"""Builds Hellwave's models into content/models/ as glTF binaries, with the textures
they use drawn into content/textures/models/.

    blender -b --factory-startup -P tools/make_models.py
    blender -b --factory-startup -P tools/make_models.py -- --only zombie_brute,fp_ak47 --out DIR

Everything is made here from numbers: the characters' skeleton and clips, the weapons
and props, the textures. Running it again writes the same bytes. docs/models.md lists
what each file holds.
"""

import argparse
import os
import sys

TOOLS = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, TOOLS)

from modelkit import characters, props, scene, textures, weapons  # noqa: E402

ROOT = os.path.dirname(TOOLS)


def _models():
    """{file name: builder(materials) -> facts}, in the order they are written."""
    out = {}
    for name, traits in characters.ZOMBIES.items():
        out[name] = lambda mats, n=name, s=traits: characters.make_character(n, mats, s, characters.ZOMBIE_CLIPS)
    out["child"] = lambda mats: characters.make_character("child", mats, characters.CHILD, characters.HUMAN_CLIPS,
                                                          size=0.62)
    out["soldier"] = lambda mats: characters.make_soldier(mats)
    for name in weapons.WEAPONS:
        out["fp_" + name] = lambda mats, n=name: weapons.make_weapon(n, mats)
    for name, builder in props.PROPS.items():
        out[name] = builder
    return out


def main(argv):
    parser = argparse.ArgumentParser(prog="make_models.py")
    parser.add_argument("--only", default="", help="comma-separated model names")
    parser.add_argument("--out", default=os.path.join(ROOT, "content", "models"))
    parser.add_argument("--textures", default=os.path.join(ROOT, "content", "textures", "models"))
    args = parser.parse_args(argv)
    textures.write_all(args.textures)
    os.makedirs(args.out, exist_ok=True)
    models = _models()
    wanted = [n for n in args.only.split(",") if n] or list(models)
    unknown = [n for n in wanted if n not in models]
    if unknown:
        raise SystemExit(f"make_models.py: no model named {', '.join(unknown)}; known: {', '.join(models)}")
    for name in wanted:
        scene.reset()
        facts = models[name](scene.Materials(args.textures))
        path = os.path.join(args.out, name + ".glb")
        scene.export(path, frame_step=facts.get("frame_step", 2))
        clips = ", ".join(f"{c} {length:.2f}s" for c, length in sorted(facts.get("clips", {}).items()))
        print(f"MODEL {name}.glb {os.path.getsize(path)} bytes, {facts['triangles']} triangles; {clips}")


if __name__ == "__main__":
    main(sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else [])
