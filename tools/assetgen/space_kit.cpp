// Space kit: the monorail cars of the inner-city rail, a front car with a rounded nose and a
// passenger car, both facing +Z. The body paint is the material "metalRed", which the game
// repaints per train; windows, roof, skirts and the running gear keep their own colours.
// Also the moon base's pieces: six spacecraft (nose +Z), two astronauts and an alien, a satellite
// dish and a large generator, all standing on y = 0.
#include "tools/assetgen/kit_models.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float LENGTH = 6.45f, WIDTH = 3.2f, HEIGHT = 4.3f;

void materials(GltfOut& out) {
    define(out, "metalRed", "c8463c", 0.45f, 0.3f);
    define(out, "metalLight", "e7e9ea", 0.5f, 0.2f);
    define(out, "metalDark", "30363d", 0.6f, 0.4f);
    define(out, "glass", "26394a", 0.15f, 0.3f);
    define(out, "lamp", "fff4d6", 0.3f, 0.0f, 2.0f);
}

// Running gear on the beam, the skirt and the roof, common to both cars, between z0 and z1.
void chassis(MeshBuilder& b, float z0, float z1) {
    const float mid = (z0 + z1) * 0.5f, len = z1 - z0;
    b.set_material("metalDark");
    for (float z : {z0 + 1.2f, z1 - 1.2f}) b.bevel_box({0, 0.35f, z}, {1.5f, 0.7f, 1.6f}, 0.1f);
    b.bevel_box({0, 0.85f, mid}, {WIDTH - 0.2f, 0.35f, len - 0.3f}, 0.08f);
    b.set_material("metalLight");
    b.bevel_box({0, HEIGHT - 0.12f, mid}, {WIDTH - 0.5f, 0.24f, len - 0.8f}, 0.08f);
    b.box({0, 1.35f, mid}, {WIDTH + 0.04f, 0.18f, len - 0.4f});
}

// The window band on both long sides.
void window_band(MeshBuilder& b, float z0, float z1, float y) {
    b.set_material("glass");
    for (float s : {-1.0f, 1.0f}) b.box({s * (WIDTH * 0.5f + 0.01f), y, (z0 + z1) * 0.5f}, {0.04f, 0.95f, z1 - z0});
}

// A profile in (z, y) across the whole width of the car, counter-clockwise seen from -X.
void across(MeshBuilder& b, std::vector<glm::vec2> profile, float half_width) {
    float area = 0.0f;
    for (size_t i = 0; i < profile.size(); ++i) {
        const glm::vec2 &p = profile[i], &q = profile[(i + 1) % profile.size()];
        area += p.x * q.y - q.x * p.y;
    }
    if (area < 0.0f) std::reverse(profile.begin(), profile.end());
    b.push();
    b.rotate(-0.5f * PI, {0, 1, 0});
    b.prism(profile, -half_width, half_width);
    b.pop();
}

bool front(GltfOut& out) {
    materials(out);
    MeshBuilder b(false);
    const float back = -LENGTH * 0.5f, nose = LENGTH * 0.5f, join = back + 4.8f;
    b.set_material("metalRed");
    b.bevel_box({0, 2.55f, back + 2.4f}, {WIDTH, 3.3f, 4.8f}, 0.25f);
    // The nose slopes from the roof down to a short upright front above the skirt.
    const glm::vec2 foot(nose - 0.1f, 2.3f), brow(join + 0.75f, 3.9f);
    across(b, {{join - 0.1f, 0.9f}, {nose - 0.3f, 0.9f}, {nose, 1.5f}, foot, brow, {join - 0.1f, 4.2f}},
           WIDTH * 0.5f - 0.06f);
    chassis(b, back, join + 0.6f);
    window_band(b, back + 0.5f, join - 0.4f, 3.1f);
    // The windscreen lies on the slope.
    b.set_material("glass");
    const glm::vec2 up = brow - foot, out_dir = glm::normalize(glm::vec2(up.y, -up.x));
    auto on_slope = [&](float t, float o) { return foot + up * t + out_dir * o; };
    across(b, {on_slope(0.12f, 0.0f), on_slope(0.12f, 0.05f), on_slope(0.9f, 0.05f), on_slope(0.9f, 0.0f)},
           WIDTH * 0.5f - 0.35f);
    b.set_material("lamp");
    for (float x : {-0.95f, 0.95f}) b.sphere({x, 1.8f, nose - 0.07f}, {0.26f, 0.12f, 0.08f}, 8, 4);
    b.set_material("metalDark");
    b.box({0, 2.55f, back - 0.05f}, {2.0f, 2.6f, 0.12f});
    static_model(out, "monorail_trainFront", b);
    return true;
}

