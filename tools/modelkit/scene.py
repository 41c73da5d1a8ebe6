"""Blender-side plumbing: an empty scene per model, materials over the texture files,
armatures, keyed clips (bone and object), and the glTF binary export."""

import math
import os

import bpy
from mathutils import Euler, Matrix, Quaternion, Vector

FPS = 30


def reset():
    """A scene with nothing in it, at FPS frames a second."""
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = FPS
    scene.frame_start = 0
    return scene


class Materials:
    """Principled materials keyed by name: a base colour texture from the texture folder
    multiplied by a base colour factor (the glTF exporter keeps both), plus metallic and
    roughness factors."""

    def __init__(self, texture_dir):
        self.texture_dir = texture_dir
        self.defs = {}
        self.made = {}

    def define(self, name, texture, tint=(1, 1, 1), metallic=0.0, roughness=0.8):
        self.defs[name] = (texture, tuple(tint), metallic, roughness)

    def __getitem__(self, name):
        if name not in self.made:
            self.made[name] = self._make(name, *self.defs[name])
        return self.made[name]

    def _image(self, texture):
        path = os.path.join(self.texture_dir, texture + ".png")
        for image in bpy.data.images:
            if image.filepath == path:
                return image
        image = bpy.data.images.load(path)
        image.name = texture
        return image

    def _make(self, name, texture, tint, metallic, roughness):
        mat = bpy.data.materials.new(name)
        mat.use_nodes = True
        nodes, links = mat.node_tree.nodes, mat.node_tree.links
        bsdf = nodes["Principled BSDF"]
        bsdf.inputs["Metallic"].default_value = metallic
        bsdf.inputs["Roughness"].default_value = roughness
        tex = nodes.new("ShaderNodeTexImage")
        tex.image = self._image(texture)
        if tint == (1, 1, 1):
            links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
        else:
            multiply = nodes.new("ShaderNodeMix")
            multiply.data_type = 'RGBA'
            multiply.blend_type = 'MULTIPLY'
            multiply.inputs[0].default_value = 1.0
            multiply.inputs[7].default_value = (*tint, 1.0)
            links.new(tex.outputs["Color"], multiply.inputs[6])
            links.new(multiply.outputs[2], bsdf.inputs["Base Color"])
        return mat


def armature(name, bones):
    """An armature object from (name, parent, head, tail) rows, in rest pose."""
    data = bpy.data.armatures.new(name)
    obj = bpy.data.objects.new(name, data)
    bpy.context.scene.collection.objects.link(obj)
    bpy.context.view_layer.objects.active = obj
    bpy.ops.object.mode_set(mode='EDIT')
    for bone_name, parent, head, tail in bones:
        eb = data.edit_bones.new(bone_name)
        eb.head, eb.tail, eb.roll = Vector(head), Vector(tail), 0.0
        if parent:
            eb.parent = data.edit_bones[parent]
            eb.use_connect = False
    bpy.ops.object.mode_set(mode='OBJECT')
    for pb in obj.pose.bones:
        pb.rotation_mode = 'QUATERNION'
    obj.animation_data_create()  # the exporter gathers an armature's clips through it
    return obj


def skin(mesh_obj, arm_obj):
    """Deforms the mesh by its vertex groups through the armature. The mesh is not
    parented to the armature, so the glTF skinned mesh is a root node as the format
    asks (a parent's transform would not move a skinned mesh)."""
    mod = mesh_obj.modifiers.new("Armature", 'ARMATURE')
    mod.object = arm_obj


def euler(deg):
    return Euler([math.radians(a) for a in deg], 'XYZ').to_quaternion()


def _fcurve(action, path, index, group, frames, values):
    fc = action.fcurves.new(data_path=path, index=index, action_group=group)
    fc.keyframe_points.add(len(frames))
    co = []
    for f, v in zip(frames, values):
        co += [f, v]
    fc.keyframe_points.foreach_set("co", co)
    fc.keyframe_points.foreach_set("interpolation", [1] * len(frames))  # LINEAR
    fc.update()


