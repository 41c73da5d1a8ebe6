"""A small low-poly mesh builder: tubes, boxes, ellipsoids and extruded profiles with
UVs, material slots and bone weights, turned into one Blender mesh object.

Coordinates are Blender's (Z up). Each primitive takes the weights of its vertices as
a {bone: weight} dict, or for tubes one dict a ring, so a limb bends smoothly at its
joint while a hand or a gun part stays rigid. UVs are in metres times the primitive's
`uv` scale, so the tiling textures keep one density across a model.
"""

import math

import bpy
from mathutils import Matrix, Vector


def _perpendicular(axis):
    # Any unit vector at right angles to `axis`, picked without a branch near the poles.
    hint = Vector((1, 0, 0)) if abs(axis.x) < 0.9 else Vector((0, 1, 0))
    return axis.cross(hint).normalized()


class MeshBuilder:
    def __init__(self):
        self.verts = []       # Vector
        self.weights = []     # {bone: weight} per vertex
        self.faces = []       # (vertex indices, uvs, material index, smooth)
        self.materials = []   # material names, in slot order

    # ---- basics ----
    def _mat(self, name):
        if name not in self.materials:
            self.materials.append(name)
        return self.materials.index(name)

    def _vert(self, co, weights):
        self.verts.append(Vector(co))
        self.weights.append(dict(weights or {}))
        return len(self.verts) - 1

    def face(self, indices, uvs, material, smooth=False):
        self.faces.append((tuple(indices), [tuple(uv) for uv in uvs], self._mat(material), smooth))

    def triangle_count(self):
        return sum(len(f[0]) - 2 for f in self.faces)

    # ---- primitives ----
    def tube(self, points, radii, material, weights, sides=8, cap_start=True, cap_end=True,
             uv=1.0, up=None, smooth=True):
        """A tube through `points` with a cross-section ellipse per point: radii[i] is r
        or (r_side, r_up), measured along the ring's side vector and its `up` vector
        (default: any perpendicular, carried along the tube). `weights` is one dict for
        every ring or a list of one dict a ring."""
        points = [Vector(p) for p in points]
        n = len(points)
        if isinstance(weights, dict):
            weights = [weights] * n
        radii = [(r, r) if isinstance(r, (int, float)) else tuple(r) for r in radii]
        rings = []
        length = 0.0
        side = None
        for i, p in enumerate(points):
            a = points[min(i + 1, n - 1)] - points[max(i - 1, 0)]
            axis = a.normalized()
            if up is not None:
                side = Vector(up).cross(axis).normalized()
            elif side is None:
                side = axis.cross(_perpendicular(axis)).normalized()
            else:
                side = (side - axis * side.dot(axis)).normalized()  # carried along the bends
            # (side, upv, axis) is right-handed, so rings wind with their faces outward.
            upv = axis.cross(side).normalized()
            ring = []
            for k in range(sides):
                t = 2 * math.pi * k / sides
                co = p + side * (math.cos(t) * radii[i][0]) + upv * (math.sin(t) * radii[i][1])
                ring.append(self._vert(co, weights[i]))
            if i > 0:
                length += (points[i] - points[i - 1]).length
            rings.append((ring, length))
        circumference = 2 * math.pi * max(max(r) for r in radii)
        for i in range(n - 1):
            (r0, l0), (r1, l1) = rings[i], rings[i + 1]
            for k in range(sides):
                k1 = (k + 1) % sides
                u0, u1 = k / sides * circumference * uv, (k + 1) / sides * circumference * uv
                self.face((r0[k], r0[k1], r1[k1], r1[k]),
                          ((u0, l0 * uv), (u1, l0 * uv), (u1, l1 * uv), (u0, l1 * uv)), material, smooth)
        if cap_start:
            self._cap(rings[0][0][::-1], material, uv)
        if cap_end:
            self._cap(rings[-1][0], material, uv)

    def _cap(self, ring, material, uv):
        cos = [self.verts[i] for i in ring]
        centre = sum(cos, Vector()) / len(cos)
        uvs = [((c - centre).x * uv + 0.5, ((c - centre).y + (c - centre).z) * uv + 0.5) for c in cos]
        self.face(ring, uvs, material)

    def box(self, centre, size, material, weights, xf=None, uv=1.0, taper=None):
        """A box of `size` (x, y, z) about `centre`, turned by the 3 × 3 (or 4 × 4) `xf`;
        `taper` (sx, sy) scales the top (+z) face."""
        sx, sy, sz = (s / 2 for s in size)
        tx, ty = taper or (1, 1)
        rot = (xf.to_3x3() if xf is not None else Matrix.Identity(3))
        corners = []
        for z in (-sz, sz):
            for y in (-sy, sy):
                for x in (-sx, sx):
                    k = (tx, ty) if z > 0 else (1, 1)
                    corners.append(Vector(centre) + rot @ Vector((x * k[0], y * k[1], z)))
        idx = [self._vert(c, weights) for c in corners]
        quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
        for q in quads:
            self._planar_face([idx[i] for i in q], material, uv)

    def _planar_face(self, indices, material, uv, smooth=False):
        cos = [self.verts[i] for i in indices]
        normal = (cos[1] - cos[0]).cross(cos[2] - cos[0])
        if normal.length < 1e-12 and len(cos) > 3:
            normal = (cos[2] - cos[0]).cross(cos[3] - cos[0])
        ax = max(range(3), key=lambda i: abs(normal[i]))
        a, b = [(1, 2), (0, 2), (0, 1)][ax]
        self.face(indices, [(c[a] * uv, c[b] * uv) for c in cos], material, smooth)

    def ellipsoid(self, centre, radii, material, weights, segments=8, rings=6, uv=1.0, xf=None, smooth=True):
        rot = (xf.to_3x3() if xf is not None else Matrix.Identity(3))
        c = Vector(centre)
        top = self._vert(c + rot @ Vector((0, 0, radii[2])), weights)
        bottom = self._vert(c + rot @ Vector((0, 0, -radii[2])), weights)
        grid = []
        for r in range(1, rings):
            phi = math.pi * r / rings
            row = []
            for s in range(segments):
                th = 2 * math.pi * s / segments
                local = Vector((math.sin(phi) * math.cos(th) * radii[0], math.sin(phi) * math.sin(th) * radii[1],
                                math.cos(phi) * radii[2]))
                row.append(self._vert(c + rot @ local, weights))
            grid.append(row)
        circ = 2 * math.pi * max(radii[0], radii[1]) * uv
        h = math.pi * radii[2] * uv
        for s in range(segments):
            s1 = (s + 1) % segments
            u0, u1 = s / segments * circ, (s + 1) / segments * circ
            self.face((top, grid[0][s], grid[0][s1]), ((u0, 0), (u0, h / rings), (u1, h / rings)), material, smooth)
            for r in range(rings - 2):
                v0, v1 = (r + 1) / rings * h, (r + 2) / rings * h
                self.face((grid[r][s], grid[r + 1][s], grid[r + 1][s1], grid[r][s1]),
                          ((u0, v0), (u0, v1), (u1, v1), (u1, v0)), material, smooth)
            self.face((bottom, grid[-1][s1], grid[-1][s]), ((u1, h), (u1, h * (rings - 1) / rings),
                                                             (u0, h * (rings - 1) / rings)), material, smooth)

    def prism(self, profile, material, weights, origin=(0, 0, 0), axes=((0, 1, 0), (0, 0, 1)),
              thickness=0.02, uv=1.0, bevel=0.0):
        """A flat shape extruded on both sides of its plane: `profile` is a list of
        (a, b) points (counter-clockwise) along `axes` (two unit vectors); the shape is
        `thickness` thick along their cross product. A non-zero `bevel` shrinks the two
        faces by that much for a chamfered edge."""
        o = Vector(origin)
        ua, ub = Vector(axes[0]), Vector(axes[1])
        normal = ua.cross(ub).normalized()
        pts = [Vector(p) for p in profile]
        centre = sum(pts, Vector((0, 0))) / len(pts)

        def layer(offset, shrink):
            out = []
            for p in pts:
                d = p - centre
                q = p - d.normalized() * shrink if d.length > shrink * 2 else p
                out.append(self._vert(o + ua * q.x + ub * q.y + normal * offset, weights))
            return out

        half = thickness / 2
        if bevel > 0:
            layers = [layer(-half, bevel), layer(-half + bevel, 0), layer(half - bevel, 0), layer(half, bevel)]
        else:
            layers = [layer(-half, 0), layer(half, 0)]
        flat_uv = lambda p: (p.x * uv, p.y * uv)
        self.face(layers[0][::-1], [flat_uv(p) for p in pts[::-1]], material)
        self.face(layers[-1], [flat_uv(p) for p in pts], material)
        m = len(pts)
        for li in range(len(layers) - 1):
            lo, hi = layers[li], layers[li + 1]
            run = 0.0
            for k in range(m):
                k1 = (k + 1) % m
                seg = (pts[k1] - pts[k]).length
                self.face((lo[k], lo[k1], hi[k1], hi[k]),
                          ((run * uv, 0), ((run + seg) * uv, 0), ((run + seg) * uv, thickness * uv),
                           (run * uv, thickness * uv)), material)
                run += seg

    def cylinder(self, a, b, radius, material, weights, sides=8, uv=1.0, smooth=True, caps=True):
        """A straight round tube from point `a` to point `b`."""
        self.tube([a, b], [radius, radius], material, weights, sides=sides, uv=uv, smooth=smooth,
                  cap_start=caps, cap_end=caps)

    # ---- to Blender ----
    def build(self, name, materials):
        """One mesh object with the material slots `materials[name]` and a vertex
        group per weighted bone."""
        mesh = bpy.data.meshes.new(name)
        mesh.from_pydata([tuple(v) for v in self.verts], [], [f[0] for f in self.faces])
        uv_layer = mesh.uv_layers.new(name="UVMap")
        loop = 0
        for poly, (indices, uvs, mat, smooth) in zip(mesh.polygons, self.faces):
            poly.material_index = mat
            poly.use_smooth = smooth
            for k in range(len(indices)):
                uv_layer.data[loop + k].uv = uvs[k]
            loop += len(indices)
        for m in self.materials:
            mesh.materials.append(materials[m])
        mesh.validate(clean_customdata=False)
        obj = bpy.data.objects.new(name, mesh)
        bpy.context.scene.collection.objects.link(obj)
        groups = {}
        for i, w in enumerate(self.weights):
            total = sum(w.values())
            for bone, value in sorted(w.items()):
                if value <= 0:
                    continue
                if bone not in groups:
                    groups[bone] = obj.vertex_groups.new(name=bone)
                groups[bone].add([i], value / total, 'REPLACE')
        return obj


def blend(a, b, t):
    """Weights that move from bone `a` to bone `b` as t goes 0 → 1."""
    if t <= 0:
        return {a: 1.0}
    if t >= 1:
        return {b: 1.0}
    return {a: 1.0 - t, b: t}


def merged(target, source, xf, weights=None):
    """Copies `source`'s faces into `target`, each vertex moved by the 4 × 4 `xf` and,
    with `weights`, given those weights instead of its own."""
    base = len(target.verts)
    for co, w in zip(source.verts, source.weights):
        target._vert(xf @ co, weights if weights is not None else w)
    for indices, uvs, mat, smooth in source.faces:
        target.face([base + i for i in indices], uvs, source.materials[mat], smooth)
