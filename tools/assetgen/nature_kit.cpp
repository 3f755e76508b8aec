// Nature kit: flat-shaded rocks, cacti, bushes, grass, flowers, logs, ruins and crops at real size.
#include "tools/assetgen/kit_models.h"

#include "toolkit/asset_paths/nature_kit.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

// lift places the ellipsoid's centre at that share of its half-height, so a value below 1 sinks
// its underside into the ground. Each corner then moves along its ray from the centre.
void rock(MeshBuilder& b, const glm::vec3& radii, unsigned seed, float lift) {
    b.set_material("rock");
    b.sphere({0, radii.y * lift, 0}, radii, 7, 5);
    b.deform([&](const glm::vec3& p) {
        glm::vec3 c(0, radii.y * lift, 0);
        glm::vec3 d = p - c;
        // The factor comes from the corner's position and not from a running generator, because
        // deform visits a shared corner once per triangle and its copies have to move alike.
        float k = 0.78f + 0.4f * position_hash(p, seed);
        glm::vec3 q = c + d * k;
        // Flattens whatever lies under the ground into a level base; at lift 0.6 the undistorted
        // ellipsoid reaches 0.4 of its half-height below zero.
        q.y = std::max(q.y, 0.0f);
        return q;
    });
}

void cactus(MeshBuilder& b, float height, bool arms) {
    b.set_material("leafsCactus");
    // All thicknesses follow from the height. At height 5, r is 0.45, the trunk ends at 4.55 and
    // its dome reaches 4.955, so the blossom centred at 5 sits partly inside it.
    float r = height * 0.09f;
    b.cylinder({0, 0, 0}, r, r * 0.9f, height - r, 8, false);
    b.sphere({0, height - r, 0}, glm::vec3(r * 0.9f), 8, 4);
    if (arms) {
        for (float s : {-1.0f, 1.0f}) {
            // The arms differ so that the plant is not symmetrical: at height 5 the left one
            // leaves the trunk at 2.25 and ends at 4.0, the right one runs from 1.75 to 3.15.
            float y = height * (s < 0 ? 0.45f : 0.35f), x = s * height * 0.22f, top = y + height * (s < 0 ? 0.35f : 0.28f);
            b.tube({0, y, 0}, {x, y, 0}, r * 0.7f, 8);
            // Starts one tube radius below the elbow to cover the end of the horizontal piece, and
            // so ends at top - r * 0.7, where the dome is centred.
            b.cylinder({x, y - r * 0.7f, 0}, r * 0.7f, r * 0.65f, top - y, 8, true);
            b.sphere({x, top - r * 0.7f, 0}, glm::vec3(r * 0.65f), 8, 4);
        }
    } else {
        b.tube({0, height * 0.4f, 0}, {height * 0.3f, height * 0.55f, 0}, r * 0.6f, 8);
    }
    b.set_material("flowerPink");
    b.sphere({0, height, 0}, glm::vec3(r * 0.35f), 6, 3);
}

void bush(MeshBuilder& b, float h, int lumps, unsigned seed) {
    ShapeRng rng(seed);
    b.set_material("woodBark");
    b.cylinder({0, 0, 0}, h * 0.06f, h * 0.04f, h * 0.35f, 6);
    b.set_material("leafsGreen");
    b.sphere({0, h * 0.55f, 0}, {h * 0.5f, h * 0.45f, h * 0.5f}, 8, 5);
    for (int i = 0; i < lumps; ++i) {
        // Even spacing round the stem with a little jitter, so the lumps cover all sides without
        // looking regular.
        float a = 2.0f * PI * float(i) / float(lumps) + rng.range(-0.3f, 0.3f);
        float d = h * rng.range(0.35f, 0.5f), r = h * rng.range(0.25f, 0.35f);
        // The centre is raised by at least the lump's own radius, which keeps its underside from
        // going below the ground.
        b.sphere({std::sin(a) * d, r + h * rng.range(0.0f, 0.25f), std::cos(a) * d}, glm::vec3(r), 7, 4);
    }
}