bool passenger(GltfOut& out) {
    materials(out);
    MeshBuilder b(false);
    const float z0 = -LENGTH * 0.5f, z1 = LENGTH * 0.5f;
    b.set_material("metalRed");
    b.bevel_box({0, 2.55f, 0}, {WIDTH, 3.3f, LENGTH - 0.2f}, 0.25f);
    chassis(b, z0 + 0.1f, z1 - 0.1f);
    window_band(b, z0 + 0.5f, z1 - 0.5f, 3.1f);
    // Doors in the middle of each side, and the gangway bellows at both ends.
    b.set_material("metalLight");
    for (float s : {-1.0f, 1.0f}) b.box({s * (WIDTH * 0.5f + 0.02f), 2.2f, 0}, {0.04f, 2.6f, 1.3f});
    b.set_material("metalDark");
    for (float z : {z0, z1}) b.box({0, 2.55f, z}, {2.0f, 2.6f, 0.12f});
    static_model(out, "monorail_trainPassenger", b);
    return true;
}


// --- Moon base
void moon_materials(GltfOut& out) {
    define(out, "metal", "c9ced4", 0.45f, 0.35f);
    define(out, "metalDark", "3a4350", 0.55f, 0.45f);
    define(out, "accent", "e0803a", 0.5f, 0.2f);
    define(out, "accentBlue", "3b7fd6", 0.5f, 0.2f);
    define(out, "glass", "1f3c52", 0.15f, 0.3f);
    define(out, "light", "70dcf2", 0.3f, 0.0f, 2.2f);
    define(out, "thruster", "ffb060", 0.3f, 0.0f, 2.5f);
}

struct Craft {
    float length, width, height;  // hull
    const char* paint;            // main hull material
    int wings;                    // 0 none, 1 swept, 2 stubby pods
    bool cargo;
};

// A hull lying along Z (nose +Z): a lathed body, a canopy, wings and engines.
bool craft(GltfOut& out, const std::string& name, const Craft& c) {
    moon_materials(out);
    MeshBuilder b(true);
    const float half = c.length * 0.5f;
    b.set_material(c.paint);
    b.push();
    b.translate({0, c.height * 0.5f + 0.3f, -half});
    b.rotate(0.5f * PI, {1, 0, 0});
    b.scale({c.width * 0.5f, c.length, c.height * 0.5f});
    // Profile (radius, along) from the tail to the nose, in unit length.
    b.lathe({0, 0, 0}, {{0.0f, 0.0f}, {0.8f, 0.0f}, {1.0f, 0.12f}, {1.0f, 0.55f}, {0.75f, 0.8f}, {0.35f, 0.95f},
                        {0.0f, 1.0f}}, 12);
    b.pop();
    b.set_material("glass");
    b.sphere({0, c.height * 0.85f + 0.3f, half * 0.35f}, {c.width * 0.22f, c.height * 0.28f, c.length * 0.16f}, 10, 5);
    b.set_material("metalDark");
    if (c.wings == 1) {
        b.push();
        b.translate({0, c.height * 0.45f + 0.3f, 0});
        b.rotate(0.5f * PI, {1, 0, 0});
        std::vector<glm::vec2> wing = {{-c.width * 1.25f, -half * 0.75f}, {c.width * 1.25f, -half * 0.75f},
                                       {c.width * 0.3f, half * 0.3f}, {-c.width * 0.3f, half * 0.3f}};
        b.prism(wing, -0.12f, 0.12f);
        b.pop();
    } else if (c.wings == 2) {
        for (float s : {-1.0f, 1.0f}) {
            b.box({s * c.width * 0.62f, c.height * 0.4f + 0.3f, -half * 0.2f}, {c.width * 0.5f, 0.18f, c.length * 0.35f});
            b.set_material(c.paint);
            b.tube({s * c.width * 0.9f, c.height * 0.4f + 0.3f, -half * 0.7f},
                   {s * c.width * 0.9f, c.height * 0.4f + 0.3f, half * 0.2f}, c.height * 0.22f, 10);
            b.set_material("metalDark");
        }
    }
    if (c.cargo) {
        b.set_material("accent");
        b.box({0, c.height + 0.35f, -half * 0.25f}, {c.width * 0.8f, c.height * 0.45f, c.length * 0.4f});
    }
    b.set_material("accent");
    b.box({0, c.height * 0.5f + 0.3f, half * 0.1f}, {c.width * 1.02f, 0.16f, c.length * 0.08f});
    b.set_material("metalDark");
    for (float s : {-1.0f, 1.0f}) b.tube({s * c.width * 0.25f, c.height * 0.45f + 0.3f, -half - 0.1f},
                                         {s * c.width * 0.25f, c.height * 0.45f + 0.3f, -half + 0.5f}, c.height * 0.2f, 10);
    b.set_material("thruster");
    for (float s : {-1.0f, 1.0f})
        b.sphere({s * c.width * 0.25f, c.height * 0.45f + 0.3f, -half - 0.12f}, {c.height * 0.15f, c.height * 0.15f, 0.06f},
                 8, 3);
    static_model(out, name, b);
    return true;
}

