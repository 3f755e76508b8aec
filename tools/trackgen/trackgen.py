#!/usr/bin/env python3
"""Writes the track scenes scenes/tracks/<base>.json (all but the first track, which is kept by
hand) and the arena scenes scenes/arenas/<id>.json, checks each layout roughly and draws the
top-down picture of all centre lines.

    python3 tools/trackgen/trackgen.py [--check] [--picture out.png] [--header]

Each track is a closed list of control points (x, y, z) in world metres; distance settings are
placed from the baked curve (metres after the finish line), so moving a point keeps them where
they belong."""
import json
import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source folder clean

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from trackgen_core import Track, Curve, spans, dists, r2, plan_dist  # noqa: E402
from trackgen_check import check, picture, HALF_WIDTH, HILL_MARGIN, RAISED_STEP, FENCED_WIDTH  # noqa: E402
from landmarks import LANDMARKS, COASTLINE, COAST_MARGIN, write_header  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


# ---------------------------------------------------------------- looks shared by several tracks

def env(top, horizon, ground_h, ground_b, ambient=0.7, fog=None, density=0.0025, tonemap="aces"):
    return {"sky_top_color": top, "sky_horizon_color": horizon, "ground_horizon_color": ground_h,
            "ground_bottom_color": ground_b, "ambient_energy": ambient, "fog_color": fog or horizon,
            "fog_density": density, "tonemap": tonemap}


def sun(pitch=-48, yaw=-35, color="#fff1dc", energy=1.25):
    return {"rotation_degrees": [pitch, yaw, 0], "color": color, "energy": energy, "shadow": True}


def road_mat(color, texture, roughness=0.9):
    return {"color": color, "roughness": roughness, "metas": {"road_texture": texture}}


def ground_mat(color, texture):
    return {"color": color, "roughness": 1.0, "metas": {"ground_texture": texture}}


def day(t, sky="#3f6fb0", horizon="#c4d8e8", gh="#a9bba5", gb="#41533a"):
    t.environment = env(sky, horizon, gh, gb)
    t.sun = sun()


