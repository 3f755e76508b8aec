// Pirate kit: the beach props of the south-sea world at real size, flat-shaded: a hooped barrel,
// a plank crate, a treasure chest with a rounded lid, a large green bottle, two clusters of
// sand-worn rocks and a patch of beach plants on a sand mound; and its ships and landmarks, facing
// +Z: a three-masted pirate ship, a two-master, a broken wreck, a watch tower, a high pirate flag,
// a pennant pole and a small rowing boat.
#include "tools/assetgen/kit_models.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

// The anonymous namespace matters here: sea_life.cpp defines a materials() with the same
// signature, so moving both out of it would give the program two definitions of one function. The
// names below must match the strings passed to set_material() and, as cloth, to flag(), which the
// compiler cannot check.
void materials(GltfOut& out) {
    define(out, "woodPlanks", "a8773f", 0.85f);
    define(out, "woodDark", "6b4424", 0.9f);
    define(out, "metalIron", "3f4247", 0.5f, 0.6f);
    define(out, "metalGold", "e5b33a", 0.35f, 0.8f);
    define(out, "glassBottle", "3f8f52", 0.15f);
    define(out, "woodCork", "c29a62", 0.9f);
    define(out, "rockSand", "c9b08a", 0.95f);
    define(out, "rockSandDark", "a38d6c", 0.95f);
    define(out, "dirtSand", "e8cf9c", 0.95f);
    define(out, "leafsGreen", "4f9a37", 0.85f);
    define(out, "leafsPalm", "2f7a3a", 0.85f);
    define(out, "grass", "7fae45", 0.9f);
    define(out, "woodHull", "7a4a2a", 0.85f);
    define(out, "woodTrim", "d9a441", 0.7f);
    define(out, "clothSail", "efe3c6", 0.9f);
    define(out, "clothBlack", "222226", 0.9f);
    define(out, "clothRed", "c4352b", 0.9f);
    define(out, "clothWhite", "f5f2ea", 0.9f);
}

void barrel(MeshBuilder& b) {
    // Staves bulge at the middle; three iron hoops.
    b.set_material("woodPlanks");
    // Profile points are (radius, height). The radius follows half a sine wave, 0.36 at both ends
    // and 0.43 at t = 0.5, and the last point, at radius 0, closes the top.
    std::vector<glm::vec2> staves;
    for (int k = 0; k <= 8; ++k) {
        const float t = float(k) / 8.0f;
        staves.push_back({0.36f + 0.07f * std::sin(PI * t), 1.0f * t});
    }
    staves.push_back({0.0f, 1.0f});
    b.lathe({0, 0, 0}, staves, 14);
    b.set_material("woodDark");
    b.cylinder({0, 0.0f, 0}, 0.3f, 0.3f, 0.01f, 14);
    b.set_material("metalIron");
    for (float y : {0.12f, 0.5f, 0.88f}) {
        // The staves are exactly 1 unit high, so y stands in for t in the same bulge formula;
        // another barrel height would break that match. The extra 0.012 keeps the straight hoop
        // outside the curve: at y = 0.12 its radius is about 0.398, while the staves at its upper
        // edge, y = 0.155, reach about 0.393.
        const float r = 0.36f + 0.07f * std::sin(PI * y) + 0.012f;
        b.cylinder({0, y - 0.035f, 0}, r, r, 0.07f, 14, false);
    }
}

void crate(MeshBuilder& b) {
    b.set_material("woodPlanks");
    b.bevel_box({0, 0.5f, 0}, {0.96f, 0.96f, 0.96f}, 0.02f);
    // Frame battens on every face edge and a cross brace on the sides.
    b.set_material("woodDark");
    // Battens reach from 0.42 to 0.52 off the centre and the panel faces lie at 0.48, so the frame
    // stands 0.04 proud.
    for (float x : {-0.47f, 0.47f})
        for (float z : {-0.47f, 0.47f}) b.box({x, 0.5f, z}, {0.1f, 1.0f, 0.1f});
    for (float y : {0.05f, 0.95f}) {
        for (float z : {-0.47f, 0.47f}) b.box({0, y, z}, {1.0f, 0.1f, 0.1f});
        for (float x : {-0.47f, 0.47f}) b.box({x, y, 0}, {0.1f, 0.1f, 1.0f});
    }
    // The brace's outer face, at 0.505, lies between the panel at 0.48 and the battens at 0.52.
    // Turned by 45 degrees, its length of 1.15 reaches about 0.43 each way, which tucks the ends
    // behind battens that begin at 0.42.
    for (float z : {-0.49f, 0.49f}) {
        b.push();
        b.translate({0, 0.5f, z});
        b.rotate(PI / 4.0f, {0, 0, 1});
        b.box({0, 0, 0}, {1.15f, 0.08f, 0.03f});
        b.pop();
    }
}

