"""Centre lines, baking and JSON output for the track scenes.

A track is a closed list of control points (x, y, z); the handles are made here so that the
curve runs smoothly through every point (direction from the neighbours, length a share of the
chord on each side). The same cubic Bézier sampling as the game's Curve3D gives the baked
polyline used to place the distance settings and to check the layout before writing.
"""
import json
import math

TILE = 250.0  # largest ground collider box
BAKE_STEP = 0.5  # metres between baked points here (the game bakes finer; offsets agree closely)


def v_add(a, b): return (a[0] + b[0], a[1] + b[1], a[2] + b[2])
def v_sub(a, b): return (a[0] - b[0], a[1] - b[1], a[2] - b[2])
def v_mul(a, s): return (a[0] * s, a[1] * s, a[2] * s)
def v_len(a): return math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
def v_norm(a):
    n = v_len(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 0.0, 0.0)
def plan_dist(a, b): return math.hypot(a[0] - b[0], a[2] - b[2])


def r2(x):
    v = round(x, 2)
    return 0.0 if v == 0 else v


class Curve:
    """Closed cubic Bézier loop through control points with automatic handles."""

    def __init__(self, points, smooth=0.36):
        self.points = [tuple(float(c) for c in p) for p in points]
        n = len(self.points)
        self.handles = []
        for i in range(n):
            p = self.points[i]
            prev = self.points[(i - 1) % n]
            nxt = self.points[(i + 1) % n]
            s = smooth[i] if isinstance(smooth, (list, tuple)) else smooth
            d = v_norm(v_sub(nxt, prev))
            lin = v_len(v_sub(p, prev)) * s
            lout = v_len(v_sub(nxt, p)) * s
            hin, hout = v_mul(d, -lin), v_mul(d, lout)
            # Heights: a monotone slope (zero at a crest, a dip or a flat point, the harmonic mean
            # between), so the road never overshoots below or above its control points - a dip
            # of a few centimetres would sink the road under the ground plane.
            dp = math.hypot(p[0] - prev[0], p[2] - prev[2])
            dn = math.hypot(nxt[0] - p[0], nxt[2] - p[2])
            sp = (p[1] - prev[1]) / dp if dp > 1e-9 else 0.0
            sn = (nxt[1] - p[1]) / dn if dn > 1e-9 else 0.0
            m = 2.0 / (1.0 / sp + 1.0 / sn) if sp * sn > 0 else 0.0
            hin = (hin[0], -m * math.hypot(hin[0], hin[2]), hin[2])
            hout = (hout[0], m * math.hypot(hout[0], hout[2]), hout[2])
            self.handles.append((hin, hout))
        self._bake()

    def segment_point(self, i, t):
        n = len(self.points)
        p0 = self.points[i]
        p3 = self.points[(i + 1) % n]
        p1 = v_add(p0, self.handles[i][1])
        p2 = v_add(p3, self.handles[(i + 1) % n][0])
        u = 1 - t
        return tuple(u * u * u * p0[k] + 3 * u * u * t * p1[k] + 3 * u * t * t * p2[k] + t * t * t * p3[k] for k in range(3))

    def _bake(self):
        pts = []
        self.point_offsets = []
        n = len(self.points)
        for i in range(n):
            # Fine sampling per segment, then resample at an even spacing.
            fine = [self.segment_point(i, k / 200.0) for k in range(201)]
            if i == 0:
                pts.append(fine[0])
            self.point_offsets.append(None)
            for q in fine[1:]:
                pts.append(q)
            self.point_offsets[i] = len(pts) - 201
        # cumulative lengths of the fine polyline
        cum = [0.0]
        for a, b in zip(pts, pts[1:]):
            cum.append(cum[-1] + v_len(v_sub(b, a)))
        self.length = cum[-1]
        self.point_offsets = [cum[j] for j in self.point_offsets]
        m = max(3, int(math.ceil(self.length / BAKE_STEP)))
        self.step = self.length / m
        baked = []
        j = 0
        for k in range(m):
            d = k * self.step
            while cum[j + 1] < d:
                j += 1
            seg = cum[j + 1] - cum[j]
            t = (d - cum[j]) / seg if seg > 0 else 0.0
            a, b = pts[j], pts[j + 1]
            baked.append(tuple(a[c] + (b[c] - a[c]) * t for c in range(3)))
        self.baked = baked

    def wrap(self, d):
        return d % self.length

    def at(self, d):
        d = self.wrap(d)
        k = d / self.step
        i = int(k) % len(self.baked)
        j = (i + 1) % len(self.baked)
        t = k - int(k)
        a, b = self.baked[i], self.baked[j]
        return tuple(a[c] + (b[c] - a[c]) * t for c in range(3))

    def forward(self, d):
        a = self.at(d)
        b = self.at(d + 2.0)
        return v_norm(v_sub(b, a))

    def right(self, d):
        f = self.forward(d)
        r = (-f[2], 0.0, f[0])
        return v_norm(r)

    def closest(self, p, plan=True):
        best, bd = 0.0, 1e18
        for i, q in enumerate(self.baked):
            dd = plan_dist(p, q) if plan else v_len(v_sub(p, q))
            if dd < bd:
                bd, best = dd, i * self.step
        return best, bd