def _continuous(quats):
    # Neighbouring keys on the same hemisphere, so interpolation takes the short way.
    out = [quats[0]]
    for q in quats[1:]:
        out.append(-q if out[-1].dot(q) < 0 else q)
    return out


def bone_clip(arm_obj, name, duration, pose_at, step=2):
    """An action `name` of `duration` seconds keyed every `step` frames: pose_at(t)
    returns {bone: (rotation quaternion in armature axes, offset in armature axes)} for
    the bones it moves; returns the clip's length as keyed. A bone's rotation turns it about its joint in the pose of its
    parent, along the armature's own X (left), Y (back) and Z (up) axes, so poses read
    the same whatever way a bone points; bones left out stay at rest."""
    frames_total = max(1, round(duration * FPS))
    frames = list(range(0, frames_total, step)) + [frames_total]
    poses = [pose_at(f / FPS) for f in frames]
    action = bpy.data.actions.new(name)
    action.id_root = 'OBJECT'  # the exporter takes an armature's actions only when they say so
    action.use_fake_user = True
    for bone in arm_obj.data.bones:
        rest = bone.matrix_local.to_3x3()
        rest_inv = rest.inverted()
        rots, locs = [], []
        for pose in poses:
            q, offset = pose.get(bone.name, (Quaternion(), Vector()))
            rots.append((rest_inv @ q.to_matrix() @ rest).to_quaternion())
            locs.append(rest_inv @ Vector(offset))
        rots = _continuous(rots)
        base = f'pose.bones["{bone.name}"]'
        for i in range(4):
            _fcurve(action, base + ".rotation_quaternion", i, bone.name, frames, [q[i] for q in rots])
        for i in range(3):
            _fcurve(action, base + ".location", i, bone.name, frames, [v[i] for v in locs])
    return frames_total / FPS


def object_clip(obj, name, duration, transform_at, step=2):
    """An action `name` on an object, pushed on its own NLA track (the glTF exporter
    makes one animation a track): transform_at(t) returns (location, rotation
    quaternion) in the object's parent space; returns the clip's length as keyed."""
    frames_total = max(1, round(duration * FPS))
    frames = list(range(0, frames_total, step)) + [frames_total]
    keys = [transform_at(f / FPS) for f in frames]
    obj.rotation_mode = 'QUATERNION'
    action = bpy.data.actions.new(name)
    action.id_root = 'OBJECT'
    rots = _continuous([k[1] for k in keys])
    for i in range(3):
        _fcurve(action, "location", i, "Object Transforms", frames, [Vector(k[0])[i] for k in keys])
    for i in range(4):
        _fcurve(action, "rotation_quaternion", i, "Object Transforms", frames, [q[i] for q in rots])
    if obj.animation_data is None:
        obj.animation_data_create()
    track = obj.animation_data.nla_tracks.new()
    track.name = name
    track.strips.new(name, 0, action)
    obj.animation_data.action = None
    return frames_total / FPS


def export(path, frame_step=2):
    """Writes the scene as a glTF binary: skins, every action of the armature as a
    named clip, object clips by NLA track, base colour textures as the PNG files are."""
    bpy.ops.export_scene.gltf(
        filepath=path, check_existing=False, export_format='GLB', export_copyright="Hellwave",
        export_image_format='AUTO', export_texcoords=True, export_normals=True, export_tangents=False,
        export_materials='EXPORT', export_colors=False, export_cameras=False, export_lights=False,
        export_extras=False, export_yup=True, export_apply=False, export_animations=True,
        export_frame_range=False, export_force_sampling=True, export_frame_step=frame_step,
        export_nla_strips=True, export_optimize_animation_size=True, export_anim_single_armature=True,
        export_reset_pose_bones=True, export_current_frame=False, export_skins=True,
        export_all_influences=False, export_def_bones=False, export_morph=False,
        export_draco_mesh_compression_enable=False, use_selection=False, use_visible=False)