void chest(MeshBuilder& b) {
    // Body 1.0 x 0.55 x 0.6, a half-round lid, iron bands and a gold lock at the front (+Z).
    b.set_material("woodPlanks");
    b.bevel_box({0, 0.3f, 0}, {1.0f, 0.55f, 0.62f}, 0.02f);
    b.push();
    b.translate({0, 0.575f, 0});
    b.rotate(PI / 2.0f, {0, 0, 1});
    // The lathe turns its profile round the local y axis, so the quarter turn lays the lid along
    // x, and starting at -0.5 centres its length of 1. It is a whole cylinder: the lower half
    // hides in the body, which is slightly deeper, 0.31 against 0.3.
    b.lathe({0, -0.5f, 0}, {{0.0f, 0.0f}, {0.3f, 0.0f}, {0.3f, 1.0f}, {0.0f, 1.0f}}, 12);
    b.pop();
    b.set_material("metalIron");
    // Each band is a box round the body and a ring sharing the lid's axis. Both are a little
    // larger than the wood they cover, 0.32 against 0.31 and 0.315 against 0.3, so resizing the
    // body or lid means resizing these too.
    for (float x : {-0.38f, 0.0f, 0.38f}) {
        b.box({x, 0.3f, 0}, {0.06f, 0.57f, 0.64f});
        b.push();
        b.translate({x, 0.575f, 0});
        b.rotate(PI / 2.0f, {0, 0, 1});
        b.cylinder({0, -0.03f, 0}, 0.315f, 0.315f, 0.06f, 12, false);
        b.pop();
    }
    b.set_material("metalGold");
    // The lock spans y 0.44 to 0.60, across the lid seam at 0.575, and its front at z 0.345 clears
    // the middle band at 0.32.
    b.bevel_box({0, 0.52f, 0.32f}, {0.14f, 0.16f, 0.05f}, 0.01f);
}

void bottle(MeshBuilder& b) {
    b.set_material("glassBottle");
    b.lathe({0, 0, 0}, {{0.0f, 0.0f}, {0.17f, 0.0f}, {0.18f, 0.05f}, {0.18f, 0.48f}, {0.15f, 0.58f},
                        {0.07f, 0.68f}, {0.055f, 0.86f}, {0.0f, 0.86f}},
            12);
    b.set_material("woodCork");
    b.cylinder({0, 0.86f, 0}, 0.05f, 0.048f, 0.1f, 8);
}

// A cluster of rounded, sand-worn rocks half sunk in a low sand mound.
void sand_rocks(MeshBuilder& b, unsigned seed, int count) {
    ShapeRng rng(seed);
    b.set_material("dirtSand");
    b.sphere({0, 0.0f, 0}, {3.1f, 0.35f, 2.4f}, 12, 4);
    for (int i = 0; i < count; ++i) {
        const float a = 2.0f * PI * float(i) / float(count) + rng.range(-0.4f, 0.4f);
        // Rock 0 stays in the centre, 1.5 times larger, and skips this draw. All values come from
        // one random sequence, so adding or dropping a draw reshapes every rock after it.
        const float d = i == 0 ? 0.0f : rng.range(0.9f, 1.9f);
        const glm::vec3 r(rng.range(0.5f, 1.1f), rng.range(0.35f, 0.9f), rng.range(0.45f, 0.9f));
        const float s = i == 0 ? 1.5f : 1.0f;
        b.set_material(i % 2 == 0 ? "rockSand" : "rockSandDark");
        // The centre sits at 0.35 of the vertical radius. With r.y = 0.6 and s = 1 it is at 0.21,
        // the top at 0.81 and the bottom at -0.39, which the deform below then flattens to the
        // ground.
        b.sphere({std::cos(a) * d, r.y * s * 0.35f, std::sin(a) * d}, r * s, 7, 5);
    }
    // Hashing the position, not drawing a new random number, gives corners that share a point the
    // same scale, so neighbouring triangles stay joined. The clamp follows the scaling and leaves
    // a flat base at y = 0.
    b.deform([seed](const glm::vec3& p) {
        glm::vec3 q = p * (0.9f + 0.2f * position_hash(p, seed));
        q.y = std::max(q.y, 0.0f);
        return q;
    });
}

