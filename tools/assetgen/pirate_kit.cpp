// Pirate kit: the beach props of the south-sea world at real size, flat-shaded: a hooped barrel,
// a plank crate, a treasure chest with a rounded lid, a large green bottle, two clusters of
// sand-worn rocks and a patch of beach plants on a sand mound.
#include "tools/assetgen/kit_models.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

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
}

void barrel(MeshBuilder& b) {
    // Staves bulge at the middle; three iron hoops.
    b.set_material("woodPlanks");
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
        const float r = 0.36f + 0.07f * std::sin(PI * y) + 0.012f;
        b.cylinder({0, y - 0.035f, 0}, r, r, 0.07f, 14, false);
    }
}

void crate(MeshBuilder& b) {
    b.set_material("woodPlanks");
    b.bevel_box({0, 0.5f, 0}, {0.96f, 0.96f, 0.96f}, 0.02f);
    // Frame battens on every face edge and a cross brace on the sides.
    b.set_material("woodDark");
    for (float x : {-0.47f, 0.47f})
        for (float z : {-0.47f, 0.47f}) b.box({x, 0.5f, z}, {0.1f, 1.0f, 0.1f});
    for (float y : {0.05f, 0.95f}) {
        for (float z : {-0.47f, 0.47f}) b.box({0, y, z}, {1.0f, 0.1f, 0.1f});
        for (float x : {-0.47f, 0.47f}) b.box({x, y, 0}, {0.1f, 0.1f, 1.0f});
    }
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
    b.lathe({0, -0.5f, 0}, {{0.0f, 0.0f}, {0.3f, 0.0f}, {0.3f, 1.0f}, {0.0f, 1.0f}}, 12);
    b.pop();
    b.set_material("metalIron");
    for (float x : {-0.38f, 0.0f, 0.38f}) {
        b.box({x, 0.3f, 0}, {0.06f, 0.57f, 0.64f});
        b.push();
        b.translate({x, 0.575f, 0});
        b.rotate(PI / 2.0f, {0, 0, 1});
        b.cylinder({0, -0.03f, 0}, 0.315f, 0.315f, 0.06f, 12, false);
        b.pop();
    }
    b.set_material("metalGold");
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
        const float d = i == 0 ? 0.0f : rng.range(0.9f, 1.9f);
        const glm::vec3 r(rng.range(0.5f, 1.1f), rng.range(0.35f, 0.9f), rng.range(0.45f, 0.9f));
        const float s = i == 0 ? 1.5f : 1.0f;
        b.set_material(i % 2 == 0 ? "rockSand" : "rockSandDark");
        b.sphere({std::cos(a) * d, r.y * s * 0.35f, std::sin(a) * d}, r * s, 7, 5);
    }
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

}  // namespace

bool build_pirate(const std::string& name, GltfOut& out) {
    MeshBuilder b(false);
    if (name == "barrel") barrel(b);
    else if (name == "crate") crate(b);
    else if (name == "chest") chest(b);
    else if (name == "bottle-large") bottle(b);
    else if (name == "rocks-sand-a") sand_rocks(b, 31, 4);
    else if (name == "rocks-sand-b") sand_rocks(b, 57, 6);
    else if (name == "patch-sand-foliage") foliage(b, 83);
    else return false;
    materials(out);
    static_model(out, name, b);
    return true;
}