def extent(t, margin=60.0):
    xs = [p[0] for p in t.curve.baked]
    zs = [p[2] for p in t.curve.baked]
    cx, cz = (max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2
    sx, sz = max(xs) - min(xs) + 2 * margin, max(zs) - min(zs) + 2 * margin
    return cx, cz, sx, sz


def flat_ground(t, material, margin=160.0, top=-0.05):
    cx, cz, sx, sz = extent(t, margin)
    t.ground = {"material": material, "size": (r2(sx), r2(sz)), "center": (r2(cx), r2(cz)), "top": top}


def half_size(t, margin=40.0):
    xs = [abs(p[0]) for p in t.curve.baked] + [abs(p[2]) for p in t.curve.baked]
    return r2(max(xs) + margin)


def skirt_for(t, extra=1.0):
    return r2(max(0.4, max(p[1] for p in t.curve.baked) + extra))


def near_point(t, x, z):
    """Curve offset of the baked point nearest to (x, z)."""
    return t.curve.closest((x, 0, z))[0]


def span_around(t, x, z, half, y=None):
    d = t.dist_near(x, z) if y is None else t.dist_near(x, z, y)
    return (d - half, d + half)


def stand_beside(t, dist, side, model="grandStandCovered"):
    """A Decor landmark entry: a stand `side` metres right (negative: left) of the road at `dist`
    after the finish line, turned to face the road."""
    off = t.off(dist)
    p = t.curve.at(off)
    r = t.curve.right(off)
    x, z = p[0] + r[0] * side, p[2] + r[2] * side
    turn = math.degrees(math.atan2(p[0] - x, p[2] - z))
    return [model, [r2(x), 0.0, r2(z)], r2(turn), 8.0]


def ground_top(t):
    """Height of the off-road ground under the road, or None where there is none: the rainbow
    road floats, and the lagoon's road runs over open water (its scene has no ground, and its
    builder shapes none)."""
    if t.ground is None:
        return lambda p: None
    top = t.ground.get("top", -0.05)
    return lambda p: top


def raised_at(t):
    """Per baked point: whether the road stands higher above its ground than a car climbs back."""
    g = ground_top(t)
    out = []
    for p in t.curve.baked:
        top = g(p)
        out.append(top is None or p[1] - top > RAISED_STEP)
    return out


def road_widths(t, below=32.0, extra=3.0, reach=14.0):
    """Width profile: the road widens by up to `extra` metres in bends tighter than `below`
    metres radius (hairpins), and to FENCED_WIDTH wherever it stands raised (and `reach` metres
    either side), so a raised road runs out to the side walls and has no edge to fall off."""
    c = t.curve
    n = len(c.baked)
    k = max(1, int(round(6.0 / c.step)))
    raised = raised_at(t)
    kr = max(1, int(round(reach / c.step)))
    widths = []
    # stations stop 3 m short of the seam: the game's baked length may come out a little shorter
    for i in range(0, int((c.length - 3.0) / c.step), max(1, int(round(5.0 / c.step)))):
        a, b, q = c.baked[(i - k) % n], c.baked[i], c.baked[(i + k) % n]
        la, lb, lc = plan_dist(a, b), plan_dist(b, q), plan_dist(a, q)
        area2 = abs((b[0] - a[0]) * (q[2] - a[2]) - (b[2] - a[2]) * (q[0] - a[0]))
        r = la * lb * lc / (2 * area2) if area2 > 1e-9 else 1e9
        u = max(0.0, min(1.0, (below - r) / (below - 14.0)))
        w = t.width + extra * u * u * (3 - 2 * u)
        if any(raised[(i + j) % n] for j in range(-kr, kr + 1, max(1, kr // 6))):
            w = max(w, FENCED_WIDTH)
        if any(a <= i * c.step <= b for a, b in t.wide_spans):
            w = max(w, FENCED_WIDTH)
        widths.append((i * c.step, w))
    if all(abs(w - t.width) < 0.05 for _, w in widths):
        return
    if all(abs(w - widths[0][1]) < 0.05 for _, w in widths):
        t.width = widths[0][1]
        return
    # smooth over neighbours so the edge never steps, and keep only the corners of the profile
    sm = []
    for j in range(len(widths)):
        ws = [widths[(j + d) % len(widths)][1] for d in range(-3, 4)]
        sm.append((widths[j][0], max(ws)))
    prof = [sm[0]]
    for j in range(1, len(sm) - 1):
        if abs(sm[j][1] - sm[j - 1][1]) > 0.01 or abs(sm[j + 1][1] - sm[j][1]) > 0.01:
            prof.append(sm[j])
    prof.append(sm[-1])
    t.width_profile = prof


def deck_over_crossings(t, deck=1.2):
    """Skirt profile: an embankment down to the ground, but only a deck's thickness where the
    road passes over another stretch of itself, so the lower road runs underneath."""
    c = t.curve
    n = len(c.baked)
    top = ground_top(t)
    stride = max(1, int(round(2.0 / c.step)))
    idx = list(range(0, int((c.length - 3.0) / c.step), stride))
    prof = []
    for i in idx:
        p = c.baked[i]
        g = top(p)
        depth = max(t.skirt, p[1] - (g if g is not None else 0.0) + 0.3)
        for j in range(0, n, stride):
            gap = abs(j - i) * c.step
            if min(gap, c.length - gap) < 45:
                continue
            q = c.baked[j]
            if plan_dist(p, q) < 2 * HALF_WIDTH + 8.0 and p[1] - q[1] > 4.0:
                depth = deck
                break
        prof.append((i * c.step, depth))
    # keep a point only where a straight line from the last kept one would miss by 5 cm
    keep = [prof[0]]
    for j in range(1, len(prof) - 1):
        (o0, w0), (o2, w2) = keep[-1], prof[j + 1]
        if any(abs(w0 + (w2 - w0) * (o - o0) / (o2 - o0) - w) > 0.05 for o, w in prof[prof.index(keep[-1]) + 1:j + 1]):
            keep.append(prof[j])
    keep.append(prof[-1])
    t.skirt_profile = keep


def hill_ring(t):
    """The horizon (hills or skyline) starts beyond the road's real extent."""
    if t.settings.get("horizon", "hills") not in ("hills", "city"):
        return
    reach = max(math.hypot(p[0], p[2]) for p in t.curve.baked) + HALF_WIDTH
    t.settings["hill_radius"] = float(math.ceil(max(t.settings.get("hill_radius", 180.0), reach + HILL_MARGIN)))


def lerp(a, b, u):
    return a + (b - a) * u


# ---------------------------------------------------------------- the tracks

def bauernhof():
    P = [(-150, 0, -132), (-100, 0, -131), (-64, 0.9, -131.5), (-32, 2.4, -132), (-2, 0.9, -130),
         (17, 0, -118), (27, 0, -104), (33.5, 0, -90), (35.6, 0, -74), (38, 0, -58), (49, 0, -41), (70, 0, -29),
         (100, 0, -22), (140, 0.5, -20), (175, 1, -45), (210, 1.5, -80), (245, 2, -55), (250, 2.5, 10),
         (240, 2.0, 85), (195, 2.2, 132), (130, 1.2, 140), (55, 0.4, 128), (-10, 0, 100), (-70, 0, 75),
         (-135, 0.5, 60), (-205, 1.2, 25), (-232, 0.8, -45), (-210, 0.2, -112)]
    t = Track("bauernhof", "Bauernhof-Runde", P)
    entry = near_point(t, 34.3, -85.5)
    t.set_finish_dist(entry - 295.0)
    bridge = span_around(t, -32, -132, 11)
    t.settings = {
        "bridges": spans([bridge]),
        "mud": spans([span_around(t, -40, 75, 18), span_around(t, -150, 50, 16), span_around(t, 248, 40, 15)]),
        "cow_crossings": dists([t.dist_near(100, 138), t.dist_near(-225, -20)]),
        "off_track_limit": 34.0, "road_tufts": True, "offroad_max_speed": 18.0,
        "river_width": 0.0,  # the farm's own creek runs under the bridge
        # open side walls where the orchard lane leaves and rejoins the road
        "barrier_spans": spans([(305.0, 388.0), (408.0, t.curve.length + 285.0)]),
        "curb_color_a": [0.72, 0.5, 0.24], "curb_color_b": [0.93, 0.9, 0.8],
        "dust_color": [0.5, 0.42, 0.28, 0.5],
    }
    t.materials = {"feldweg": road_mat([0.55, 0.45, 0.32], "dirt"), "wiese": ground_mat([0.32, 0.52, 0.22], "Grass001")}
    t.road_material = "feldweg"
    t.skirt = skirt_for(t)
    day(t)
    flat_ground(t, "wiese")
    t.decor = {"scenery": ["treeLarge", "treeSmall", "bush", "farm", "treeLarge"], "world_half_size": half_size(t, 60)}
    return t


def herbstwald():
    P = [(-22, 2.4, -120), (10, 0.8, -131), (45, 0, -155), (70, 0.5, -190), (115, 1.5, -185), (160, 2.5, -140),
         (172, 2.5, -80), (125, 1.5, -55), (95, 0.5, -10), (88, 0, 30), (62, 0, 62), (20, 0, 92),
         (-5, 0, 140), (-55, 0.5, 172), (-110, 1.5, 160), (-150, 3, 120), (-175, 4, 55), (-180, 3.5, -30),
         (-160, 2, -90), (-115, 0.6, -110), (-65, 0.8, -114)]
    t = Track("herbstwald", "Herbstwald", P)
    t.set_finish_dist(near_point(t, -55, 172))
    bridge = span_around(t, -22, -120, 11)
    lake = (t.dist_near(95, -10), t.dist_near(62, 62))
    t.settings = {
        "bridges": spans([bridge]),
        # the forest's own creek runs under the bridge, so the track lays no river of its own
        "river_width": 0.0,
        "wet_leaf_span": [r2(lake[0]), r2(lake[1])],
        "weather": "leaves",
        "hill_color": [0.55, 0.42, 0.22],
        "curb_color_a": [0.8, 0.35, 0.1], "curb_color_b": [0.95, 0.88, 0.7],
        "road_tufts": True,
    }
    t.materials = {"waldweg": road_mat([0.24, 0.22, 0.21], "asphalt"), "waldboden": ground_mat([0.4, 0.33, 0.2], "Ground025")}
    t.road_material = "waldweg"
    t.skirt = skirt_for(t)
    t.environment = env("#5a7fae", "#e3cfa8", "#9c8a60", "#4a3a22", ambient=0.75, fog="#d9c6a0", density=0.004)
    t.sun = sun(-35, -60, "#ffd9a8", 1.15)
    flat_ground(t, "waldboden")
    t.decor = {"scenery": ["autumn", "autumn_bright", "autumn", "log", "bush"], "world_half_size": 210.0, "moss": 0.2}
    return t


def bergpass():
    d = (-0.63, 0.78)
    tunnel_a = (82.0, 27.0, 36.0)
    tunnel_b = (82.0 + d[0] * 70, 27.0, 36.0 + d[1] * 70)
    P = [(10, 0, -200), (90, 0, -218), (170, 0.5, -225), (235, 1.5, -195), (255, 3, -140), (240, 4.5, -95),
         (226, 6, -62), (216, 7.5, -30), (191, 8.5, -19), (166, 9.5, -36), (170, 11, -80), (170, 12.5, -112),
         (156, 13.5, -141), (128, 14.5, -138), (117, 16, -108), (124, 19, -65), (120, 22.5, -28), (104, 25.5, 6),
         tunnel_a, tunnel_b,
         (15, 25.5, 112), (-18, 23, 102), (-45, 19.5, 72), (-60, 15.5, 30), (-58, 11.5, -15), (-44, 7.5, -60),
         (-32, 4, -105), (-24, 1.5, -150), (-16, 0.3, -185)]
    t = Track("bergpass", "Bergpass", P, smooth=0.34)
    t.set_finish_point(0)
    tun = (t.dist_at_point(18), t.dist_at_point(19))
    t.settings = {
        "tunnels": spans([tun]), "tunnel_style": "rock", "edge_style": "mountain",
        "hill_color": [0.42, 0.46, 0.36], "hill_height": 60.0, "hill_radius": 260.0,
        "curb_color_a": [0.85, 0.12, 0.1], "curb_color_b": [0.95, 0.95, 0.93],
    }
    t.materials = {"passstrasse": road_mat([0.22, 0.22, 0.24], "asphalt"), "almwiese": ground_mat([0.36, 0.5, 0.28], "Grass001")}
    t.road_material = "passstrasse"
    t.skirt = skirt_for(t, 2.0)
    t.environment = env("#3d6db8", "#d2e2f0", "#a3b09b", "#3f4a36", ambient=0.75, density=0.0018)
    t.sun = sun(-50, -20)
    flat_ground(t, "almwiese", margin=200)
    t.decor = {"scenery": ["pine", "pine", "rock", "treeSmall"], "world_half_size": half_size(t, 60), "snow_cover": 0.15}
    return t


def wueste():
    # Threads between the canyon's fixed formations: the north straight south of the needles, the
    # east leg west of the needle at (148, 63), the hairpin round the wash's inner walls, back west
    # below the middle mesas, down between the needle at (9, -110) and the mesa at (-44, -149), and
    # through the gap between the needle at (-135, -83) and the mesa at (-127, -133).
    P = [(-110, 0, 78), (-40, 0.5, 80), (20, 0.5, 82), (92, 0, 80), (121, 0.5, 60), (131, 1, 25), (132, 0.5, -10),
         (129, 0, -40), (104, 0, -58), (79, 0, -44), (55, 0, -38), (20, 0.5, -36), (-12, 1.5, -48), (-18, 2, -82),
         (-40, 2.5, -108), (-78, 2.5, -98), (-110, 2, -103), (-135, 1.5, -108), (-172, 0.5, -112), (-205, 0.5, -132),
         (-236, 1, -98), (-230, 1.5, -50), (-222, 2.5, 40),
         (-182, 1, 92), (-145, 0.5, 82)]
    t = Track("wueste", "Wüstenschlucht", P, smooth=0.36)
    t.set_finish_dist(near_point(t, 134, -20) - 280.0)
    # The wash's sand strip (280 to 359 m, out to 9.7 m left of the centre line) lies on the road.
    t.wide_spans = [(t.off(280.0 - 14.0), t.off(359.0 + 14.0))]
    j1 = t.dist_near(-5, 81)
    j2 = t.dist_near(-228, -8)
    t.settings = {
        "jumps": dists([j1, j2]), "jump_height": 1.5, "jump_length": 14.0,
        "dust_color": [0.78, 0.58, 0.36, 0.6], "offroad_max_speed": 17.0,
        "hill_color": [0.78, 0.5, 0.3], "hill_height": 45.0, "hill_radius": 260.0,
        "curb_color_a": [0.8, 0.3, 0.15], "curb_color_b": [0.95, 0.88, 0.7],
    }
    t.materials = {"sandpiste": road_mat([0.62, 0.5, 0.36], "sand"), "wuestensand": ground_mat([0.82, 0.62, 0.4], "Ground054")}
    t.road_material = "sandpiste"
    t.skirt = skirt_for(t)
    t.environment = env("#3f78c2", "#f0d9b0", "#d2a877", "#7a5232", ambient=0.8, density=0.0015)
    t.sun = sun(-55, -40, "#fff0d0", 1.35)
    flat_ground(t, "wuestensand")
    t.decor = {"scenery": ["cactus", "rock", "cactus", "bush"], "world_half_size": half_size(t, 60)}
    return t


SNOW_UP = 6.6


def hairpin(cx, cz, r, toward):
    """Five points on a half circle round (cx, cz) from west to east, bulging toward +z (1) or -z (-1):
    a single apex point would bend the road tighter than its radius."""
    return [(r2(cx - r * math.cos(math.radians(a))), 0, r2(cz + toward * r * math.sin(math.radians(a))))
            for a in (0, 45, 90, 135, 180)]


def schnee():
    # One lobe, out east from the lake and back onto the overpass from the south-east: down the
    # east side, west along the foot of the peaks, three hairpins through the forest in the west and
    # the long climb. The other lobe is the same turned half round the origin. Both keep inside the
    # ring of snow peaks (SnowCourse.mountains), whose feet start 134 m out, and the climb and the
    # last hairpin keep clear of the cabins on the lake shore.
    lobe = ([(42, 0, 0), (84, 0, -4), (104, 0, -34), (100, 0, -72), (64, 0, -100), (18, 0, -124), (-34, 0, -126),
             (-80, 0, -106), (-114, 0, -78)]
            + hairpin(-107, -40, 17, 1) + hairpin(-76, -62, 14, -1) + hairpin(-48, -46, 14, 1)
            + [(-34, 0, -66), (-14, 0.4, -90), (24, 1.8, -94), (41, 3.4, -85), (49, 5.0, -67), (46, 6.2, -48)])
    diag = [(36, SNOW_UP, -36), (0, SNOW_UP, 0), (-36, SNOW_UP, 36)]
    back = [(-x, y, -z) for (x, y, z) in reversed(lobe)]
    P = [(0, 0, 0)] + lobe + diag + back
    t = Track("schnee", "Schnee-Acht", P, smooth=0.36)
    t.set_finish_dist(t.curve.point_offsets[len(P) - 3])
    t.settings = {
        "weather": "snow", "grip_factor": 0.72, "offroad_max_speed": 16.0,
        "hill_color": [0.86, 0.9, 0.96], "hill_height": 45.0, "hill_radius": 240.0,
        "curb_color_a": [0.15, 0.35, 0.75], "curb_color_b": [0.95, 0.97, 1.0],
    }
    t.materials = {"schneestrasse": road_mat([0.5, 0.52, 0.56], "asphalt"), "schnee": ground_mat([0.9, 0.93, 0.97], "Snow005")}
    t.road_material = "schneestrasse"
    t.environment = env("#6b8fc0", "#e6eef6", "#d9e2ea", "#9aa7b5", ambient=0.85, density=0.004)
    t.sun = sun(-30, -50, "#f4f6ff", 1.1)
    flat_ground(t, "schnee")
    # The two pillars under the overpass, beside the lower road, turned along the upper road.
    pillars = []
    for letter, s in (("A", 1), ("B", -1)):
        px, pz = 17.0 * s, -17.0 * s
        off = t.curve.closest((px, SNOW_UP, pz), plan=False)[0]
        top = t.curve.at(off)[1] - 0.45
        h = r2(top)
        pillars.append({"type": "MeshInstance3D", "name": "BridgePillar" + letter, "visible": False,
                        "position": [px, r2(h / 2), pz], "rotation_degrees": [0, 45, 0],
                        "mesh": {"box": [2.0, h, 9.6]}, "material": "pfeiler",
                        "children": [{"type": "StaticBody3D", "name": "Pfeilerkoerper", "children": [
                            {"type": "CollisionShape3D", "name": "Form", "shape": {"box": [2.0, h, 9.6]}}]}]})
    t.materials["pfeiler"] = {"color": [0.6, 0.6, 0.62], "roughness": 0.9}
    deck_over_crossings(t)
    t.nodes_after = pillars
    t.decor = {"scenery": ["pine", "pine", "rock"], "world_half_size": half_size(t, 60), "snow_cover": 0.9,
               "scenery_tint": [0.9, 0.95, 1.0], "landmarks": [stand_beside(t, 40.0, 26.0)]}
    return t


def dschungel():
    P = [(-150, 0, 40), (-150, 0.5, -20), (-120, 0.5, -70), (-70, 0, -90), (-20, 0, -92), (15, 1.2, -92),
         (45, 2.2, -92), (75, 1.2, -92), (110, 0, -88), (150, 0.5, -60), (168, 1, -10), (150, 1, 40),
         (110, 0.5, 60), (70, 0, 55), (30, 0, 60), (-5, 0, 95), (-40, 0.5, 125), (-90, 1, 120), (-135, 0.5, 90)]
    S = 1.45
    P = [(x * S, y, z * S) for x, y, z in P]
    t = Track("dschungel", "Dschungel-Tempel", P, smooth=0.36)
    t.set_finish_point(1)
    bridge = span_around(t, 45 * S, -92 * S, 12)
    temple = (t.dist_near(-5 * S, 95 * S) - 35, t.dist_near(-5 * S, 95 * S) + 35)
    t.settings = {
        "bridges": spans([bridge]),
        "tunnels": spans([temple]), "tunnel_style": "temple", "tunnel_color": [0.55, 0.5, 0.38], "tunnel_graffiti": 0.0,
        "mud": spans([span_around(t, -100 * S, -82 * S, 15), span_around(t, 160 * S, 20 * S, 14), span_around(t, -70 * S, 125 * S, 14)]),
        "river_width": 0.0,  # the jungle's own pool and stream run under the bridge
        "hill_color": [0.2, 0.42, 0.18], "hill_height": 40.0,
        "curb_color_a": [0.55, 0.42, 0.2], "curb_color_b": [0.85, 0.8, 0.6],
        "dust_color": [0.35, 0.3, 0.18, 0.5], "road_tufts": True,
    }
    t.materials = {"dschungelpfad": road_mat([0.45, 0.36, 0.25], "dirt"), "dschungelboden": ground_mat([0.2, 0.38, 0.14], "Grass001")}
    t.road_material = "dschungelpfad"
    t.skirt = skirt_for(t)
    t.environment = env("#4f86b0", "#cfe3c8", "#7d9a62", "#2c3a1d", ambient=0.7, fog="#bcd4b0", density=0.005)
    t.sun = sun(-55, -30, "#fff4d8", 1.2)
    flat_ground(t, "dschungelboden")
    t.decor = {"scenery": ["jungle", "jungle", "palm", "bush", "ruin"], "world_half_size": half_size(t, 60), "moss": 0.5}
    return t


def vulkan():
    P = [(150, 0, 105), (110, 0, 124), (60, 0.5, 118), (10, 1.5, 112), (-40, 1, 125), (-95, 0.5, 130),
         (-150, 1, 100), (-175, 2, 45), (-160, 3, 0), (-180, 2, -45), (-160, 1, -105), (-110, 0.5, -135),
         (-65, 0.3, -115), (-25, 0.1, -90), (20, 0.8, -100), (45, 1, -148), (90, 0.5, -140), (150, 1, -110),
         (188, 2, -62), (140, 3, -38), (118, 3, 5), (150, 2.5, 35), (183, 2, 48), (178, 1, 78)]
    t = Track("vulkan", "Vulkaninsel", P, smooth=0.36)
    t.set_finish_point(7)
    lava1 = t.dist_near(-45, -100)
    lava2 = t.dist_near(85, 121)
    t.settings = {
        "lava": dists([lava1, lava2]), "lava_length": 8.0,
        "jumps": dists([lava1 - 13.0, lava2 - 13.0]), "jump_height": 1.4, "jump_length": 12.0,
        "weather": "ash", "hill_color": [0.24, 0.2, 0.2], "hill_height": 30.0, "hill_radius": 300.0,
        "curb_color_a": [0.85, 0.25, 0.05], "curb_color_b": [0.2, 0.18, 0.18],
        "dust_color": [0.2, 0.18, 0.18, 0.55],
    }
    t.materials = {"basaltstrasse": road_mat([0.17, 0.16, 0.17], "asphalt"),
                   "lavaboden": ground_mat([0.16, 0.13, 0.12], "Ground025"),
                   "meer": {"color": [0.05, 0.18, 0.28], "roughness": 0.2, "metallic": 0.1}}
    t.road_material = "basaltstrasse"
    t.skirt = skirt_for(t)
    t.environment = env("#3a2f47", "#d98a5a", "#6b4a3c", "#1e1616", ambient=0.6, fog="#b7704e", density=0.0035)
    t.sun = sun(-40, -60, "#ffc89a", 1.1)
    t.ground = {"material": "lavaboden", "size": (520, 440), "center": (3, -6), "top": -0.05, "style": "box"}
    t.nodes_after = [{"type": "MeshInstance3D", "name": "Meer", "position": [0, -1.2, 0],
                      "mesh": {"plane": [1600, 1600]}, "material": "meer", "cast_shadow": False}]
    t.decor = {"scenery": ["lava_rock", "palm", "rock"], "world_half_size": 215.0,
               "rock_color": [0.2, 0.17, 0.17]}
    return t


def innenstadt():
    P = [(-200, 0, 230), (-200, 0, 120), (-200, 0, 40), (-200, 0, -20), (-185, 0, -62), (-145, 0, -52),
         (-110, 0, -31), (-60, 0, -30), (-15, 0, -34), (14, 0, -14), (20, 0, 20), (40, 0, 55), (95, 0, 62),
         (145, 0, 95), (140, 0, 140), (85, 0, 150), (20, 0, 150), (-40, 0, 175), (-45, 0, 225), (0, 0, 255),
         (70, 0, 265), (130, 0, 295), (110, 0, 345), (20, 0, 365), (-90, 0, 365), (-170, 0, 340), (-200, 0, 290)]
    t = Track("innenstadt", "Innenstadt", P, smooth=0.36)
    plaza = t.curve.closest((-75, 0, -30))[0]
    t.set_finish_dist(plaza - 420.0)
    under = (t.dist_near(-200, 75) - 30, t.dist_near(-200, 75) + 30)
    L = t.curve.length
    t.settings = {
        "street_sections": spans([(20, under[0] - 5), (under[1] + 5, 380), (470, L - 15)]),
        "street_style": "city",
        "tunnels": spans([under]), "tunnel_style": "urban", "tunnel_color": [0.5, 0.5, 0.52], "tunnel_graffiti": 0.7,
        "horizon": "city", "hill_radius": 330.0,
        "curb_color_a": [0.85, 0.12, 0.1], "curb_color_b": [0.95, 0.95, 0.93],
    }
    t.materials = {"asphalt": road_mat([0.2, 0.2, 0.22], "asphalt"), "pflaster": ground_mat([0.45, 0.44, 0.42], "")}
    t.road_material = "asphalt"
    day(t, "#4b77b5", "#d6dde6", "#9a9a94", "#3e3d3a")
    flat_ground(t, "pflaster")
    t.decor = {"scenery": ["house", "parked", "treeSmall"], "world_half_size": half_size(t, 60), "lights": True}
    return t


def trefoil(a, rot, shift, n=30):
    pts = []
    c, s = math.cos(rot), math.sin(rot)
    for k in range(n):
        u = 2 * math.pi * k / n
        x = a * (math.sin(u) + 2 * math.sin(2 * u))
        z = a * (math.cos(u) - 2 * math.cos(2 * u))
        pts.append((u, x * c - z * s + shift[0], x * s + z * c + shift[1]))
    return pts


INDUSTRY_HIGH = 8.6


def industrie():
    base = trefoil(70.0, 1.05, (0.0, 0.0), n=42)
    P = []
    for u, x, z in base:
        h = math.sin(3 * u)
        y = INDUSTRY_HIGH / 2 * (1 + max(-1.0, min(1.0, 1.45 * h)))
        P.append((x, y, z))
    t = Track("industrie", "Industriepark", P, smooth=0.36)
    low = [i for i, p in enumerate(P) if p[1] < 0.1]
    t.set_finish_point(low[0])
    # Stretches of the lower road for the hall, the melt trench and the streets.
    lows = []
    n = len(t.curve.baked)
    st = t.curve.step
    run = None
    for i in range(n + 1):
        p = t.curve.baked[i % n]
        if p[1] < 0.3:
            if run is None:
                run = i
        elif run is not None:
            lows.append((run * st, i * st))
            run = None
    lows = [(a, b) for a, b in lows if b - a > 60]
    hall = lows[0]
    mid = (hall[0] + hall[1]) / 2
    hall_span = (t.dist(mid - 30), t.dist(mid + 30))
    trench = t.dist((lows[1][0] + lows[1][1]) / 2)
    streets = []
    for a, b in lows[1:]:
        pieces = [(a + 8, b - 8)]
        # The melt trench lies in the open, so its warning posts (12.75 to 14 m out, 7.3 m
        # before it to 6.6 m after it) stand clear of the halls that line the street from 10.6 m.
        tc = (lows[1][0] + lows[1][1]) / 2
        if a < tc < b:
            pieces = [(a + 8, tc - 22), (tc + 12, b - 8)]
        for pa, pb in pieces:
            da, db = t.dist(pa), t.dist(pb)
            if db > da:
                streets.append((da, db))
    t.settings = {
        "street_style": "industry", "street_sections": spans(streets),
        "tunnels": spans([hall_span]), "tunnel_style": "industry", "tunnel_color": [0.45, 0.43, 0.4], "tunnel_graffiti": 0.4,
        "lava": dists([trench]), "lava_length": 6.0, "jumps": dists([trench - 12.0]), "jump_height": 1.2,
        "horizon": "city", "hill_radius": 320.0,
        "curb_color_a": [0.9, 0.7, 0.1], "curb_color_b": [0.15, 0.15, 0.15],
    }
    t.materials = {"asphalt": road_mat([0.21, 0.21, 0.23], "asphalt"), "werksgelaende": ground_mat([0.4, 0.38, 0.35], "")}
    deck_over_crossings(t)
    t.road_material = "asphalt"
    t.environment = env("#5f7590", "#c9c4bb", "#8a857c", "#3a3733", ambient=0.7, fog="#b9b3a8", density=0.003)
    t.sun = sun(-45, -25, "#ffe9cf", 1.15)
    flat_ground(t, "werksgelaende")
    t.decor = {"scenery": ["industry", "factory", "container"], "world_half_size": half_size(t, 60)}
    return t


def lagerhalle():
    # Four aisles along x, joined by U-turns, and a return lane along the hall's north side.
    P = [(-125, 0, 0), (0, 0, 0), (105, 0, 0), (137, 0, 20), (105, 0, 40), (0, 0, 40), (-105, 0, 40),
         (-137, 0, 60), (-105, 0, 80), (0, 0, 80), (105, 0, 80), (137, 0, 100), (105, 0, 120), (0, 0, 120),
         (-105, 0, 120), (-155, 0, 120), (-180, 0, 90), (-185, 0, 50), (-175, 0, 12)]
    # The hall's floor sits 1 cm up: the centre line rides 5 cm above it to keep the road on top.
    P = [(x, 0.05, z) for x, _, z in P]
    t = Track("lagerhalle", "Kordal-Lagerhalle", P, smooth=0.36)
    t.set_finish_point(0)
    L = t.curve.length
    t.settings = {
        "street_style": "warehouse", "street_sections": spans([(40, 340), (360, 420), (440, L - 40)]),
        "cow_crossings": dists([t.dist_near(40, 40), t.dist_near(-40, 80), t.dist_near(40, 120)]),
        "crossing_model": "forklift",
        "horizon": "none", "markings": True,
        "curb_color_a": [0.95, 0.75, 0.1], "curb_color_b": [0.12, 0.12, 0.14],
    }
    t.materials = {"hallenboden": {"shader": "materials/asphalt",
                                   "params": {"warehouse_lamp_grid": [0.0, 0.0, 18.0, 19.0], "warehouse_lamp_height": 18.65},
                                   "metas": {"road_texture": "asphalt"}},
                   "beton": ground_mat([0.6, 0.6, 0.62], "")}
    t.road_material = "hallenboden"
    t.environment = env("#4a5566", "#9aa3ad", "#7b8087", "#30343a", ambient=0.9, density=0.0)
    t.sun = sun(-60, -30, "#fff5e6", 0.6)
    flat_ground(t, "beton", margin=60)
    t.decor = {"scenery": [], "lights": False, "world_half_size": half_size(t, 40)}
    return t


def hafen():
    P = [(190, 0, -134), (147, 0, -134), (90, 0, -136), (30, 0, -136), (-25, 0, -130), (-60, 0, -100),
         (-70, 0, -50), (-110, 0, -20), (-130, 0, 30), (-105, 0, 78), (-60, 0, 92), (-22, 0, 62), (15, 0, 85),
         (28, 0, 132), (45, 0, 190), (100, 0, 205), (140, 0, 160), (130, 0, 115), (118, 0, 72), (150, 0, 32), (200, 0, 50), (238, 0, 10),
         (238, 0, -60), (218, 0, -112)]
    t = Track("hafen", "Hafenstadt bei Nacht", P, smooth=0.36)
    t.set_finish_point(8)
    d_quay_end = t.dist_near(-25, -130)
    d_shore = t.dist_near(190, -134)
    L = t.curve.length
    t.settings = {
        "weather": "rain", "night": True, "grip_factor": 0.92,
        "street_sections": spans([(20, d_shore - 10), (d_quay_end + 20, L - 20)]), "street_style": "city",
        "horizon": "city", "hill_radius": 320.0, "horizon_cut_z": -170.0,
        "curb_color_a": [0.85, 0.12, 0.1], "curb_color_b": [0.95, 0.95, 0.93],
    }
    wet = {"wet_light_count": 0}
    t.materials = {"nasser_asphalt": {"shader": "materials/asphalt", "params": dict(wet), "metas": {"road_texture": "asphalt"}},
                   "hafenwasser": {"shader": "materials/water", "params": dict(wet, deep="#06141f", shallow="#123547")},
                   "kaipflaster": ground_mat([0.3, 0.3, 0.32], "")}
    t.road_material = "nasser_asphalt"
    t.environment = env("#05070f", "#1d2434", "#1a1c22", "#050507", ambient=0.35, fog="#1b2130", density=0.006)
    t.sun = {"rotation_degrees": [-40, 30, 0], "color": "#8fa3d6", "energy": 0.25, "shadow": True}
    t.ground = {"material": "kaipflaster", "size": (900, 700), "center": (40, 189), "top": -0.05}
    t.nodes_after = [{"type": "MeshInstance3D", "name": "Sea", "position": [40, -1.6, -560],
                      "mesh": {"plane": [1800, 800], "subdivide": [24, 12]}, "material": "hafenwasser",
                      "cast_shadow": False}]
    t.decor = {"scenery": ["house", "container", "parked"], "world_half_size": half_size(t, 40), "wetness": 0.8}
    return t


def regenbogen():
    P = [(0, 12, 150), (-80, 13, 140), (-140, 16, 95), (-150, 20, 20), (-120, 23, -40), (-70, 21, -70),
         (-20, 17, -55), (15, 13, -85), (60, 11, -110), (115, 13, -95), (145, 17, -45), (130, 20, 10),
         (90, 18.5, 40), (50, 15, 30), (20, 12.5, 60), (40, 11, 100), (80, 11, 135), (50, 11.5, 160)]
    P = [(x * 1.2, y, z * 1.2) for x, y, z in P]
    t = Track("regenbogen", "Regenbogen-Strecke", P, smooth=0.36)
    t.set_finish_point(0)
    t.settings = {
        "horizon": "none", "markings": False, "offroad_max_speed": 20.0,
        "weather": "sparkle", "off_track_limit": 14.0,
        "curb_color_a": [0.9, 0.2, 0.8], "curb_color_b": [0.2, 0.8, 0.95],
    }
    t.materials = {"regenbogen": {"color": [0.8, 0.75, 0.95], "roughness": 0.5, "emission": [0.3, 0.2, 0.5],
                                  "emission_energy": 0.6}}
    t.road_material = "regenbogen"
    t.skirt = 0.6
    t.environment = env("#02010a", "#1a0f3a", "#0a0620", "#000000", ambient=0.55, fog="#140a30", density=0.0008)
    t.sun = {"rotation_degrees": [-50, -30, 0], "color": "#e8dcff", "energy": 1.0, "shadow": True}
    t.nodes_after = [{"type": "RainbowCourse", "name": "RainbowCourse"}]
    t.has_decor = False
    return t


def burg():
    # The road crosses the north wall at a wall position (x 11.5), so the gate towers stand 15 m
    # to either side of it.
    # Inside the walls the road lies a hand's breadth above the paved yard, so the yard's paving
    # does not cover it.
    P = [(21, 0.3, -148), (14, 1.6, -124), (11, 1.6, -100), (18, 0.3, -75), (40, 0.06, -45), (56, 0.06, -5),
         (50, 0.06, 24), (30, 0.06, 36), (0, 0.06, 36), (-30, 0.06, 36), (-55, 0.06, 33), (-78, 0.06, 15),
         (-96, 0.3, -13),
         (-110, 1.6, -27), (-124, 1.6, -38), (-145, 0.5, -55), (-195, 0, -105), (-225, 0, -190), (-180, 0, -278),
         (-70, 0, -310), (40, 0, -300), (135, 0, -255), (150, 0, -185), (95, 0, -152), (40, 0, -158)]
    t = Track("burg", "Ritterburg", P, smooth=0.36)
    t.set_finish_point(len(P) - 2)
    rect = [-100.0, -95.0, 190.0, 190.0]  # x -100..90, z -95..95; north side z = -95
    north = span_around(t, 9, -95 - 16.5, 10)
    west = span_around(t, -117, -32, 10)
    t.settings = {
        "castle_rect": rect, "bridges": spans([north, west]), "river_width": 0.0,
        "cow_crossings": dists([t.dist_near(-200, -150)]), "crossing_model": "ram",
        "hill_color": [0.36, 0.5, 0.3], "hill_radius": 300.0,
        "curb_color_a": [0.55, 0.5, 0.45], "curb_color_b": [0.85, 0.82, 0.74],
    }
    t.materials = {"burgweg": road_mat([0.5, 0.48, 0.44], "cobble"), "burgwiese": ground_mat([0.33, 0.5, 0.25], "Grass001")}
    t.road_material = "burgweg"
    t.skirt = skirt_for(t)
    day(t, "#4872b4", "#d5e0ea", "#a5b49c", "#3e4f38")
    flat_ground(t, "burgwiese", margin=260)
    t.decor = {"scenery": ["treeLarge", "treeSmall", "bush"], "world_half_size": half_size(t, 120)}
    return t


def suedsee():
    # The road climbs straight out of the hairpin: the raised stretch is long enough that no shore
    # reaches the fishing cove at the bridge, which stands in open water.
    P = [(-104, 0.3, 40), (-108, 0.3, 70), (-98, 0.3, 118), (-62, 0.3, 140), (-40, 0.3, 100), (-14, 0.3, 58),
         (14, 0.3, 22), (50, 0.2, 36), (84, 0.1, 26), (86, -0.6, -15), (74, -0.6, -60), (45, -0.6, -95), (8, 0, -112),
         (-30, 0.3, -128), (-80, 0.3, -152), (-130, 0.3, -176), (-180, 0.3, -180), (-202, 0.3, -142),
         (-178, 2.2, -110), (-142, 2.2, -88),
         (-114, 2.2, -64), (-92, 0.6, -38), (-58, 0.3, -22), (-50, 0.3, 12), (-76, 0.3, 28)]
    t = Track("suedsee", "Südsee-Kristallhöhle", P, smooth=0.36)
    sandbar_start = t.curve.closest((86, -0.6, -12), plan=False)[0]
    t.set_finish_dist(sandbar_start - 140.0)
    # The bridge covers the whole raised stretch: higher road shapes no ground under it.
    mid = t.dist_near(-128, -76)
    lo = hi = mid
    while t.curve.at(t.off(lo - 1))[1] > 0.9:
        lo -= 1
    while t.curve.at(t.off(hi + 1))[1] > 0.9:
        hi += 1
    bridge = (lo - 4, hi + 4)
    cave_mid = t.dist_near(-80, 130)
    L = t.curve.length
    cave = (cave_mid - 45, cave_mid + 45)
    if cave[0] < 0 or cave[1] > L:
        raise SystemExit("suedsee: cave would wrap past the finish")
    t.settings = {
        "lagoon": True, "lagoon_islets": [[34, 190, 30], [140, 60, 18], [-250, -235, 16]],
        "caves": spans([cave]), "cave_lake_side": -1.0, "bridges": spans([bridge]),
        "river_width": 0.0, "horizon": "none", "grip_factor": 0.95,
        "curb_color_a": [0.95, 0.85, 0.6], "curb_color_b": [0.3, 0.75, 0.8],
        "dust_color": [0.9, 0.85, 0.7, 0.5], "off_track_limit": 14.0,
    }
    t.materials = {"strandweg": road_mat([0.78, 0.7, 0.52], "sand")}
    t.road_material = "strandweg"
    t.skirt = 2.0
    # Over the bridge the road is only its deck, so the piers under it show above the water.
    a, b = t.off(bridge[0] + 2.0), t.off(bridge[1] - 2.0)
    if a < b:
        t.skirt_profile = [(0.0, 2.0), (a - 3.0, 2.0), (a, 0.45), (b, 0.45), (b + 3.0, 2.0), (L, 2.0)]
    t.environment = env("#2e7fd0", "#bfe6f2", "#8fd0d6", "#1d5a66", ambient=0.85, density=0.0012)
    t.sun = sun(-60, -20, "#fff7e0", 1.35)
    # The lagoon dresses its own shore (the scatterer knows no sea and would stand palms in it).
    t.decor = {"scenery": [], "world_half_size": half_size(t, 40)}
    return t


def mond():
    P = [(0, 4, -60), (70, 6, -85), (130, 9, -70), (190, 12, -40), (215, 15, 20), (200, 18, 80), (140, 20, 110),
         (60, 16, 120), (-20, 16, 132), (-90, 15, 150), (-150, 13, 190), (-130, 11, 240), (-70, 8, 230),
         (-40, 5, 180), (-60, 4, 90), (-110, 5, 40), (-150, 4, -20), (-140, 4, -80), (-70, 4, -95)]
    t = Track("mond", "Mondbasis", P, smooth=0.36)
    t.set_finish_point(0)
    tube = (t.dist_at_point(2) - 10, t.dist_at_point(4) + 10)
    t.settings = {
        "moonbase": True, "tubes": spans([tube]), "gravity_factor": 0.4,
        # on the two long straights, low and long: in low gravity a car flies about 50 m and
        # stays below the raised road's side walls
        "jumps": dists([475.0, 1010.0]), "jump_height": 1.0, "jump_length": 16.0, "barrier_height": 6.0,
        "horizon": "none", "dust_color": [0.6, 0.6, 0.62, 0.5], "grip_factor": 0.9,
        "curb_color_a": [0.15, 0.85, 1.0], "curb_color_b": [0.9, 0.9, 0.95],
    }
    t.materials = {"mondstrasse": road_mat([0.35, 0.35, 0.37], "moon"), "regolith": ground_mat([0.5, 0.5, 0.5], "")}
    t.road_material = "mondstrasse"
    t.skirt = 0.6
    t.environment = env("#000000", "#0b0d14", "#2a2a2e", "#050505", ambient=0.45, density=0.0, tonemap="filmic")
    t.sun = {"rotation_degrees": [-25, -70, 0], "color": "#ffffff", "energy": 1.6, "shadow": True}
    t.ground = {"material": "regolith", "size": (1152, 1152), "center": (0, 0), "top": -0.05, "style": "box"}
    # The whole road is a deck on the support columns: an embankment down to the ground would hide them.
    t.skirt = 1.2
    t.decor = {"scenery": ["rock"], "lights": False, "world_half_size": half_size(t, 40), "rock_color": [0.5, 0.5, 0.52]}
    return t


BUILDERS = [bauernhof, herbstwald, bergpass, wueste, schnee, dschungel, vulkan, innenstadt, industrie,
            lagerhalle, hafen, regenbogen, burg, suedsee, mond]


# ---------------------------------------------------------------- arenas

def arenas():
    out = {}
    out["kolosseum"] = {"version": 1, "root": {
        "type": "BattleArena", "name": "Kolosseum",
        "settings": {"radius": 75.0, "platform_height": 3.0, "platform_radius": 14.0},
        "children": [
            {"type": "WorldEnvironment", "name": "Umgebung",
             "environment": env("#3f6fb0", "#d8d0bc", "#b59a74", "#5a4630", ambient=0.75, density=0.002)},
            {"type": "DirectionalLight3D", "name": "Sonne", **sun(-52, -30, "#fff0d8", 1.3)}]}}
    out["hafenbecken"] = {"version": 1, "root": {
        "type": "HarborArena", "name": "Hafenbecken bei Nacht",
        "settings": {"half_x": 60.0, "half_z": 44.0, "basin_half": [18.0, 11.0], "basin_depth": 3.5,
                     "pier_x": 9.0, "pier_width": 6.0},
        "children": [
            {"type": "WorldEnvironment", "name": "Umgebung",
             "environment": env("#05070f", "#1d2434", "#1a1c22", "#050507", ambient=0.4, fog="#1b2130", density=0.006)},
            {"type": "DirectionalLight3D", "name": "Mondlicht", "rotation_degrees": [-45, 30, 0], "color": "#8fa3d6",
             "energy": 0.3, "shadow": True}]}}
    out["vulkankrater"] = {"version": 1, "root": {
        "type": "CraterArena", "name": "Vulkankrater",
        "settings": {"lava_width": 8.0, "bridge_distance": 38.0, "island_radius": 14.0, "island_height": 4.5,
                     "eruption_pause": [12.0, 20.0], "eruption_rocks": 3, "warning_time": 1.5, "impact_radius": 4.5},
        "children": [
            {"type": "WorldEnvironment", "name": "Umgebung",
             "environment": env("#3a2f47", "#d98a5a", "#6b4a3c", "#1e1616", ambient=0.6, fog="#b7704e", density=0.004)},
            {"type": "DirectionalLight3D", "name": "Sonne", **sun(-45, -60, "#ffc89a", 1.1)}]}}
    return out


# ---------------------------------------------------------------- main

def marks_of(base):
    out = []
    for lm in LANDMARKS.get(base, ("", []))[1]:
        if lm[0] == "circle":
            out.append((lm[1], lm[2], lm[3], lm[4]))
        elif lm[0] == "rect":
            out.append((lm[1], (lm[2] + lm[4]) / 2, (lm[3] + lm[5]) / 2, min(abs(lm[4] - lm[2]), abs(lm[5] - lm[3]), 300) / 2))
        elif lm[0] == "orect":
            out.append((lm[1], lm[2], lm[3], min(lm[4], lm[5])))
        elif lm[0] == "ring":
            out.append((lm[1], lm[2], lm[3], (lm[4] + lm[5]) / 2))
    return out


def teststrecke():
    with open(os.path.join(ROOT, "scenes", "tracks", "teststrecke.json"), encoding="utf-8") as f:
        j = json.load(f)
    for ch in j["root"]["children"]:
        if ch["name"] == "TrackPath":
            pts = ch["curve"]["points"]
    t = Track("teststrecke", "Teststrecke", [tuple(p["position"]) for p in pts])
    # Use the file's own handles.
    t.curve.handles = [(tuple(p.get("in", (0, 0, 0))), tuple(p.get("out", (0, 0, 0)))) for p in pts]
    t.curve._bake()
    return t


def main(argv):
    tracks = [b() for b in BUILDERS]
    for t in tracks:
        road_widths(t)
        hill_ring(t)
    problems = []
    for t in tracks:
        bounds = (COASTLINE, COAST_MARGIN) if t.base == "vulkan" else None
        problems += check(t, LANDMARKS.get(t.base, ("", []))[1], bounds)
    if "--check" not in argv:
        for t in tracks:
            t.write(os.path.join(ROOT, "scenes", "tracks", t.base + ".json"))
        os.makedirs(os.path.join(ROOT, "scenes", "arenas"), exist_ok=True)
        for name, scene in arenas().items():
            with open(os.path.join(ROOT, "scenes", "arenas", name + ".json"), "w", encoding="utf-8") as f:
                json.dump(scene, f, ensure_ascii=False, indent=1)
                f.write("\n")
    for t in tracks:
        print("%-11s %6.0f m  finish at %.0f m of the curve" % (t.base, t.curve.length, t.finish))
    for p in problems:
        print("  " + p)
    if "--header" in argv:
        os.makedirs(os.path.join(ROOT, "tests", "track", "layout"), exist_ok=True)
        write_header(os.path.join(ROOT, "tests", "track", "layout", "landmarks.h"))
    if "--picture" in argv:
        out = argv[argv.index("--picture") + 1]
        try:
            all_tracks = [teststrecke()] + tracks
        except (OSError, KeyError, ValueError):
            all_tracks = tracks
        picture(all_tracks, out, marks={t.base: marks_of(t.base) for t in all_tracks})
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