void grass(MeshBuilder& b, float h, int blades, unsigned seed) {
    ShapeRng rng(seed);
    b.set_material("grass");
    for (int i = 0; i < blades; ++i) {
        float a = 2.0f * PI * float(i) / float(blades) + rng.range(-0.2f, 0.2f);
        float lean = rng.range(0.15f, 0.45f), bh = h * rng.range(0.6f, 1.0f), w = h * 0.07f;
        glm::vec3 base(std::sin(a) * h * 0.08f, 0, std::cos(a) * h * 0.08f);
        glm::vec3 tip = base + glm::vec3(std::sin(a) * lean * h, bh, std::cos(a) * lean * h);
        // Lies level and at right angles to the direction of lean, so the blade shows its width
        // outward.
        glm::vec3 side(std::cos(a) * w, 0, -std::sin(a) * w);
        // A blade has no thickness, so it is added twice with opposite winding; each side gets its
        // own normal and counts as a front face.
        b.triangle(base - side, base + side, tip);
        b.triangle(base + side, base - side, tip);
    }
}

void flower(MeshBuilder& b, const std::string& petal, float h, int heads, unsigned seed) {
    ShapeRng rng(seed);
    for (int i = 0; i < heads; ++i) {
        // The first stem stands in the middle and the others on a circle round it. With three
        // heads, the outer two are at 120 and 240 degrees.
        float a = 2.0f * PI * float(i) / float(heads), d = i == 0 ? 0.0f : h * 0.25f;
        glm::vec3 base(std::sin(a) * d, 0, std::cos(a) * d);
        float sh = h * rng.range(0.75f, 1.0f);
        b.set_material("flowerStem");
        b.cylinder(base, h * 0.025f, h * 0.02f, sh, 5, false);
        b.set_material("leafsGreen");
        b.push();
        b.translate(base + glm::vec3(0, sh * 0.35f, 0));
        b.rotate(a, {0, 1, 0});
        // A thin leaf reaching out along +X before the turn by a. Its outline scales with h, but
        // the thickness stays at 0.008.
        b.prism({{0, 0}, {h * 0.25f, h * 0.12f}, {h * 0.3f, h * 0.2f}, {h * 0.1f, h * 0.1f}}, -0.004f, 0.004f);
        b.pop();
        b.set_material(petal);
        for (int k = 0; k < 5; ++k) {
            float pa = 2.0f * PI * float(k) / 5.0f;
            // Neighbouring petals are about 0.106 h apart and 0.14 h wide, so they overlap; the
            // centre sphere covers the gap in the middle.
            b.sphere(base + glm::vec3(std::sin(pa) * h * 0.09f, sh, std::cos(pa) * h * 0.09f),
                     {h * 0.07f, h * 0.025f, h * 0.07f}, 6, 3);
        }
        b.set_material("flowerCentre");
        b.sphere(base + glm::vec3(0, sh + h * 0.01f, 0), glm::vec3(h * 0.05f), 6, 3);
    }
}

// A dugout canoe along Z: a hull cut open at the top, a darker floor, two thwarts and a paddle.
void canoe(MeshBuilder& b) {
    b.set_material("woodBark");
    b.sphere({0, 0.42f, 0}, {0.42f, 0.42f, 2.75f}, 12, 6);
    // Presses everything above 0.46 down to a flat lid. This has to come before the fittings are
    // added, since deform would also lower the thwarts and the paddle.
    b.deform([](const glm::vec3& p) { return glm::vec3(p.x, std::min(p.y, 0.46f), p.z); });
    b.set_material("woodInner");
    // Spans 0.455 to 0.475, so its upper face lies just above the hull's lid and hides it there.
    b.box({0, 0.465f, 0}, {0.5f, 0.02f, 3.0f});
    for (float z : {-0.9f, 0.9f}) b.box({0, 0.49f, z}, {0.72f, 0.05f, 0.16f});
    b.tube({0.2f, 0.52f, -1.4f}, {-0.1f, 0.52f, 0.8f}, 0.025f, 5);
    b.push();
    b.translate({-0.12f, 0.52f, 0.95f});
    // Called after translate, so it flattens the unit sphere about its own centre. The blade then
    // covers z from 0.55 to 1.35 and takes in the shaft's end at 0.8.
    b.scale({0.14f, 0.02f, 0.4f});
    b.sphere({0, 0, 0}, glm::vec3(1.0f), 8, 3);
    b.pop();
}