void foliage(MeshBuilder& b, unsigned seed) {
    ShapeRng rng(seed);
    b.set_material("dirtSand");
    b.sphere({0, 0.0f, 0}, {3.0f, 0.22f, 2.6f}, 12, 4);
    // Flatten the mound at ground level before the plants are added, so that this step deals with
    // the sand alone.
    b.deform([](const glm::vec3& p) { return glm::vec3(p.x, std::max(p.y, 0.0f), p.z); });
    // Low fan plants: a few fronds round a short stem.
    for (int i = 0; i < 5; ++i) {
        const float a = 2.0f * PI * float(i) / 5.0f + rng.range(-0.3f, 0.3f);
        const float d = i == 0 ? 0.0f : rng.range(1.0f, 2.1f);
        const glm::vec3 base(std::cos(a) * d, 0.15f, std::sin(a) * d);
        const float size = rng.range(0.6f, 1.0f);
        b.set_material("leafsPalm");
        for (int k = 0; k < 7; ++k) {
            const float fa = 2.0f * PI * float(k) / 7.0f + rng.range(-0.2f, 0.2f);
            const glm::vec3 dir(std::cos(fa), 0, std::sin(fa)), side(-std::sin(fa), 0, std::cos(fa));
            // A frond rises to its widest point halfway out and droops to the tip: at size 1 it
            // climbs 0.45 at a distance of 0.5, then ends 0.15 up at 1.1. Each half is added in
            // both windings so that it can be seen from above and below.
            const glm::vec3 mid = base + dir * (0.5f * size) + glm::vec3(0, 0.45f * size, 0);
            const glm::vec3 tip = base + dir * (1.1f * size) + glm::vec3(0, 0.15f * size, 0);
            const glm::vec3 w = side * (0.16f * size);
            b.triangle(base, mid + w, mid - w);
            b.triangle(base, mid - w, mid + w);
            b.triangle(mid - w, mid + w, tip);
            b.triangle(mid + w, mid - w, tip);
        }
    }
    // Grass tufts between them.
    b.set_material("grass");
    for (int i = 0; i < 9; ++i) {
        const float a = rng.range(0.0f, 2.0f * PI), d = rng.range(0.4f, 2.5f);
        // The 0.85 squeezes the ring of tufts in z because the mound is narrower that way, 2.6
        // against 3.0.
        const glm::vec3 base(std::cos(a) * d, 0.1f, std::sin(a) * d * 0.85f);
        for (int k = 0; k < 4; ++k) {
            const float ba = a + float(k) * 1.6f;
            const glm::vec3 lean(std::cos(ba) * 0.15f, 0.55f, std::sin(ba) * 0.15f);
            const glm::vec3 w(-std::sin(ba) * 0.05f, 0, std::cos(ba) * 0.05f);
            b.triangle(base - w, base + w, base + lean);
            b.triangle(base + w, base - w, base + lean);
        }
    }
}

// A square sail hanging from a yard between two heights, bellied forward (+Z).
void square_sail(MeshBuilder& b, float z, float y0, float y1, float half) {
    const glm::vec3 a(-half, y1, z), c(half, y1, z), d(-half * 0.9f, y0, z + 0.3f), e(half * 0.9f, y0, z + 0.3f);
    const glm::vec3 m(0, (y0 + y1) * 0.5f, z + 0.9f);
    // The edges run round the sail as a, c, e, d and each forms a triangle with the bellied middle
    // m. The swapped copy shows the sail from behind.
    for (auto [p, q] : {std::pair{a, c}, std::pair{c, e}, std::pair{e, d}, std::pair{d, a}}) {
        b.triangle(p, q, m);
        b.triangle(q, p, m);
    }
}

