// Space kit: the monorail cars of the inner-city rail, a front car with a rounded nose and a
// passenger car, both facing +Z. The body paint is the material "metalRed", which the game
// repaints per train; windows, roof, skirts and the running gear keep their own colours.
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

}  // namespace

bool build_space(const std::string& name, GltfOut& out) {
    if (name == "monorail_trainFront") return front(out);
    if (name == "monorail_trainPassenger") return passenger(out);
    return false;
}