void log_lying(MeshBuilder& b, const glm::vec3& centre, float r, float len) {
    b.set_material("woodBark");
    b.tube(centre - glm::vec3(len * 0.5f, 0, 0), centre + glm::vec3(len * 0.5f, 0, 0), r, 8);
    b.set_material("woodInner");
    // The end disc reaches 0.01 past the bark to avoid coinciding faces, and its smaller radius
    // leaves a rim of bark showing.
    b.tube(centre - glm::vec3(len * 0.5f + 0.01f, 0, 0), centre - glm::vec3(len * 0.5f - 0.01f, 0, 0), r * 0.85f, 8);
    b.tube(centre + glm::vec3(len * 0.5f - 0.01f, 0, 0), centre + glm::vec3(len * 0.5f + 0.01f, 0, 0), r * 0.85f, 8);
}

void log_stack(MeshBuilder& b, int base, float r, float len) {
    for (int row = 0; row < base; ++row)
        for (int i = 0; i < base - row; ++i) {
            // Centres each row on z = 0. With base 3 and r 0.22 the lowest row lies at -0.44, 0
            // and 0.44, and the next at -0.22 and 0.22, over the gaps.
            float z = (float(i) - float(base - row - 1) * 0.5f) * 2.0f * r;
            // Round logs resting in the gaps would rise by about 1.732 r per row; 1.72 lets them
            // sink into each other slightly, so no gap shows.
            log_lying(b, {0, r + float(row) * r * 1.72f, z}, r, len);
        }
}

void stump(MeshBuilder& b, float r, float h, int roots) {
    b.set_material("woodBark");
    // The last point has radius 0 and closes the top. The foot is left open because it stands on
    // the ground.
    b.lathe({0, 0, 0}, {{r * 1.35f, 0}, {r * 1.05f, h * 0.2f}, {r, h}, {0.0f, h}}, 10);
    for (int i = 0; i < roots; ++i) {
        float a = 2.0f * PI * float(i) / float(roots);
        // Roots start inside the trunk, which hides their upper ends, and taper to the ground at
        // 1.9 r.
        b.tube({std::sin(a) * r * 0.6f, h * 0.2f, std::cos(a) * r * 0.6f},
               {std::sin(a) * r * 1.9f, 0.0f, std::cos(a) * r * 1.9f}, r * 0.22f, 5, r * 0.08f);
    }
    b.set_material("woodInner");
    b.cylinder({0, h, 0}, r * 0.9f, r * 0.9f, 0.02f, 10);
}

void mushrooms(MeshBuilder& b) {
    // Each entry holds x, z, stem height and cap radius.
    const glm::vec4 spots[3] = {{0, 0, 0.3f, 0.22f}, {0.28f, 0.12f, 0.2f, 0.14f}, {-0.2f, 0.22f, 0.16f, 0.1f}};
    for (const glm::vec4& m : spots) {
        float h = m.z, r = m.w;
        b.set_material("plantMushroom");
        b.cylinder({m.x, 0, m.y}, r * 0.35f, r * 0.3f, h, 7);
        b.set_material("mushroomRed");
        // Starting at radius 0 closes the flat underside. The cap begins at 0.85 of the stem's
        // height, so the stem's end is hidden inside: for the first one it spans 0.255 to 0.409
        // around a stem ending at 0.3.
        b.lathe({m.x, h * 0.85f, m.y}, {{0.0f, 0.0f}, {r, 0.0f}, {r * 0.95f, r * 0.3f}, {r * 0.6f, r * 0.6f}, {0.0f, r * 0.7f}}, 10);
        b.set_material("mushroomSpot");
        b.sphere({m.x + r * 0.4f, h * 0.85f + r * 0.5f, m.y}, glm::vec3(r * 0.12f), 5, 3);
        b.sphere({m.x - r * 0.2f, h * 0.85f + r * 0.6f, m.y + r * 0.3f}, glm::vec3(r * 0.1f), 5, 3);
    }
}