void mast(MeshBuilder& b, float z, float height, int sails, float width, bool torn = false) {
    b.set_material("woodDark");
    b.cylinder({0, 2.0f, z}, 0.32f, 0.2f, height, 8);
    for (int k = 0; k < sails; ++k) {
        // Yards sit 0.3 of the height apart and a sail drops 0.26, which leaves a gap above the
        // next yard. For height 20 they hang at 21, 15 and 9. Three sails are the limit: a fourth
        // would start at y 3 and end at -2.2, below the mast foot at 2.
        const float y1 = 2.0f + height * (0.95f - 0.3f * k), y0 = y1 - height * 0.26f;
        const float half = width * (1.0f - 0.18f * k);
        b.set_material("woodDark");
        b.tube({-half, y1, z}, {half, y1, z}, 0.12f, 6);
        if (torn) continue;
        b.set_material("clothSail");
        square_sail(b, z + 0.15f, y0, y1, half);
    }
}

void pirate_ship(MeshBuilder& b, bool large) {
    // L shrinks the hull and its fittings, but not the masts: mast() starts at a fixed y of 2, and
    // the heights and sail widths passed below are final sizes. Only the mast positions of the
    // smaller ship are scaled.
    const float L = large ? 1.0f : 0.72f;
    b.set_material("woodHull");
    boat_hull(b, {{-15 * L, 4.2f * L, 3.2f * L, 3.6f * L}, {-11 * L, 4.8f * L, 4.2f * L, 3.0f * L}, {6 * L, 4.8f * L, 4.2f * L, 3.0f * L},
                  {13 * L, 3.2f * L, 3.8f * L, 3.3f * L}, {17 * L, 0.3f * L, 3.0f * L, 4.0f * L}});
    b.set_material("woodPlanks");
    b.box({0, 3.0f * L, -1.0f * L}, {8.8f * L, 0.2f, 24 * L});
    // Raised stern castle with a trim band and windows.
    b.set_material("woodHull");
    b.box({0, 4.6f * L, -12.5f * L}, {8.0f * L, 3.2f * L, 5.5f * L});
    b.set_material("woodTrim");
    b.box({0, 2.6f * L, 0}, {9.8f * L, 0.3f, 27 * L});
    b.box({0, 6.3f * L, -12.5f * L}, {8.2f * L, 0.25f, 5.7f * L});
    b.set_material("metalIron");
    for (int k = 0; k < 5; ++k)
        for (float s : {-1.0f, 1.0f}) b.tube({s * 4.6f * L, 1.9f * L, (-7.0f + 3.2f * k) * L}, {s * 5.4f * L, 1.9f * L, (-7.0f + 3.2f * k) * L}, 0.22f * L, 6);
    if (large) {
        mast(b, -6.0f, 20.0f, 3, 5.5f);
        mast(b, 2.0f, 24.0f, 3, 6.5f);
        mast(b, 9.5f, 18.0f, 2, 5.0f);
    } else {
        mast(b, -3.5f * L, 15.0f, 2, 4.5f);
        mast(b, 4.0f * L, 17.0f, 3, 5.0f);
    }
    b.set_material("woodDark");
    // The spar starts at 16 L, inside a hull that runs to 17 L, so no gap shows at the bow.
    b.tube({0, 3.6f * L, 16 * L}, {0, 6.5f * L, 22 * L}, 0.2f, 6);
    b.set_material("clothBlack");
    // The flag must agree with the tallest mast above: top is its foot at 2 plus its height, 2 +
    // 24 = 26 or 2 + 17 = 19, and fz is its z. Change them together.
    const float top = large ? 26.0f : 19.0f, fz = large ? 2.0f : 4.0f * L;
    b.triangle({0, top, fz}, {0, top - 1.5f, fz}, {0, top - 0.75f, fz - 3.0f});
    b.triangle({0, top, fz}, {0, top - 0.75f, fz - 3.0f}, {0, top - 1.5f, fz});
}

