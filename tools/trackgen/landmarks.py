"""Fixed world positions of the world builders that each track layout must keep clear of.
Kinds: ("circle", name, x, z, r)   the driving corridor keeps out of the circle
       ("rect", name, x0, z0, x1, z1)  axis-aligned rectangle kept out of the corridor
       ("orect", name, cx, cz, hx, hz, turn_deg)  turned rectangle (half sizes along its x, z)
       ("ring", name, cx, cz, r_in, r_out)  a circular band (boat courses) kept out of
A trailing option dict may hold "below": only road lower than this height counts.
The same lists are written into tests/track/layout/landmarks.h for the layout check."""
import math


def _line(name, pts, r, step=6.0):
    out = []
    for (x1, z1), (x2, z2) in zip(pts, pts[1:]):
        n = max(1, int(math.ceil(math.hypot(x2 - x1, z2 - z1) / step)))
        for k in range(n + (1 if (x2, z2) == pts[-1] else 0)):
            t = k / n
            out.append(("circle", name, round(x1 + (x2 - x1) * t, 1), round(z1 + (z2 - z1) * t, 1), r))
    return out


# The desert canyon's formation spots: a formation shrinks to stay 16.5 m (wash walls 13 m) from the
# road and is left out below 5 m of radius.
_CANYON_MESAS = [(-172, 64), (-181, -45), (-127, -133), (-44, -149), (31, -153), (110, -128), (171, -78), (171, 26),
                 (141, 122), (73, 151), (-17, 146), (-101, 125), (-75, 19), (2, 12), (70, 19)]
_CANYON_NEEDLES = [(-160, 14), (-135, -83), (-75, -131), (9, -110), (53, -75), (140, -91), (148, 63), (108, 106),
                   (-55, 105), (-120, 101), (-46, 27), (34, 25)]
_CANYON_WALLS = [(151, -31), (144, -56), (125, -72), (102, -80), (80, -72), (61, -63), (109, -8), (98, -24), (77, -18),
                 (62, -14)]