void column(MeshBuilder& b, float h, bool damaged) {
    b.set_material("stone");
    b.box({0, 0.2f, 0}, {1.5f, 0.4f, 1.5f});
    // For height 6 the broken shaft ends at 3.72; the whole one ends at 5.6, where the 0.4 thick
    // top slab begins.
    float top = damaged ? h * 0.62f : h - 0.4f;
    b.cylinder({0, 0.4f, 0}, 0.55f, 0.48f, top - 0.4f, 12, true);
    if (damaged) {
        b.deform([top](const glm::vec3& p) {
            // Tilts the shaft's upper end into a slanting break. The small margin catches the
            // whole top ring despite rounding, while the plinth and lower ring lie far below and
            // stay put.
            if (p.y > top - 0.01f) return glm::vec3(p.x, p.y + p.x * 0.35f + p.z * 0.2f, p.z);
            return p;
        });
        b.box({1.3f, 0.25f, 0.6f}, {0.9f, 0.5f, 0.7f});
    } else {
        b.box({0, h - 0.2f, 0}, {1.4f, 0.4f, 1.4f});
    }
}

bool statue(const std::string& name, MeshBuilder& b) {
    b.set_material("stone");
    if (name == "statue_column") {
        column(b, 6.0f, false);
    } else if (name == "statue_columnDamaged") {
        column(b, 6.0f, true);
    } else if (name == "statue_block") {
        b.bevel_box({0, 0.9f, 0}, {2.4f, 1.8f, 1.6f}, 0.12f);
        b.bevel_box({0.3f, 2.3f, 0.1f}, {1.4f, 1.0f, 1.1f}, 0.1f);
    } else if (name == "statue_obelisk") {
        b.box({0, 0.3f, 0}, {2.2f, 0.6f, 2.2f});
        // Four segments make a square tapering shaft. The radius reaches to the corners, so 0.85
        // gives sides of about 1.2, and the corners point along X and Z. The cone above starts
        // with the same 0.5.
        b.cylinder({0, 0.6f, 0}, 0.85f, 0.5f, 6.0f, 4, false);
        b.cylinder({0, 6.6f, 0}, 0.5f, 0.0f, 0.9f, 4, false);
    } else if (name == "statue_head") {
        b.box({0, 0.4f, 0}, {2.0f, 0.8f, 2.0f});
        b.bevel_box({0, 1.3f, 0}, {1.0f, 1.0f, 1.0f}, 0.2f);
        b.sphere({0, 2.6f, 0}, {1.05f, 1.35f, 1.15f}, 9, 6);
        b.box({0, 2.5f, 1.12f}, {0.3f, 0.5f, 0.35f});
        b.box({0, 1.9f, 1.0f}, {0.7f, 0.12f, 0.2f});
        b.box({0, 3.65f, -0.1f}, {1.7f, 0.3f, 1.7f});
    } else if (name == "statue_ring") {
        b.box({0, 0.3f, 0}, {3.0f, 0.6f, 1.2f});
        const int seg = 14;
        // Straight tubes joined end to end form the ring. Its lowest point is 2.6 - 1.8 - 0.35 =
        // 0.45, below the plinth's top at 0.6, so the ring is set into the stone.
        for (int i = 0; i < seg; ++i) {
            float a0 = 2.0f * PI * float(i) / seg, a1 = 2.0f * PI * float(i + 1) / seg;
            b.tube({std::sin(a0) * 1.8f, 2.6f + std::cos(a0) * 1.8f, 0}, {std::sin(a1) * 1.8f, 2.6f + std::cos(a1) * 1.8f, 0},
                   0.35f, 6);
        }
    } else {
        return false;
    }
    return true;
}

