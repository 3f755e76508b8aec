// City road kit: the street furniture of the city streets, at real size, fronts toward +Z (the road):
// a curved street lamp, a traffic light on a mast arm, a construction warning light and a dumpster.
#include "tools/assetgen/kit_models.h"

#include <algorithm>
#include <cmath>

namespace {

// Models four pieces of street furniture, one function for each, chosen by exact name in
// build_city_roads. Every function defines its materials, fills its own MeshBuilder from the
// ground up and passes it to static_model under a fixed name. Parts are stacked by absolute
// heights, so moving one usually means moving those that rest on it. Cylinders grow along +Y,
// which is why discs and wheels are turned inside a push and pop pair.
constexpr float PI = 3.14159265358979f;

bool light_curved(GltfOut& out) {
    define(out, "metal", "4a525c", 0.5f, 0.5f);
    define(out, "lamp", "fff0c8", 0.4f, 0.0f, 2.5f);
    MeshBuilder b(false);
    b.set_material("metal");
    b.cylinder({0, 0, 0}, 0.22f, 0.2f, 0.35f, 10);
    b.cylinder({0, 0.35f, 0}, 0.11f, 0.08f, 6.9f, 10, false);
    // The arm bends out over the road in six short pieces.
    glm::vec3 prev(0, 7.2f, 0);
    // The first piece starts at 7.2, just inside the pole, which ends at 7.25. The sine lifts the
    // arm by 0.7 m while the cosine carries it outwards, and the small linear term adds reach from
    // the start. Halfway, at i = 3, the point is y = 7.69, z = 0.62; the end is y = 7.9, z = 1.9.
    for (int i = 1; i <= 6; ++i) {
        float a = 0.5f * PI * float(i) / 6.0f;
        glm::vec3 p(0, 7.2f + 0.7f * std::sin(a), 1.6f * (1.0f - std::cos(a)) + 0.3f * float(i) / 6.0f);
        b.tube(prev, p, 0.075f, 8);
        prev = p;
    }
    b.push();
    // After the loop prev is the arm's end. The head reaches from z = 1.775 to 2.525, so it
    // encloses that end at 1.9.
    b.translate(prev + glm::vec3(0, -0.08f, 0.25f));
    b.bevel_box({0, 0, 0}, {0.42f, 0.16f, 0.75f}, 0.05f);
    b.set_material("lamp");
    // The glass reaches 0.03 m below the housing's underside; raised by that much it would vanish
    // inside.
    b.box({0, -0.09f, 0}, {0.32f, 0.04f, 0.6f});
    b.pop();
    static_model(out, "light-curved", b);
    return true;
}

bool traffic_light(GltfOut& out) {
    define(out, "metal", "3d444c", 0.5f, 0.5f);
    define(out, "housing", "1f2328", 0.6f);
    define(out, "lampRed", "ff3b2f", 0.4f, 0.0f, 2.2f);
    define(out, "lampAmber", "f4a52a", 0.4f, 0.0f, 0.4f);
    define(out, "lampGreen", "3fc46a", 0.4f, 0.0f, 0.4f);
    define(out, "stripe", "f2f2ee", 0.7f);
    MeshBuilder b(false);
    b.set_material("metal");
    b.cylinder({0, 0, 0}, 0.2f, 0.18f, 0.25f, 10);
    b.cylinder({0, 0.25f, 0}, 0.09f, 0.08f, 5.0f, 10, false);
    b.tube({0, 5.0f, 0}, {0, 5.0f, 2.6f}, 0.07f, 8);
    // A diagonal brace from the post up to the arm.
    b.tube({0, 4.4f, 0}, {0, 5.0f, 1.2f}, 0.04f, 6);
    // A signal head hanging from the arm and a small one on the post at eye height.
    auto head = [&](glm::vec3 at, float scale) {
        // Offsets and sizes are multiplied by scale about the point given, so one description
        // serves both heads; the 0.03 depth of the lamp discs stays fixed.
        b.set_material("housing");
        b.bevel_box(at, glm::vec3(0.42f, 1.15f, 0.3f) * scale, 0.05f * scale);
        b.box(at + glm::vec3(0, 0.0f, -0.17f) * scale, glm::vec3(0.6f, 1.35f, 0.04f) * scale);
        const char* lamps[3] = {"lampRed", "lampAmber", "lampGreen"};
        for (int i = 0; i < 3; ++i) {
            // Red is on top, then amber and green, 0.35 apart, or 0.245 on the small head. The z
            // offset of 0.15 is half the housing's depth, which puts the disc on its front face.
            glm::vec3 c = at + glm::vec3(0, 0.35f - 0.35f * float(i), 0.15f) * scale;
            b.set_material(lamps[i]);
            b.push();
            b.translate(c);
            // Turns the disc's axis from +Y to +Z so that it faces the road.
            b.rotate(PI * 0.5f, {1, 0, 0});
            b.cylinder({0, 0, 0}, 0.12f * scale, 0.12f * scale, 0.03f, 10);
            b.pop();
            b.set_material("housing");
            b.box(c + glm::vec3(0, 0.13f, 0.06f) * scale, glm::vec3(0.3f, 0.03f, 0.14f) * scale);
        }
    };
    // The plate behind this head ends at 4.35 + 0.675 = 5.025, level with the arm at 5.0, so the
    // head hangs without a gap.
    head({0, 4.35f, 2.45f}, 1.0f);
    // At this scale the back plate lies about 0.08 in front of the post's axis, which is the
    // post's radius there, so it touches.
    head({0, 2.6f, 0.2f}, 0.7f);
    b.set_material("stripe");
    // Slightly wider than the post, whose radius is under 0.09 here, so the band is not buried in
    // it.
    b.cylinder({0, 0.9f, 0}, 0.095f, 0.095f, 0.3f, 10, false);
    static_model(out, "traffic-light", b);
    return true;
}

bool construction_light(GltfOut& out) {
    define(out, "plastic", "e25a1c", 0.6f);
    define(out, "stripe", "f4f1ea", 0.7f);
    define(out, "base", "2b2d31", 0.8f);
    define(out, "lamp", "ffb01f", 0.4f, 0.0f, 2.4f);
    MeshBuilder b(false);
    b.set_material("base");
    b.bevel_box({0, 0.06f, 0}, {0.6f, 0.12f, 0.4f}, 0.03f);
    b.set_material("plastic");
    // Stands on the foot: the board runs from 0.12 to 0.78, and the stem above starts where it
    // ends.
    b.box({0, 0.45f, 0}, {0.5f, 0.66f, 0.06f});
    b.set_material("stripe");
    for (int i = 0; i < 2; ++i) {
        b.push();
        // Places the stripes on the board's front face at z = 0.03, half sunk would hide nothing
        // but a smaller z would bury them.
        b.translate({0, 0.35f + 0.22f * float(i), 0.035f});
        b.rotate(0.6f, {0, 0, 1});
        b.box({0, 0, 0}, {0.5f, 0.07f, 0.01f});
        b.pop();
    }
    b.set_material("base");
    b.tube({0, 0.78f, 0}, {0, 0.98f, 0}, 0.03f, 6);
    b.set_material("lamp");
    b.push();
    b.translate({0, 1.05f, 0.02f});
    b.rotate(PI * 0.5f, {1, 0, 0});
    // Starting at -0.05 with a height of 0.1 centres the disc on the pivot, so the turn leaves it
    // in place.
    b.cylinder({0, -0.05f, 0}, 0.15f, 0.15f, 0.1f, 12);
    b.pop();
    b.set_material("base");
    b.box({0, 1.05f, -0.05f}, {0.34f, 0.34f, 0.06f});
    static_model(out, "construction-light", b);
    return true;
}

bool dumpster(GltfOut& out) {
    define(out, "paint", "2f7d4a", 0.7f);
    define(out, "lid", "25303a", 0.6f);
    define(out, "metal", "5c636b", 0.5f, 0.5f);
    define(out, "tire", "1c1d20", 0.9f);
    MeshBuilder b(false);
    b.set_material("paint");
    // A tub that widens towards the top.
    b.push();
    b.translate({0, 0.2f, 0});
    b.bevel_box({0, 0.58f, 0}, {1.9f, 1.16f, 1.1f}, 0.05f);
    b.pop();
    // Runs while the tub is the only shape in the builder, so the fittings added later keep their
    // own sizes. t is 0 at the tub's floor, y = 0.2, and 1 at its rim, y = 1.36: the half width
    // goes from 0.874 to 0.95. The heights already include the translation above.
    b.deform([](const glm::vec3& p) {
        float t = std::clamp((p.y - 0.2f) / 1.16f, 0.0f, 1.0f);
        return glm::vec3(p.x * (0.92f + 0.08f * t), p.y, p.z * (0.85f + 0.15f * t));
    });
    b.set_material("metal");
    b.box({0, 0.75f, 0.57f}, {1.95f, 0.08f, 0.05f});
    for (float x : {-0.7f, 0.7f}) b.box({x, 0.65f, 0.57f}, {0.12f, 0.5f, 0.06f});
    b.set_material("lid");
    // The lids are 0.92 wide with centres at 0.47 either side, which leaves a 0.02 gap between
    // them.
    for (float x : {-0.47f, 0.47f}) {
        b.push();
        b.translate({x, 1.4f, 0.0f});
        b.rotate(-0.08f, {1, 0, 0});
        b.box({0, 0, 0}, {0.92f, 0.06f, 1.2f});
        b.pop();
    }
    b.set_material("tire");
    for (float x : {-0.75f, 0.75f})
        for (float z : {-0.4f, 0.4f}) {
            b.push();
            // With radius 0.1 and centre at 0.1 the wheel touches the ground below and the tub's
            // floor above.
            b.translate({x, 0.1f, z});
            b.rotate(PI * 0.5f, {0, 0, 1});
            b.cylinder({0, -0.05f, 0}, 0.1f, 0.1f, 0.1f, 10);
            b.pop();
        }
    static_model(out, "dumpster", b);
    return true;
}

}  // namespace

// An unknown name returns false with nothing written to out.
bool build_city_roads(const std::string& name, GltfOut& out) {
    if (name == "light-curved") return light_curved(out);
    if (name == "traffic-light") return traffic_light(out);
    if (name == "construction-light") return construction_light(out);
    if (name == "dumpster") return dumpster(out);
    return false;
}
