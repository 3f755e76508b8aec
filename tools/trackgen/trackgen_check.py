"""Quick layout checks while designing (the GoogleTest layout check is the authority) and the
top-down grid picture of all centre lines."""
import math
import struct
import zlib

from trackgen_core import plan_dist
from landmarks import dist_to

HALF_WIDTH = 10.0
MIN_RADIUS = 12.0
PASS_GAP = 2 * HALF_WIDTH + 3.0   # plan distance two stretches of road keep
CROSS_CLEAR = 6.0                 # vertical separation at a real over/under pass
MAX_GRADE = 0.16
MAX_GRADE_CHANGE = 1.0 / 55.0     # per metre (crest or dip radius >= 55 m)
HILL_MARGIN = 30.0                # the horizon ring starts this far beyond the road's reach
RAISED_STEP = 0.35                # a road edge higher than this above the ground is not climbed back
FENCED_WIDTH = 21.0               # a raised road reaches the side walls (10.3 m out) on both sides
JUMP_SPEED = 30.0                 # m/s of a car at full speed leaving a jump
CAR_GRAVITY = 1.5 * 9.81          # the cars fall at 1.5 g
JUMP_LANDING_KEEP = 2.0           # the landing stays this far inside the road's edge


def check(track, landmarks=(), bounds=None):
    """Problems as text lines "base at 123 m: ..." (distances from the finish line)."""
    c = track.curve
    out = []
    n = len(c.baked)
    st = c.step
    k4 = max(1, int(round(4.0 / st)))

    def say(i, msg):
        out.append("%s at %.0f m: %s" % (track.base, track.dist(i * st), msg))

    last = -1e9
    for i in range(n):
        a, b, q = c.baked[(i - k4) % n], c.baked[i], c.baked[(i + k4) % n]
        ax, az, bx, bz, qx, qz = a[0], a[2], b[0], b[2], q[0], q[2]
        la = math.hypot(bx - ax, bz - az)
        lb = math.hypot(qx - bx, qz - bz)
        lc = math.hypot(qx - ax, qz - az)
        area2 = abs((bx - ax) * (qz - az) - (bz - az) * (qx - ax))
        r = la * lb * lc / (2 * area2) if area2 > 1e-9 else 1e9
        if r < MIN_RADIUS and i * st - last > 20:
            say(i, "bend radius %.1f m" % r)
            last = i * st
    last = -1e9
    for i in range(n):
        a, b, q = c.baked[(i - k4) % n], c.baked[i], c.baked[(i + k4) % n]
        g1 = (b[1] - a[1]) / max(plan_dist(a, b), 1e-6)
        g2 = (q[1] - b[1]) / max(plan_dist(b, q), 1e-6)
        if i * st - last > 20:
            if abs(g2) > MAX_GRADE:
                say(i, "grade %.0f %%" % (100 * g2)); last = i * st
            elif abs(g2 - g1) / (2 * k4 * st) * 2 > MAX_GRADE_CHANGE * 2:
                say(i, "grade changes by %.3f per m" % (abs(g2 - g1) / (2 * k4 * st) * 2)); last = i * st
    # passing itself
    stride = max(1, int(round(2.0 / st)))
    idx = list(range(0, n, stride))
    reported = []
    for ii, i in enumerate(idx):
        p = c.baked[i]
        for j in idx[ii + 1:]:
            gap = (j - i) * st
            gap = min(gap, c.length - gap)
            if gap < 45:
                continue
            q = c.baked[j]
            d = plan_dist(p, q)
            if d < PASS_GAP and abs(p[1] - q[1]) < CROSS_CLEAR:
                if not any(abs(i - a) * st < 30 and abs(j - b) * st < 30 for a, b in reported):
                    reported.append((i, j))
                    say(i, "passes %.1f m from itself at %.0f m (height gap %.1f m)" % (d, track.dist(j * st), abs(p[1] - q[1])))
    for lm in landmarks:
        below = lm[-1].get("below") if isinstance(lm[-1], dict) else None
        best, bi = 1e18, 0
        for i in range(0, n, stride):
            p = c.baked[i]
            if below is not None and p[1] >= below:
                continue
            d = dist_to(lm, p[0], p[2])
            if d < best:
                best, bi = d, i
        if best < HALF_WIDTH:
            say(bi, "%s (%s) reaches into the corridor: %.1f m from the centre line" % (lm[1], lm[0], best))
    out += check_road(track)
    if bounds:
        poly, margin = bounds
        for i in range(0, n, stride):
            p = c.baked[i]
            if not inside(poly, p[0], p[2]) or edge_dist(poly, p[0], p[2]) < margin:
                say(i, "outside its world's bounds")
                break
    return out


def width_at(track, off):
    prof = track.width_profile
    if not prof:
        return track.width
    L = track.curve.length
    off %= L
    for (a, wa), (b, wb) in zip(prof, prof[1:]):
        if a <= off <= b:
            return wa + (wb - wa) * (off - a) / (b - a) if b > a else wb
    (a, wa), (b, wb) = prof[-1], prof[0]
    span = b + L - a
    u = (off - a if off >= a else off + L - a) / span
    return wa + (wb - wa) * u


