// The castle kit's siege ram: a timber wagon on four wheels with a pitched roof and a log with an
// iron head hanging from it, facing +Z. Wheels are separate nodes so the crossing can roll them.
#include "tools/assetgen/kit_models.h"
#include "tools/assetgen/mesh_builder.h"

namespace {
constexpr float WHEEL_R = 0.55f;

void define_ram_materials(GltfOut& out) {
    define(out, "wood", "8a5a32", 0.85f);
    define(out, "darkWood", "5b3a1f", 0.9f);
    define(out, "iron", "4a4d52", 0.45f, 0.6f);
    define(out, "roof", "7a2e22", 0.8f);
    define(out, "carTire", "3b2a1a", 0.9f);
    define(out, "carRim", "4a4d52", 0.5f, 0.5f);
}

bool build_siege_ram(GltfOut& out) {
    define_ram_materials(out);
    MeshBuilder b;
    // Chassis: two long beams, cross beams and a deck.
    b.set_material("darkWood");
    for (float x : {-0.75f, 0.75f}) b.bevel_box({x, WHEEL_R + 0.1f, 0.0f}, {0.22f, 0.26f, 4.6f}, 0.03f);
    for (float z : {-1.9f, -0.6f, 0.6f, 1.9f}) b.bevel_box({0.0f, WHEEL_R + 0.1f, z}, {1.8f, 0.2f, 0.22f}, 0.03f);
    b.set_material("wood");
    b.bevel_box({0.0f, WHEEL_R + 0.26f, 0.0f}, {1.5f, 0.08f, 4.2f}, 0.02f);
    // Posts carrying the roof, and the ridge beam.
    b.set_material("darkWood");
    for (float x : {-0.7f, 0.7f})
        for (float z : {-1.7f, 1.7f}) b.bevel_box({x, WHEEL_R + 1.15f, z}, {0.16f, 1.7f, 0.16f}, 0.02f);
    b.bevel_box({0.0f, WHEEL_R + 2.25f, 0.0f}, {0.14f, 0.14f, 4.0f}, 0.02f);
    // Pitched roof of two panels.
    b.set_material("roof");
    for (float side : {-1.0f, 1.0f}) {
        b.push();
        b.translate({side * 0.52f, WHEEL_R + 2.0f, 0.0f});
        b.rotate(side * -0.62f, {0, 0, 1});
        b.bevel_box({0.0f, 0.0f, 0.0f}, {1.25f, 0.07f, 4.3f}, 0.02f);
        b.pop();
    }
    // The ram: a log on two ropes with an iron head reaching out in front.
    b.set_material("wood");
    b.tube({0.0f, WHEEL_R + 1.05f, -2.1f}, {0.0f, WHEEL_R + 1.05f, 2.3f}, 0.2f, 10);
    b.set_material("darkWood");
    for (float z : {-0.9f, 0.9f}) b.tube({0.0f, WHEEL_R + 1.05f, z}, {0.0f, WHEEL_R + 2.2f, z}, 0.03f, 5);
    b.set_material("iron");
    b.tube({0.0f, WHEEL_R + 1.05f, 2.3f}, {0.0f, WHEEL_R + 1.05f, 2.75f}, 0.27f, 10, 0.12f);
    for (float z : {-1.2f, 0.3f, 1.8f}) b.tube({0.0f, WHEEL_R + 1.05f, z}, {0.0f, WHEEL_R + 1.05f, z + 0.1f}, 0.22f, 10);
    int root = static_model(out, "siege-ram", b);
    const char* names[] = {"wheel_front_left", "wheel_front_right", "wheel_back_left", "wheel_back_right"};
    for (int i = 0; i < 4; ++i) {
        const float x = (i % 2 == 0) ? 0.98f : -0.98f;
        const float z = i < 2 ? 1.45f : -1.45f;
        int n = out.node(names[i], root, {x, WHEEL_R, z});
        MeshBuilder wb;
        wb.wheel(WHEEL_R, 0.22f, "carTire", "carRim", 12);
        out.mesh(n, wb);
    }
    return true;
}
}  // namespace

bool build_castle(const std::string& name, GltfOut& out) {
    if (name == "siege-ram") return build_siege_ram(out);
    return false;
}
