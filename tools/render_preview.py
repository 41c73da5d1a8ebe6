"""Renders the given models side by side into a PNG, to look them over.

    blender -b --factory-startup -P tools/render_preview.py -- OUT.png MODEL.glb[:CLIP[@SECONDS]] ...
        [--view front|side|fp|fpside] [--size 640x360]

Each model is imported, posed at the clip's time (when given) and lined up along X.
"fpside" looks at a first-person model from its right; "fp" puts the camera at the origin looking down the glTF −Z axis, as the game's
first-person view does. Cycles on the CPU renders, so no display is needed.
"""

import math
import sys

import bpy
import numpy
from mathutils import Vector

# Blender 3.4's glTF importer still names numpy's removed alias of bool.
if not hasattr(numpy, "bool"):
    numpy.bool = bool


def main(argv):
    out, rest = argv[0], argv[1:]
    view, size = "front", (640, 360)
    requests = []
    i = 0
    while i < len(rest):
        if rest[i] == "--view":
            view = rest[i + 1]
            i += 2
        elif rest[i] == "--size":
            size = tuple(int(v) for v in rest[i + 1].split("x"))
            i += 2
        else:
            requests.append(rest[i])
            i += 1
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    spacing = 1.1 if view != "fp" else 0
    for n, request in enumerate(requests):
        path, _, clip = request.partition(":")
        clip, _, when = clip.partition("@")
        before = set(bpy.data.objects)
        bpy.ops.import_scene.gltf(filepath=path)
        new = [o for o in bpy.data.objects if o not in before]
        roots = [o for o in new if o.parent is None]
        for o in roots:
            o.location.x += (n - (len(requests) - 1) / 2) * spacing
        for o in new:
            if o.type == 'ARMATURE' and o.animation_data:
                # The importer leaves its first clip on; a model named without a clip shows its rest pose.
                o.animation_data.action = next(
                    (a for a in bpy.data.actions if a.name == clip or a.name.startswith(clip + "_")), None) \
                    if clip else None
                for pb in o.pose.bones:
                    pb.location, pb.rotation_quaternion = (0, 0, 0), (1, 0, 0, 0)
        scene.frame_set(int(round(float(when or 0) * 30)))
    cam_data = bpy.data.cameras.new("cam")
    cam = bpy.data.objects.new("cam", cam_data)
    scene.collection.objects.link(cam)
    scene.camera = cam
    if view == "fp":
        cam.location = (0, 0, 0)
        cam.rotation_euler = (math.radians(90), 0, 0)
        cam_data.sensor_fit = 'VERTICAL'
        cam_data.angle = math.radians(60)  # the game's vertical field of view
        cam_data.clip_start = 0.01
    elif view == "fpside":
        cam.location = (0.9, 0.25, 0.25)
        look = Vector((0.05, 0.3, -0.12)) - Vector(cam.location)
        cam.rotation_euler = look.to_track_quat('-Z', 'Y').to_euler()
        cam_data.lens = 35
        cam_data.clip_start = 0.01
    elif view == "side":
        cam.location = (4.5, 0.0, 1.0)
        cam.rotation_euler = (math.radians(88), 0, math.radians(90))
        cam_data.lens = 35
    else:
        width = max(1.2, len(requests) * spacing)
        cam.location = (0, -3.2 - width * 1.1, 1.1)
        cam.rotation_euler = (math.radians(86), 0, 0)
        cam_data.lens = 40
    sun = bpy.data.objects.new("sun", bpy.data.lights.new("sun", 'SUN'))
    sun.data.energy = 3.0
    sun.rotation_euler = (math.radians(50), math.radians(10), math.radians(30))
    scene.collection.objects.link(sun)
    world = bpy.data.worlds.new("world")
    world.color = (0.35, 0.38, 0.42)
    scene.world = world
    if view in ("front", "side"):
        bpy.ops.mesh.primitive_plane_add(size=30, location=(0, 0, 0))
    scene.render.engine = 'CYCLES'
    scene.cycles.samples = 16
    scene.cycles.use_denoising = False
    scene.render.resolution_x, scene.render.resolution_y = size
    scene.render.resolution_percentage = 100
    scene.render.filepath = out
    bpy.ops.render.render(write_still=True)


if __name__ == "__main__":
    main(sys.argv[sys.argv.index("--") + 1:])