void wreck(MeshBuilder& b) {
    // A broken hull lying over on its side, ribs bare amidships, one stump of a mast.
    b.set_material("woodHull");
    boat_hull(b, {{-15, 4.0f, 3.0f, 3.0f}, {-10, 4.6f, 3.8f, 2.4f}, {-3, 4.6f, 3.8f, 1.2f}});
    boat_hull(b, {{5, 4.6f, 3.8f, 1.6f}, {12, 3.2f, 3.6f, 2.6f}, {17, 0.3f, 2.8f, 3.4f}});
    b.set_material("woodDark");
    // The ribs stand at z -2.4 to 4.0, in the gap between the hull parts ending at -3 and starting
    // at 5. Every second rib is 0.5 shorter, for a ragged edge.
    for (int k = 0; k < 5; ++k) {
        const float z = -2.4f + 1.6f * k;
        for (float s : {-1.0f, 1.0f}) {
            b.tube({0, -0.6f, z}, {s * 4.0f, 0.8f, z}, 0.2f, 5);
            b.tube({s * 4.0f, 0.8f, z}, {s * 4.3f, 2.6f - 0.5f * (k % 2), z}, 0.18f, 5);
        }
    }
    b.tube({0, -0.6f, -3.0f}, {0, -0.6f, 5.0f}, 0.3f, 6);
    b.push();
    // The turn is about the origin, not the mast foot, so it also moves the foot from (0, 2) to
    // about (-0.96, 1.76). Passing torn as true leaves a bare yard.
    b.rotate(0.5f, {0, 0, 1});
    mast(b, -6.0f, 9.0f, 1, 4.0f, true);
    b.pop();
    b.set_material("woodPlanks");
    for (int k = 0; k < 4; ++k) b.box({-1.5f + k * 1.1f, 2.7f - 0.2f * k, -8.0f + k * 0.5f}, {0.9f, 0.12f, 4.5f - k * 0.6f});
}

void watch_tower(MeshBuilder& b) {
    b.set_material("woodDark");
    for (float x : {-1.8f, 1.8f})
        for (float z : {-1.8f, 1.8f}) b.tube({x * 1.3f, 0, z * 1.3f}, {x, 16.0f, z}, 0.25f, 6);
    for (int k = 0; k < 4; ++k) {
        // The braces narrow with the legs, which lean from 2.34 at the ground to 1.8 at the top.
        // Each tier loses 0.119, and its r1 equals the next tier's r0, so the diagonals meet at
        // the legs.
        const float y = 2.0f + 3.4f * k, r0 = 2.34f - 0.14f * k * 3.4f / 4.0f, r1 = r0 - 0.14f * 3.4f / 4.0f;
        for (float s : {-1.0f, 1.0f}) {
            b.tube({-r0, y, s * r0}, {r1, y + 3.4f, s * r1}, 0.1f, 4);
            b.tube({s * r0, y, -r0}, {s * r1, y + 3.4f, r1}, 0.1f, 4);
        }
    }
    b.set_material("woodPlanks");
    b.box({0, 16.2f, 0}, {5.2f, 0.35f, 5.2f});
    for (float s : {-1.0f, 1.0f}) {
        b.box({s * 2.5f, 17.0f, 0}, {0.15f, 1.2f, 5.2f});
        b.box({0, 17.0f, s * 2.5f}, {5.2f, 1.2f, 0.15f});
    }
    b.set_material("woodDark");
    for (float x : {-2.4f, 2.4f})
        for (float z : {-2.4f, 2.4f}) b.cylinder({x, 16.3f, z}, 0.12f, 0.12f, 3.4f, 6);
    b.set_material("clothRed");
    // Four segments and a top radius of 0 make a square pyramid. The 3.9 is the distance to its
    // corners; the sides lie only about 2.76 from the axis.
    b.cylinder({0, 19.7f, 0}, 3.9f, 0.0f, 2.3f, 4);
    b.set_material("woodDark");
    b.tube({1.0f, 0, 1.3f}, {0.9f, 16.0f, 0.8f}, 0.08f, 4);
}