// A figure 1.8 m tall facing +Z: suit, backpack and helmet with visor, or an alien with big eyes.
bool figure(GltfOut& out, const std::string& name, const char* suit, bool alien) {
    moon_materials(out);
    define(out, "suitWhite", "eef0f2", 0.7f);
    define(out, "suitOrange", "e87a2c", 0.7f);
    define(out, "skinGreen", "7cd05a", 0.6f);
    define(out, "eyeBlack", "14181c", 0.2f);
    MeshBuilder b(true);
    b.set_material(suit);
    for (float s : {-1.0f, 1.0f}) {
        b.tube({s * 0.14f, 0.0f, 0}, {s * 0.14f, 0.82f, 0}, alien ? 0.07f : 0.11f, 8);
        b.tube({s * 0.26f, 1.3f, 0}, {s * 0.36f, 0.8f, 0.08f}, alien ? 0.05f : 0.09f, 8);
    }
    b.sphere({0, 1.08f, 0}, {alien ? 0.2f : 0.28f, 0.34f, alien ? 0.16f : 0.22f}, 12, 6);
    if (alien) {
        b.sphere({0, 1.56f, 0}, {0.26f, 0.3f, 0.24f}, 12, 6);
        b.set_material("eyeBlack");
        for (float s : {-1.0f, 1.0f}) b.sphere({s * 0.1f, 1.6f, 0.19f}, {0.08f, 0.11f, 0.05f}, 8, 4);
        b.set_material(suit);
        for (float s : {-1.0f, 1.0f}) b.tube({s * 0.08f, 1.8f, 0}, {s * 0.16f, 1.98f, 0}, 0.02f, 6);
        b.set_material("light");
        for (float s : {-1.0f, 1.0f}) b.sphere({s * 0.16f, 1.99f, 0}, {0.04f, 0.04f, 0.04f}, 6, 3);
    } else {
        b.sphere({0, 1.55f, 0}, {0.24f, 0.25f, 0.24f}, 12, 6);
        b.set_material("glass");
        b.sphere({0, 1.56f, 0.1f}, {0.18f, 0.15f, 0.15f}, 10, 5);
        b.set_material("metalDark");
        b.bevel_box({0, 1.12f, -0.26f}, {0.42f, 0.5f, 0.2f}, 0.04f);
        b.set_material("accent");
        b.box({0, 1.2f, 0.215f}, {0.2f, 0.12f, 0.04f});
        for (float s : {-1.0f, 1.0f}) b.sphere({s * 0.14f, 0.05f, 0.04f}, {0.1f, 0.07f, 0.15f}, 8, 3);
    }
    static_model(out, name, b);
    return true;
}