# source: comment for the header, list
LANDMARKS = {
    "teststrecke": ("TestCourse (paddock)", [
        ("rect", "Fahrerlager", -37.5, 69.5, 43.5, 80.5),
        ("circle", "Teamfahne", -29, 67, 0.5), ("circle", "Teamfahne", -6, 67, 0.5),
        ("circle", "Teamfahne", 17, 67, 0.5), ("circle", "Teamfahne", 43, 67, 0.5),
    ]),
    "bauernhof": ("FarmCourse and OrchardShortcut", [
        ("circle", "Hofbaum", -93, -163, 3), ("circle", "Hofbaum", -84, -162, 3), ("circle", "Hofbaum", -75, -150, 3),
        ("circle", "Hofbaum", -84, -111, 3), ("circle", "Hofbaum", -69, -113, 3), ("circle", "Hofbaum", -18, -78, 3),
        ("circle", "Hofbaum", 22, -76, 3), ("circle", "Hofbaum", 17, -150, 3), ("circle", "Hofbaum", -23, -161, 3),
        ("circle", "Heuballen", -79, -114, 1.5), ("circle", "Heuballen", -74, -112, 1.5), ("circle", "Heuballen", -64, -107, 1.5),
        ("circle", "Heuballen", -87, -149, 1.5), ("circle", "Heuballen", -83, -152, 1.5), ("circle", "Heuballen", -14, -96, 1.5),
        ("circle", "Heuballen", -9, -96, 1.5),
        ("orect", "Weizenfeld", -89, -174, 27.5, 15.5, -7), ("orect", "Weizenfeld", 66, -151, 26, 14, 11),
        ("orect", "Weizenfeld", 129, -193, 31.5, 20, 9), ("orect", "Weizenfeld", 225, -139, 23, 18.5, -8),
        ("orect", "Weizenfeld", -149, 199, 25, 15, -7), ("orect", "Weizenfeld", 104, 182, 26.5, 16, 6),
        ("circle", "Feldweg", 50, -77, 4.6), ("circle", "Feldweg", 69, -58, 4.6), ("circle", "Feldweg", 88, -40, 4.6),
    ] + _line("Bach", [(-55, -227), (-43, -182), (-36, -154)], 6)
      + _line("Bach", [(-33, -110), (-44, -99), (-64, -99), (-82, -104)], 6)),
    "herbstwald": ("AutumnCourse (creek bends apart from the bridge's)", [
        ("circle", "Bachbiegung", -98, -310, 3), ("circle", "Bachbiegung", -74, -255, 3), ("circle", "Bachbiegung", -62, -218, 3),
        ("circle", "Bachbiegung", -47, -174, 3), ("circle", "Bachbiegung", -31, -146, 3), ("circle", "Bachbiegung", -14, -94, 3),
        ("circle", "Bachbiegung", -5, -67, 3), ("circle", "Waldsee", 9, -45, 8), ("circle", "Waldsee", 20, -18, 12),
        ("circle", "Waldsee", 23, 10, 12), ("circle", "Waldsee", 20, 30, 8), ("circle", "Bachbiegung", 13, 44, 3),
        ("circle", "Bachbiegung", 9, 47, 1),
    ] + _line("Mühlbach", [(-98, -310), (-74, -255), (-62, -218), (-47, -174), (-31, -146)], 3)
      + _line("Mühlbach", [(-14, -94), (-5, -67)], 3)),
    "bergpass": ("AlpineCourse and its cable car", [
        ("circle", "Felssockel der Bergstation", -77, -153, 30), ("circle", "Seilbahnstütze", -121, -86, 5),
        ("circle", "Seilbahnstütze", -199, 32, 5), ("circle", "Talstation", -228, 76, 11),
    ] + _line("Tragseil", [(-77, -153), (-121, -86), (-199, 32), (-228, 76)], 4, step=10)),
    "burg": ("CastleGrounds", [
        ("rect", "Palas Nordflügel", -34, 10, 18, 23), ("rect", "Palas Südflügel", -34, 49, 18, 64),
        ("circle", "Bergfried mit Ringmauer", -16, -26, 27), ("circle", "Tribüne", 18, 4.65, 2),
    ]),
    "wueste": ("DesertCanyon (each formation keeps its setback plus 5 m of radius, so none is left out)",
               [("circle", "Tafelberg", x, z, 11.5) for (x, z) in _CANYON_MESAS]
               + [("circle", "Felsnadel", x, z, 11.5) for (x, z) in _CANYON_NEEDLES]
               + [("circle", "Flussbettwand", x, z, 8.0) for (x, z) in _CANYON_WALLS]),
    "suedsee": ("Lagoon (boats and ships must stay at sea, about 50 m from land)", [
        ("circle", "Schiff", -176, 48, 50), ("circle", "Schiff", 150, -40, 50),
        ("circle", "Wrack", -40, -190, 35), ("circle", "Wachturm", 34, 190, 10), ("circle", "Flagge", 196, 2, 5),
        ("ring", "Bootsrunde", -40, -362, 110 - 45, 126 + 45), ("ring", "Bootsrunde", 40, 392, 142 - 45, 158 + 45),
        ("ring", "Schnellboot", 40, 182, 52 - 40, 52 + 40), ("ring", "Jetboot", -222, -14, 48 - 40, 48 + 40),
    ]),
    "dschungel": ("JungleCourse (the waterfall follows the first bridge)", []),
    "vulkan": ("VolcanoCourse and Coast", [
        ("circle", "Vulkankegel", 5, 14, 74),
        ("circle", "Felsinsel", -26, -232, 12), ("circle", "Felsinsel", 77, -244, 12), ("circle", "Felsinsel", 205, 233, 12),
        ("circle", "Lavaarm", 103, 161, 3), ("circle", "Lavaarm", 83, 156, 3), ("circle", "Lavaarm", 65, 153, 3),
        ("circle", "Lavaarm", 58, 153.4, 3), ("circle", "Lavamündung", 53, 160.5, 3),
    ]),
    "schnee": ("SnowCourse and Lake", [
        ("circle", "Uferhütte", 11, 43, 5), ("circle", "Uferhütte", -11, -43, 5),
    ]),
    "innenstadt": ("ElevatedRail", []),
    "industrie": ("IndustrialPark (foundry spots beside the lower road)", [
        ("circle", "Gießereihalle", -42, -85, 13, {"below": 2.7}), ("circle", "Gießereihalle", -64, -30, 13, {"below": 2.7}),
    ]),
    "lagerhalle": ("Warehouse", []),
    "hafen": ("HarborCourse", [
        ("rect", "Hafenbecken", -600, -900, 600, -161), ("circle", "Containerkran", 38, -170, 12),
        ("circle", "Containerkran", 111, -169, 12), ("rect", "Frachter", 25, -207, 105, -191),
    ]),
    "regenbogen": ("RainbowCourse", [
        ("circle", "Ringplanet", -18, -258, 115), ("circle", "Blauer Mond", 250, 157, 40),
        ("ring", "Asteroidengürtel", 0, 0, 215, 420),
    ]),
    "mond": ("Moonbase (station and pad sites with their clear radii)", [
        ("circle", "Station", -100, -151, 28), ("circle", "Station", 155, 35, 28), ("circle", "Station", -210, 62, 28),
        ("circle", "Startrampe", 254, -142, 23), ("circle", "Startrampe", -208, 303, 23),
    ]),
}