def check_road(track):
    """The horizon ring beyond the road, raised road out to the side walls, jumps that land on
    the road."""
    from trackgen import ground_top, raised_at  # noqa: E402 (the builders' own ground rule)
    c = track.curve
    out = []
    st = c.step

    def say(i, msg):
        out.append("%s at %.0f m: %s" % (track.base, track.dist(i * st), msg))

    if track.settings.get("horizon", "hills") in ("hills", "city"):
        reach = max(math.hypot(p[0], p[2]) for p in c.baked) + HALF_WIDTH
        ring = track.settings.get("hill_radius", 180.0)
        if ring < reach + HILL_MARGIN:
            out.append("%s: the horizon ring starts %.0f m out, inside the road's reach of %.0f m plus %.0f m"
                       % (track.base, ring, reach, HILL_MARGIN))
    raised = raised_at(track)
    for i in range(0, len(c.baked), max(1, int(round(2.0 / st)))):
        w = width_at(track, i * st)
        if raised[i] and w < FENCED_WIDTH - 0.05:
            say(i, "raised road only %.1f m wide: cars fall off its edge inside the side walls" % w)
            break
    # A flight from the hump's up-slope (its steepest part) at full speed, to the same height.
    g = CAR_GRAVITY * max(track.settings.get("gravity_factor", 1.0), 0.1)
    height, length = track.settings.get("jump_height", 1.3), track.settings.get("jump_length", 12.0)
    slope = 2.0 * height / (0.775 * length)
    flight = 2.0 * JUMP_SPEED * JUMP_SPEED * slope / g
    for d in track.settings.get("jumps", []):
        off = track.off(d)
        p0 = c.at(off)
        f = c.forward(off)
        fl = math.hypot(f[0], f[2])
        fx, fz = f[0] / fl, f[2] / fl
        s = 2.0
        while s <= flight:
            q = c.at(off + s)
            lateral = abs((q[0] - p0[0]) * fz - (q[2] - p0[2]) * fx)
            keep = width_at(track, off + s) / 2 - JUMP_LANDING_KEEP
            if lateral > keep:
                out.append("%s at %.0f m: a car leaving the jump lands %.1f m beside the centre line %.0f m on"
                           " (the road keeps %.1f m)" % (track.base, d, lateral, s, keep))
                break
            s += 2.0
    return out


def inside(poly, x, z):
    res = False
    n = len(poly)
    for i in range(n):
        x1, z1 = poly[i]
        x2, z2 = poly[(i + 1) % n]
        if (z1 > z) != (z2 > z) and x < x1 + (z - z1) * (x2 - x1) / (z2 - z1):
            res = not res
    return res


def edge_dist(poly, x, z):
    best = 1e18
    n = len(poly)
    for i in range(n):
        x1, z1 = poly[i]
        x2, z2 = poly[(i + 1) % n]
        dx, dz = x2 - x1, z2 - z1
        t = max(0.0, min(1.0, ((x - x1) * dx + (z - z1) * dz) / (dx * dx + dz * dz)))
        best = min(best, math.hypot(x - x1 - t * dx, z - z1 - t * dz))
    return best


# ---- picture ----

FONT = {  # 3x5 digits for the length labels
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "m": "000000111111101",
}


def picture(tracks, path, tile=420, cols=4, marks=None):
    rows = (len(tracks) + cols - 1) // cols
    W, H = tile * cols, tile * rows
    img = bytearray([245]) * (W * H * 3)

    def put(x, y, col):
        if 0 <= x < W and 0 <= y < H:
            o = (y * W + x) * 3
            img[o:o + 3] = bytes(col)

    def disc(x, y, r, col):
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                if dx * dx + dy * dy <= r * r:
                    put(x + dx, y + dy, col)

    for t_i, tr in enumerate(tracks):
        ox, oy = (t_i % cols) * tile, (t_i // cols) * tile
        for k in range(tile):
            put(ox + k, oy, (180, 180, 180)); put(ox, oy + k, (180, 180, 180))
        pts = tr.curve.baked
        lm = (marks or {}).get(tr.base, [])
        xs = [p[0] for p in pts] + [m[1] for m in lm]
        zs = [p[2] for p in pts] + [m[2] for m in lm]
        cx, cz = (max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2
        span = max(max(xs) - min(xs), max(zs) - min(zs), 100) + 40
        s = (tile - 30) / span
        ys = [p[1] for p in pts]
        y0, y1 = min(ys), max(ys)

        def tp(x, z):
            return int(ox + tile / 2 + (x - cx) * s), int(oy + tile / 2 + 8 + (z - cz) * s)

        for item in lm:
            name, x, z, r = item
            px, pz = tp(x, z)
            rr = max(1, int(r * s))
            for a in range(0, 360, 4):
                put(int(px + rr * math.cos(math.radians(a))), int(pz + rr * math.sin(math.radians(a))), (200, 120, 40))
        for p in pts:
            h = (p[1] - y0) / (y1 - y0) if y1 - y0 > 0.5 else 0.0
            col = (int(40 + 200 * h), int(90 - 60 * h), int(200 - 160 * h))
            px, pz = tp(p[0], p[2])
            disc(px, pz, max(1, int(HALF_WIDTH * s * 0.35)), col)
        fx, fz = tp(*(tr.curve.at(tr.finish)[0::2]))
        disc(fx, fz, 5, (20, 160, 40))
        ax, az = tp(*(tr.curve.at(tr.finish + 40)[0::2]))
        disc(ax, az, 3, (20, 160, 40))
        label = "%dm" % round(tr.curve.length)
        for ci, ch in enumerate(label):
            bits = FONT.get(ch, "0" * 15)
            for by in range(5):
                for bx in range(3):
                    if bits[by * 3 + bx] == "1":
                        for sy in range(3):
                            for sx in range(3):
                                put(ox + 8 + ci * 12 + bx * 3 + sx, oy + 8 + by * 3 + sy, (30, 30, 30))
    raw = b"".join(b"\x00" + bytes(img[y * W * 3:(y + 1) * W * 3]) for y in range(H))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