bool dish(GltfOut& out) {
    moon_materials(out);
    MeshBuilder b(true);
    b.set_material("metalDark");
    b.bevel_box({0, 0.25f, 0}, {2.2f, 0.5f, 2.2f}, 0.1f);
    b.cylinder({0, 0.5f, 0}, 0.35f, 0.25f, 2.6f, 10);
    b.set_material("metal");
    b.push();
    b.translate({0, 3.4f, 0.2f});
    b.rotate(-0.75f, {1, 0, 0});
    // A shallow bowl open toward +Y of its frame.
    b.lathe({0, 0, 0}, {{0.0f, 0.0f}, {1.2f, 0.18f}, {2.3f, 0.75f}, {2.45f, 0.95f}, {2.3f, 0.85f}, {1.1f, 0.32f},
                        {0.0f, 0.2f}}, 20);
    b.set_material("metalDark");
    b.tube({0, 0.2f, 0}, {0, 1.9f, 0}, 0.07f, 6);
    b.set_material("light");
    b.sphere({0, 1.95f, 0}, {0.16f, 0.16f, 0.16f}, 8, 4);
    b.pop();
    b.set_material("accent");
    b.box({0, 0.52f, 1.12f}, {1.0f, 0.14f, 0.05f});
    static_model(out, "satelliteDish_detailed", b);
    return true;
}

bool generator(GltfOut& out) {
    moon_materials(out);
    MeshBuilder b(false);
    b.set_material("metal");
    b.bevel_box({0, 1.1f, 0}, {2.2f, 2.2f, 3.6f}, 0.18f);
    b.set_material("metalDark");
    b.box({0, 0.12f, 0}, {2.5f, 0.24f, 4.0f});
    for (int k = 0; k < 5; ++k)
        for (float s : {-1.0f, 1.0f}) b.box({s * 1.11f, 1.2f, -1.2f + 0.6f * k}, {0.06f, 1.4f, 0.3f});
    b.set_material("accent");
    b.box({0, 2.25f, 0}, {2.0f, 0.1f, 3.3f});
    b.set_material("metalDark");
    for (float z : {-0.9f, 0.9f}) b.cylinder({0, 2.3f, z}, 0.45f, 0.4f, 0.5f, 12);
    b.set_material("light");
    b.box({0, 1.5f, 1.81f}, {1.2f, 0.3f, 0.04f});
    b.set_material("thruster");
    b.box({0.7f, 0.7f, 1.81f}, {0.2f, 0.2f, 0.04f});
    static_model(out, "machine_generatorLarge", b);
    return true;
}

}  // namespace

bool build_space(const std::string& name, GltfOut& out) {
    if (name == "monorail_trainFront") return front(out);
    if (name == "monorail_trainPassenger") return passenger(out);
    if (name == "craft_racer") return craft(out, name, {6.0f, 1.6f, 1.1f, "accentBlue", 1, false});
    if (name == "craft_speederA") return craft(out, name, {8.0f, 2.0f, 1.4f, "metal", 1, false});
    if (name == "craft_speederC") return craft(out, name, {7.0f, 2.4f, 1.3f, "accent", 2, false});
    if (name == "craft_speederD") return craft(out, name, {9.0f, 1.8f, 1.5f, "accentBlue", 2, false});
    if (name == "craft_cargoA") return craft(out, name, {10.0f, 3.2f, 2.6f, "metal", 2, true});
    if (name == "craft_miner") return craft(out, name, {9.0f, 3.0f, 2.4f, "accent", 0, true});
    if (name == "astronautA") return figure(out, name, "suitWhite", false);
    if (name == "astronautB") return figure(out, name, "suitOrange", false);
    if (name == "alien") return figure(out, name, "skinGreen", true);
    if (name == "satelliteDish_detailed") return dish(out);
    if (name == "machine_generatorLarge") return generator(out);
    return false;
}