void flag(MeshBuilder& b, float height, const char* cloth, bool pennant) {
    b.set_material("woodDark");
    b.cylinder({0, 0, 0}, 0.16f * height / 12.0f, 0.09f * height / 12.0f, height, 8);
    b.set_material("metalGold");
    b.sphere({0, height, 0}, glm::vec3(0.18f * height / 12.0f), 6, 4);
    b.set_material(cloth);
    const float top = height * 0.97f, w = height * (pennant ? 0.42f : 0.34f), h = height * (pennant ? 0.13f : 0.22f);
    std::vector<glm::vec3> edge;
    for (int i = 0; i <= 6; ++i) {
        const float t = float(i) / 6.0f;
        edge.push_back({0.1f + w * t, 0, 0.25f * std::sin(t * PI * 1.5f)});
    }
    for (int i = 0; i < 6; ++i) {
        const float t0 = float(i) / 6.0f, t1 = float(i + 1) / 6.0f;
        // A pennant's strip shrinks to nothing at the free end, and half the lost height is taken
        // off the top to keep it centred. At height 9 the full strip is 1.17 high; halfway along
        // it is 0.585, from about 8.44 down to 7.85.
        const float h0 = pennant ? h * (1.0f - t0) : h, h1 = pennant ? h * (1.0f - t1) : h;
        const glm::vec3 a = edge[i] + glm::vec3(0, top - (h - h0) * 0.5f, 0), bb = edge[i + 1] + glm::vec3(0, top - (h - h1) * 0.5f, 0);
        const glm::vec3 c = a - glm::vec3(0, h0, 0), d = bb - glm::vec3(0, h1, 0);
        b.quad(c, d, bb, a);
        b.quad(a, bb, d, c);
    }
    if (!pennant) {
        // Skull and bones in white on the black cloth, both faces.
        b.set_material("clothWhite");
        // This is the cloth's midpoint, with z from the wave formula above at t = 0.5. If the wave
        // changes, change it here too, or the emblem leaves the cloth.
        const glm::vec3 centre(0.1f + w * 0.5f, top - h * 0.5f, 0.25f * std::sin(0.75f * PI));
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec3 o = centre + glm::vec3(0, 0, side * 0.06f);
            b.sphere(o + glm::vec3(0, h * 0.12f, 0), {h * 0.16f, h * 0.16f, 0.02f}, 8, 4);
            b.tube(o + glm::vec3(-h * 0.3f, -h * 0.28f, 0), o + glm::vec3(h * 0.3f, h * 0.02f, 0), h * 0.04f, 4);
            b.tube(o + glm::vec3(-h * 0.3f, h * 0.02f, 0), o + glm::vec3(h * 0.3f, -h * 0.28f, 0), h * 0.04f, 4);
        }
    }
}

void row_boat(MeshBuilder& b) {
    b.set_material("woodPlanks");
    boat_hull(b, {{-2.6f, 0.55f, 0.45f, 0.55f}, {-1.8f, 0.75f, 0.6f, 0.5f}, {1.0f, 0.75f, 0.6f, 0.5f}, {2.4f, 0.35f, 0.55f, 0.6f}, {3.0f, 0.05f, 0.45f, 0.7f}});
    b.set_material("woodDark");
    for (float z : {-1.2f, 0.2f, 1.4f}) b.box({0, 0.32f, z}, {1.35f, 0.06f, 0.28f});
    for (float s : {-1.0f, 1.0f}) b.tube({s * 0.2f, 0.4f, 0.2f}, {s * 1.4f, -0.05f, -0.9f}, 0.04f, 5);
}

}  // namespace

// Returns false for an unknown name before anything is written to out, so a caller can go on to
// try another builder. The fixed seeds give the rocks and plants their shapes; a new seed means a
// new model.
bool build_pirate(const std::string& name, GltfOut& out) {
    MeshBuilder b(false);
    if (name == "barrel") barrel(b);
    else if (name == "crate") crate(b);
    else if (name == "chest") chest(b);
    else if (name == "bottle-large") bottle(b);
    else if (name == "rocks-sand-a") sand_rocks(b, 31, 4);
    else if (name == "rocks-sand-b") sand_rocks(b, 57, 6);
    else if (name == "patch-sand-foliage") foliage(b, 83);
    else if (name == "ship-pirate-large") pirate_ship(b, true);
    else if (name == "ship-medium") pirate_ship(b, false);
    else if (name == "ship-wreck") wreck(b);
    else if (name == "tower-watch") watch_tower(b);
    else if (name == "flag-pirate-high") flag(b, 12.0f, "clothBlack", false);
    else if (name == "flag-high-pennant") flag(b, 9.0f, "clothRed", true);
    else if (name == "boat-row-small") row_boat(b);
    else return false;
    materials(out);
    static_model(out, name, b);
    return true;
}