# Volcano island coastline (Coast); the road keeps inside it.
COASTLINE = [(-220, -109), (-190, -166), (-119, -191), (-49, -191), (18, -184), (93, -177), (156, -157), (212, -119),
             (233, -55), (225, 1), (221, 54), (208, 94), (183, 128), (155, 151), (131, 166), (106, 168), (82, 164),
             (57, 154), (31, 153), (8, 149), (-26, 152), (-56, 171), (-92, 178), (-135, 174), (-170, 167), (-205, 142),
             (-222, 96), (-218, 41), (-227, -13), (-225, -62)]
COAST_MARGIN = 22.0


def dist_to(lm, x, z):
    """Plan distance from (x, z) to the landmark's area (0 inside)."""
    kind = lm[0]
    if kind == "circle":
        return max(0.0, math.hypot(x - lm[2], z - lm[3]) - lm[4])
    if kind == "rect":
        dx = max(lm[2] - x, 0.0, x - lm[4])
        dz = max(lm[3] - z, 0.0, z - lm[5])
        return math.hypot(dx, dz)
    if kind == "orect":
        a = math.radians(lm[6])
        lx = (x - lm[2]) * math.cos(a) - (z - lm[3]) * math.sin(a)
        lz = (x - lm[2]) * math.sin(a) + (z - lm[3]) * math.cos(a)
        return math.hypot(max(abs(lx) - lm[4], 0.0), max(abs(lz) - lm[5], 0.0))
    if kind == "ring":
        r = math.hypot(x - lm[2], z - lm[3])
        return max(lm[4] - r, 0.0, r - lm[5])
    raise ValueError(kind)


def write_header(path):
    """tests/track/layout/landmarks.h: the lists above for the layout check."""
    kinds = {"circle": "Landmark::CIRCLE", "rect": "Landmark::RECT", "orect": "Landmark::TURNED_RECT",
             "ring": "Landmark::RING"}
    lines = [
        "#pragma once",
        "// Fixed world positions of the world builders that the track layouts must keep out of the driving",
        "// corridor. Written by tools/trackgen/trackgen.py --header from tools/trackgen/landmarks.py; edit there.",
        "#include <string>",
        "#include <utility>",
        "#include <vector>",
        "",
        "struct Landmark {",
        "    enum Kind { CIRCLE, RECT, TURNED_RECT, RING };",
        "    Kind kind;",
        "    const char* name;",
        "    // CIRCLE: x, z, radius. RECT: x0, z0, x1, z1. TURNED_RECT: centre x, z, half sizes, turn (degrees).",
        "    // RING: centre x, z, inner and outer radius.",
        "    double a, b, c, d, e;",
        "    // Only road lower than this counts (the lower road of a track with an elevated one).",
        "    double below = 1e9;",
        "};",
        "",
        "struct TrackLandmarks {",
        "    const char* base;",
        "    const char* builder;",
        "    std::vector<Landmark> marks;",
        "};",
        "",
    ]
    # One table per track, joined in track_landmarks(): no function grows with the whole list.
    for base, (builder, marks) in LANDMARKS.items():
        lines.append("// %s" % builder)
        lines.append("inline TrackLandmarks landmarks_%s() {" % base)
        lines.append('    return {"%s", "%s", {' % (base, builder.split(" (")[0]))
        for lm in marks:
            opts = lm[-1] if isinstance(lm[-1], dict) else {}
            vals = [v for v in lm[2:] if not isinstance(v, dict)]
            vals += [0.0] * (5 - len(vals))
            below = ", %g" % opts["below"] if "below" in opts else ""
            lines.append('        {%s, "%s", %s%s},' % (kinds[lm[0]], lm[1], ", ".join("%g" % v for v in vals), below))
        lines += ["    }};", "}", ""]
    lines += ["inline const std::vector<TrackLandmarks>& track_landmarks() {",
              "    static const std::vector<TrackLandmarks> all = {"]
    lines += ["        landmarks_%s()," % base for base in LANDMARKS]
    lines += ["    };", "    return all;", "}", "",
              "// The volcano island's coastline (Coast); the volcano track keeps inside it by this margin.",
              "inline const std::vector<std::pair<double, double>>& volcano_coastline() {",
              "    static const std::vector<std::pair<double, double>> line = {"]
    lines.append("        " + ", ".join("{%g, %g}" % p for p in COASTLINE) + ",")
    lines += ["    };", "    return line;", "}", "constexpr double VOLCANO_COAST_MARGIN = %g;" % COAST_MARGIN, ""]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