void corn(MeshBuilder& b) {
    b.set_material("plantCorn");
    b.cylinder({0, 0, 0}, 0.05f, 0.03f, 2.7f, 6);
    for (int i = 0; i < 7; ++i) {
        // Each leaf is turned 2.4 radians, about 137.5 degrees, from the one before, so no leaf
        // stands directly above another.
        float y = 0.35f + 0.33f * float(i), a = 2.4f * float(i);
        b.push();
        b.translate({0, y, 0});
        b.rotate(a, {0, 1, 0});
        // Being called last, this tilt acts first, in the leaf's own plane; the turn about Y then
        // carries the leaning leaf round the stalk.
        b.rotate(-0.5f, {0, 0, 1});
        // A clockwise outline with a notch at {0.5, 0.05}. prism reverses it, and triangulate
        // passes over the notch, where the cross product is -0.095, and cuts the tip first.
        b.prism({{0.0f, 0.0f}, {0.5f, 0.15f}, {0.9f, -0.1f}, {0.5f, 0.05f}}, -0.01f, 0.01f);
        b.pop();
    }
    b.set_material("cropYellow");
    b.tube({0.04f, 1.3f, 0}, {0.18f, 1.7f, 0}, 0.07f, 6, 0.05f);
    b.set_material("plantCornTassel");
    b.cylinder({0, 2.7f, 0}, 0.08f, 0.0f, 0.3f, 5);
}

void pumpkin(MeshBuilder& b) {
    b.set_material("cropOrange");
    // The fruit is reshaped before the stalk and leaves exist, so deform leaves those alone.
    b.sphere({0, 0.32f, 0}, {0.45f, 0.32f, 0.45f}, 12, 6);
    b.deform([](const glm::vec3& p) {
        float a = std::atan2(p.x, p.z);
        float k = 1.0f - 0.08f * std::pow(std::abs(std::cos(a * 6.0f)), 4.0f);
        return glm::vec3(p.x * k, p.y, p.z * k);
    });
    b.set_material("plantPumpkin");
    b.cylinder({0, 0.6f, 0}, 0.05f, 0.035f, 0.2f, 5);
    for (int i = 0; i < 3; ++i) {
        float a = 2.1f * float(i) + 0.4f;
        b.push();
        b.translate({std::sin(a) * 0.35f, 0.02f, std::cos(a) * 0.35f});
        b.rotate(a, {0, 1, 0});
        // Lays the outline flat by turning its +Y to +Z; the turn by a then points the leaf away
        // from the fruit.
        b.rotate(PI * 0.5f, {1, 0, 0});
        b.prism({{0, 0}, {0.3f, 0.15f}, {0.35f, 0.45f}, {0.0f, 0.55f}, {-0.35f, 0.45f}, {-0.3f, 0.15f}}, -0.01f, 0.01f);
        b.pop();
    }
}

// Holds an entry for each material name set by the builders above, including the petal names
// passed to flower. The strings have to match exactly.
void materials(GltfOut& out) {
    define(out, "rock", "8d8478", 0.95f);
    define(out, "stone", "c9bca4", 0.95f);
    define(out, "leafsCactus", "4d8f3c", 0.8f);
    define(out, "leafsGreen", "4f9a37", 0.85f);
    define(out, "grass", "5da83a", 0.9f);
    define(out, "flowerStem", "3f7f2e", 0.85f);
    define(out, "flowerRed", "e0402f", 0.7f);
    define(out, "flowerYellow", "f2c930", 0.7f);
    define(out, "flowerPink", "f07aa8", 0.7f);
    define(out, "flowerPurple", "9a52d6", 0.7f);
    define(out, "flowerCentre", "f6e7a0", 0.7f);
    define(out, "woodBark", "7a5232", 0.9f);
    define(out, "woodInner", "d8b27a", 0.85f);
    define(out, "plantMushroom", "efe4cf", 0.8f);
    define(out, "mushroomRed", "d8362b", 0.6f);
    define(out, "mushroomSpot", "faf6ee", 0.6f);
    define(out, "plantCorn", "6a9a35", 0.85f);
    define(out, "plantCornTassel", "c9a857", 0.85f);
    define(out, "cropYellow", "f0c640", 0.7f);
    define(out, "cropOrange", "e8822a", 0.7f);
    define(out, "plantPumpkin", "4c8a34", 0.85f);
}

}  // namespace