class Track:
    def __init__(self, base, title, points, smooth=0.36):
        self.base = base
        self.title = title  # node name of the root
        self.curve = Curve(points, smooth)
        self.finish = 0.0  # curve offset of the finish line
        self.settings = {}
        self.decor = {}
        self.width = 12.0
        self.width_profile = None
        self.wide_spans = []  # curve offsets (from, to) where the road keeps its full fenced width
        self.skirt = 0.4
        self.skirt_profile = None
        self.road_material = "strasse"
        self.materials = {}
        self.nodes_before = []  # after environment and light, before TrackPath
        self.nodes_after = []   # after Road
        self.root_type = "RaceTrack"
        self.environment = None
        self.sun = None
        self.ground = None  # dict(material=..., size=..., center=(x, z), style="body"|"mesh")
        self.has_decor = True

    # distances from the finish line
    def dist(self, curve_offset):
        return self.curve.wrap(curve_offset - self.finish)

    def off(self, dist):
        return self.curve.wrap(self.finish + dist)

    def dist_near(self, x, z, y=None):
        if y is None:
            off, _ = self.curve.closest((x, 0, z))
        else:
            off, _ = self.curve.closest((x, y, z), plan=False)
        return self.dist(off)

    def dist_at_point(self, i):
        return self.dist(self.curve.point_offsets[i])

    def set_finish_point(self, i):
        self.finish = self.curve.point_offsets[i]

    def set_finish_dist(self, curve_offset):
        self.finish = self.curve.wrap(curve_offset)

    def to_json(self):
        c = self.curve
        pts = []
        for p, (hin, hout) in zip(c.points, c.handles):
            pts.append({"position": [r2(p[0]), r2(p[1]), r2(p[2])],
                        "in": [r2(hin[0]), r2(hin[1]), r2(hin[2])],
                        "out": [r2(hout[0]), r2(hout[1]), r2(hout[2])]})
        fin = c.at(self.finish)
        children = []
        if self.environment:
            children.append({"type": "WorldEnvironment", "name": "Umgebung", "environment": self.environment})
        if self.sun:
            children.append(dict({"type": "DirectionalLight3D", "name": "Sonne"}, **self.sun))
        children += self.nodes_before
        children.append({"type": "Path3D", "name": "TrackPath", "curve": {"bake_interval": 0.2, "points": pts}})
        children.append({"type": "MeshInstance3D", "name": "FinishLine", "position": [r2(fin[0]), r2(fin[1]), r2(fin[2])]})
        road = {"type": "Road", "name": "Road", "curve": "TrackPath", "width": self.width,
                "skirt": self.skirt, "uv_length": 12.0, "material": self.road_material}
        if self.width_profile:
            road["width_profile"] = [[r2(o), r2(w)] for o, w in self.width_profile]
        if self.skirt_profile:
            road["skirt_profile"] = [[r2(o), r2(w)] for o, w in self.skirt_profile]
        children.append(road)
        if self.ground:
            children.append(ground_node(self.ground))
        children += self.nodes_after
        if self.has_decor:
            d = {"type": "Decor", "name": "Decor"}
            if self.decor:
                d["settings"] = self.decor
            children.append(d)
        root = {"type": self.root_type, "name": self.title}
        if self.settings:
            root["settings"] = self.settings
        root["children"] = children
        return {"version": 1, "materials": self.materials, "root": root}

    def write(self, path):
        with open(path, "w", encoding="utf-8") as f:
            json.dump(self.to_json(), f, ensure_ascii=False, indent=1)
            f.write("\n")


def ground_node(g):
    """The off-road ground: a static body in "offroad" with a box collider whose top is at
    `top`, and a plane (or, for builders that read it, a box mesh) with the ground material."""
    sx, sz = g["size"]
    cx, cz = g.get("center", (0, 0))
    top = g.get("top", -0.05)
    thick = g.get("thick", 1.0)
    if g.get("style") == "box":
        # A box mesh named "Ground" whose material builders reuse; its body collides.
        return {"type": "MeshInstance3D", "name": "Ground", "position": [cx, r2(top - thick / 2), cz],
                "mesh": {"box": [sx, thick, sz]}, "material": g["material"], "cast_shadow": False,
                "children": [{"type": "StaticBody3D", "name": "Bodenkoerper", "groups": ["offroad"], "friction": 1.0,
                              "children": [{"type": "CollisionShape3D", "name": "Form",
                                            "shape": {"box": [sx, thick, sz]}}]}]}
    # The collider is tiled: ray tests against one very large box come out a few centimetres
    # off, enough to find the ground above a road that lies just over it.
    nx, nz = max(1, int(math.ceil(sx / TILE))), max(1, int(math.ceil(sz / TILE)))
    tx, tz = sx / nx, sz / nz
    shapes = []
    for i in range(nx):
        for j in range(nz):
            shapes.append({"type": "CollisionShape3D", "name": "Form%d" % (len(shapes) + 1),
                           "position": [r2(-sx / 2 + tx * (i + 0.5)), -thick / 2, r2(-sz / 2 + tz * (j + 0.5))],
                           "shape": {"box": [r2(tx), thick, r2(tz)]}})
    return {"type": "StaticBody3D", "name": "Ground", "groups": ["offroad"], "position": [cx, top, cz],
            "friction": 1.0,
            "children": shapes + [
                {"type": "MeshInstance3D", "name": "Boden", "mesh": {"plane": [sx, sz], "subdivide": [16, 16]},
                 "material": g["material"], "cast_shadow": False}]}


def spans(pairs):
    return [[r2(a), r2(b)] for a, b in pairs]


def dists(values):
    return [r2(v) for v in values]
