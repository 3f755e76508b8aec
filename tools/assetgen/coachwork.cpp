// Body shells of the road vehicles: a smooth lofted body below the waist line with rounded ends,
// a hood and boot that fall towards the ends and wheel arches cut round the hubs; the fire engine
// adds its equipment body, and the motorcycle rider's suit is a seated figure in one piece. Built
// in the vehicle's frame (front +Z, left +X, ground y = 0), one material ("paint" or "leather").
#include "tools/assetgen/kit_models.h"
#include "toolkit/asset_paths/coachwork.h"

#include <algorithm>
#include <cmath>

namespace {

struct Arch {
    float z, hub_y, radius;
};

struct BodySpec {
    float tail, nose;        // z of the end faces
    float width;             // half width
    float sill, top;         // bottom and waist heights
    float nose_top, tail_top;
    float hood, boot;        // z where the hood starts to fall, where the boot starts to fall
    float round;             // how far the ends round off (metres)
    std::vector<Arch> arches;
};

float smooth(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// One closed section from the bottom left over the top to the bottom right (the floor closes it).
std::vector<glm::vec3> section(const BodySpec& s, float z) {
    const float ef = smooth(s.nose - s.round, s.nose, z), eb = smooth(s.tail + s.round, s.tail, z);
    const float e = std::max(ef, eb);
    const float w = s.width * (1.0f - 0.09f * e * e);
    float t = s.top;
    if (z > s.hood) t = s.top + (s.nose_top - s.top) * smooth(s.hood, s.nose, z);
    if (z < s.boot) t = s.top + (s.tail_top - s.top) * smooth(s.boot, s.tail, z);
    t -= 0.07f * e * e;
    const float b = s.sill + 0.06f * e * e;
    const float h = t - b;
    static const float SHAPE[7][2] = {{0.96f, 0.0f}, {1.0f, 0.12f}, {1.0f, 0.55f}, {0.985f, 0.8f},
                                      {0.94f, 0.93f}, {0.82f, 0.99f}, {0.45f, 1.0f}};
    float arch_y = -1.0f;
    for (const Arch& a : s.arches) {
        float dz = z - a.z;
        if (std::abs(dz) < a.radius) arch_y = std::max(arch_y, a.hub_y + std::sqrt(a.radius * a.radius - dz * dz));
    }
    std::vector<glm::vec3> ring;
    for (int side : {-1, 1}) {
        for (int k = 0; k < 7; ++k) {
            const auto& p = side < 0 ? SHAPE[k] : SHAPE[6 - k];
            float y = b + p[1] * h;
            // Wheel arches: the lower side and the floor rise over the wheel.
            if (p[1] < 0.6f && y < arch_y) y = std::min(arch_y, b + 0.6f * h);
            ring.emplace_back(float(side) * p[0] * w, y, z);
        }
    }
    return ring;
}

void body(MeshBuilder& m, const BodySpec& s, int stations) {
    std::vector<std::vector<glm::vec3>> rings;
    for (int i = 0; i <= stations; ++i) rings.push_back(section(s, s.tail + (s.nose - s.tail) * float(i) / float(stations)));
    const size_t n = rings[0].size();
    for (size_t i = 0; i + 1 < rings.size(); ++i)
        for (size_t k = 0; k < n; ++k) {
            size_t j = (k + 1) % n;
            m.quad(rings[i][k], rings[i + 1][k], rings[i + 1][j], rings[i][j]);
        }
    for (int end = 0; end < 2; ++end) {
        const auto& r = end == 0 ? rings.front() : rings.back();
        glm::vec3 c(0.0f);
        for (const auto& p : r) c += p;
        c /= float(n);
        for (size_t k = 0; k < n; ++k) {
            size_t j = (k + 1) % n;
            if (end == 0)
                m.triangle(c, r[k], r[j]);
            else
                m.triangle(c, r[j], r[k]);
        }
    }
}

bool shell(GltfOut& out, const std::string& name, const std::vector<BodySpec>& parts) {
    define(out, "paint", "c8ccd4", 0.4f);
    int root = out.node(name);
    for (size_t i = 0; i < parts.size(); ++i) {
        MeshBuilder m(true);
        m.set_material("paint");
        body(m, parts[i], 72);
        if (!out.mesh(out.node(name + "_" + std::to_string(i), root), m)) return false;
    }
    return true;
}

BodySpec car(float length, float width, float sill, float top, float nose_top, float tail_top, float hood, float boot,
             float axle_front, float axle_rear, float radius) {
    const float r = radius + 0.05f;
    return {-length / 2 + 0.055f, length / 2 - 0.055f, width, sill, top, nose_top, tail_top, hood, boot, 0.3f,
            {{axle_front, radius, r}, {axle_rear, radius, r}}};
}

bool suit(GltfOut& out) {
    define(out, "leather", "2a2f38", 0.6f);
    int root = out.node("motorcycle_suit");
    MeshBuilder m(true);
    m.set_material("leather");
    // Seated on the bike leaning forwards: hips on the seat, the chest over the tank, thighs out to
    // the knees beside the tank, shins back down to the footrests.
    m.sphere({0.0f, 1.07f, -0.42f}, {0.19f, 0.12f, 0.17f}, 14, 10);
    m.tube({0.0f, 1.08f, -0.41f}, {0.0f, 1.29f, -0.22f}, 0.165f, 14, 0.18f);
    m.sphere({0.0f, 1.3f, -0.2f}, {0.2f, 0.14f, 0.125f}, 14, 10);
    for (float s : {-1.0f, 1.0f}) {
        const glm::vec3 knee{s * 0.282f, 0.846f, -0.002f}, ankle{s * 0.308f, 0.548f, -0.178f};
        m.tube({s * 0.12f, 1.03f, -0.4f}, knee, 0.088f, 12, 0.07f);
        m.sphere(knee, {0.07f, 0.07f, 0.07f}, 10, 8);
        m.tube(knee, ankle, 0.064f, 12, 0.05f);
        m.sphere({s * 0.215f, 1.36f, -0.16f}, {0.085f, 0.08f, 0.085f}, 10, 8);
    }
    return out.mesh(out.node(CoachworkAssets::SUIT_NODE, root), m);
}

}  // namespace

bool build_coachwork(const std::string& path, GltfOut& out) {
    const std::string name = asset_base_name(path);
    if (path == CoachworkAssets::SUIT) return suit(out);
    if (path == CoachworkAssets::GT_SHELL)
        return shell(out, name, {car(4.6f, 0.95f, 0.25f, 0.85f, 0.74f, 0.86f, 0.55f, -1.45f, 1.45f, -1.38f, 0.36f)});
    if (name == "hatchback_shell")
        return shell(out, name, {car(3.94f, 0.875f, 0.27f, 0.925f, 0.84f, 0.9f, 0.78f, -1.86f, 1.18f, -1.18f, 0.34f)});
    if (name == "taxi_shell")
        return shell(out, name, {car(4.54f, 0.93f, 0.28f, 0.985f, 0.9f, 0.95f, 0.85f, -1.62f, 1.38f, -1.38f, 0.36f)});
    if (name == "suv_shell")
        return shell(out, name, {car(4.4f, 1.0f, 0.38f, 1.12f, 1.1f, 1.12f, 0.84f, -2.0f, 1.35f, -1.35f, 0.43f)});
    if (name == "sedan_shell")
        return shell(out, name, {car(4.5f, 0.9f, 0.28f, 0.95f, 0.85f, 0.92f, 0.9f, -1.6f, 1.4f, -1.35f, 0.35f)});
    if (name == "police_shell")
        return shell(out, name, {car(4.6f, 0.92f, 0.28f, 0.96f, 0.86f, 0.93f, 0.92f, -1.65f, 1.42f, -1.38f, 0.35f)});
    if (name == "delivery_shell") {
        BodySpec van{-2.49f, 2.37f, 0.98f, 0.33f, 1.108f, 1.0f, 1.108f, 1.9f, -2.49f, 0.22f, {{1.48f, 0.38f, 0.44f}, {-1.53f, 0.38f, 0.44f}}};
        return shell(out, name, {van});
    }
    if (name == "firetruck_shell") {
        BodySpec chassis{-2.79f, 2.82f, 1.055f, 0.5f, 1.19f, 1.15f, 1.19f, 2.6f, -2.79f, 0.16f,
                         {{1.78f, 0.48f, 0.55f}, {-1.76f, 0.48f, 0.55f}}};
        BodySpec locker{-2.79f, 0.92f, 1.055f, 1.17f, 2.33f, 2.33f, 2.33f, 0.92f, -2.79f, 0.1f, {}};
        return shell(out, name, {chassis, locker});
    }
    return false;
}