bool build_nature(const std::string& name, GltfOut& out) {
    unsigned seed = 0;
    // The seed depends on the name alone, so a model comes out the same on each run, while
    // renaming a seeded one can change its shape. Unsigned overflow simply wraps; "ab" gives 97 *
    // 131 + 98 = 12805.
    for (char c : name) seed = seed * 131u + unsigned(c);
    MeshBuilder b(false);
    if (name.rfind("rock_large", 0) == 0) {
        // The final letter serves as a variant number: A gives 0, and C gives 2, which adds 0.2 to
        // the half-height.
        int v = name.back() - 'A';
        ShapeRng rng(seed);
        // Values in braces are evaluated from left to right, so the draws for x, y and z keep a
        // fixed order.
        rock(b, {rng.range(1.6f, 2.2f), rng.range(1.0f, 1.5f) + 0.1f * float(v), rng.range(1.3f, 1.9f)}, seed, 0.6f);
    } else if (name.rfind("rock_tall", 0) == 0) {
        ShapeRng rng(seed);
        rock(b, {rng.range(0.8f, 1.1f), rng.range(1.8f, 2.4f), rng.range(0.7f, 1.0f)}, seed, 0.85f);
    } else if (name == "cactus_tall") {
        cactus(b, 5.0f, true);
    } else if (name == "cactus_short") {
        cactus(b, 2.4f, false);
    } else if (name == "plant_bushLarge") {
        bush(b, 2.0f, 6, seed);
    } else if (name == "plant_bushDetailed") {
        bush(b, 1.5f, 8, seed);
    } else if (name == "plant_bush") {
        bush(b, 1.1f, 4, seed);
    } else if (name == "grass_large") {
        grass(b, 0.85f, 11, seed);
    } else if (name == "grass") {
        grass(b, 0.6f, 7, seed);
    } else if (name == "flower_redA") {
        flower(b, "flowerRed", 0.6f, 3, seed);
    } else if (name == "flower_yellowB") {
        flower(b, "flowerYellow", 0.5f, 4, seed);
    } else if (name == "flower_purpleA") {
        flower(b, "flowerPurple", 0.6f, 3, seed);
    } else if (name == "flower_yellowA") {
        flower(b, "flowerYellow", 0.6f, 3, seed);
    } else if (name == "canoe") {
        canoe(b);
    } else if (name == "log_stack") {
        log_stack(b, 3, 0.22f, 2.2f);
    } else if (name == "log_stackLarge") {
        log_stack(b, 4, 0.26f, 3.0f);
    } else if (name == "stump_oldTall") {
        stump(b, 0.45f, 1.3f, 5);
        b.set_material("woodBark");
        // A leaning-off-centre splinter that starts at 1.3, the height given to the stump above;
        // change both together.
        b.cylinder({0.15f, 1.3f, 0.1f}, 0.2f, 0.0f, 0.5f, 5);
    } else if (name == "stump_roundDetailed") {
        stump(b, 0.55f, 0.6f, 6);
    } else if (name == "mushroom_redGroup") {
        mushrooms(b);
    } else if (name.rfind("statue_", 0) == 0) {
        // An unknown statue name leaves before out is touched, like the final else.
        if (!statue(name, b)) return false;
    } else if (name == "crops_cornStageD") {
        corn(b);
    } else if (name == "crop_pumpkin") {
        pumpkin(b);
    } else {
        return false;
    }
    materials(out);
    static_model(out, name, b);
    return true;
}
