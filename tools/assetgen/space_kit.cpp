// Space kit: the monorail cars of the inner-city rail, a front car with a rounded nose and a
// passenger car, both facing +Z. The body paint is the material "metalRed", which the game
// repaints per train; windows, roof, skirts and the running gear keep their own colours.
#include "tools/assetgen/kit_models.h"

namespace {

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

bool front(GltfOut& out) {
    materials(out);
    MeshBuilder b(false);
    const float back = -LENGTH * 0.5f, nose = LENGTH * 0.5f;
    b.set_material("metalRed");
    b.bevel_box({0, 2.55f, back + 2.4f}, {WIDTH, 3.3f, 4.8f}, 0.25f);
    // The nose: a rounded cap narrowing towards the front.
    b.sphere({0, 2.55f, back + 4.8f}, {WIDTH * 0.5f, 1.65f, nose - back - 4.8f}, 14, 8);
    chassis(b, back, back + 4.8f);
    window_band(b, back + 0.5f, back + 4.4f, 3.1f);
    // The windscreen wraps round the upper nose.
    b.set_material("glass");
    b.sphere({0, 2.95f, back + 4.85f}, {WIDTH * 0.47f, 1.05f, nose - back - 4.9f}, 14, 6);
    b.set_material("lamp");
    for (float x : {-0.9f, 0.9f}) b.sphere({x, 1.75f, nose - 0.32f}, {0.22f, 0.12f, 0.12f}, 8, 4);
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
