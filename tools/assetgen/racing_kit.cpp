// Racing-kit track furniture. Like the kit it stands for, these models are in kit units: the game
// places them at sizes of about 5 to 13, so one unit is a stand's width or a post's height.
#include "tools/assetgen/kit_models.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

void stand_rows(MeshBuilder& b, int rows, float depth, float top) {
    // Dividing by rows + 1 leaves the last step one rise below top. With 7 rows, a depth of 0.84
    // and a top of 0.62, each row is 0.12 deep and 0.0775 higher than the one before, and the last
    // stands at 0.5425. Row 0 is at the front, +z.
    float row_d = depth / float(rows), rise = top / float(rows + 1);
    for (int i = 0; i < rows; ++i) {
        float z1 = depth * 0.5f - row_d * float(i), y = rise * float(i + 1);
        b.set_material("concrete");
        // Each step is a solid block down to the ground, so no underside needs closing.
        b.box({0, y * 0.5f, z1 - row_d * 0.5f}, {1.0f, y, row_d});
        b.set_material("seat");
        for (int k = 0; k < 8; ++k) {
            float x = -0.4375f + 0.125f * float(k);
            b.box({x, y + 0.012f, z1 - row_d * 0.55f}, {0.1f, 0.024f, row_d * 0.4f});
            b.box({x, y + 0.035f, z1 - row_d * 0.85f}, {0.1f, 0.045f, 0.012f});
        }
    }
}

bool grandstand(bool covered, GltfOut& out) {
    define(out, "concrete", "b9b4aa", 0.95f);
    define(out, "seat", "2f6db5", 0.6f);
    define(out, "metal", "7e8790", 0.5f, 0.5f);
    define(out, "roofPanel", "e8e8e8", 0.6f, 0.2f);
    int root = out.node(covered ? "grandStandCovered" : "grandStand");
    int seats = out.node("seats", root);
    MeshBuilder b(false);
    const int rows = 7;
    stand_rows(b, rows, 0.84f, 0.62f);
    // Back wall with a rail, side walls.
    b.set_material("concrete");
    b.box({0, 0.42f, -0.46f}, {1.0f, 0.84f, 0.08f});
    for (float s : {-1.0f, 1.0f}) {
        b.push();
        b.translate({s * 0.49f, 0, 0});
        // The wall profile is drawn in x and y; this turn maps its x to world z, with -0.5 at the
        // back and 0.42 at the front. Its sloping top, from 0.1 to 0.66, stays above the steps,
        // whose heights run from 0.0775 to 0.5425.
        b.rotate(-PI * 0.5f, {0, 1, 0});
        b.prism({{-0.5f, 0.0f}, {0.42f, 0.0f}, {0.42f, 0.1f}, {-0.42f, 0.66f}, {-0.5f, 0.66f}}, -0.02f, 0.02f);
        b.pop();
    }
    b.set_material("metal");
    b.box({0, 0.9f, -0.46f}, {1.0f, 0.015f, 0.015f});
    for (int k = 0; k < 5; ++k) b.box({-0.48f + 0.24f * float(k), 0.87f, -0.46f}, {0.012f, 0.06f, 0.012f});
    out.mesh(seats, b);
    if (covered) {
        int roof = out.node("roof", root);
        MeshBuilder r(false);
        r.set_material("metal");
        for (float x : {-0.45f, 0.0f, 0.45f}) r.box({x, 0.55f, -0.46f}, {0.03f, 1.1f, 0.03f});
        r.set_material("roofPanel");
        r.push();
        r.translate({0, 1.1f, -0.05f});
        // The tilt lowers the front: the panel's middle plane falls from 1.1 to about 1.04 at its
        // front edge, where the cross beam below is placed. A new angle means moving that beam.
        r.rotate(0.12f, {1, 0, 0});
        r.box({0, 0, 0}, {1.04f, 0.03f, 1.0f});
        r.pop();
        r.set_material("metal");
        r.box({0, 1.06f, 0.43f}, {1.04f, 0.04f, 0.04f});
        out.mesh(roof, r);
    }
    return true;
}

bool light_post(GltfOut& out) {
    define(out, "metal", "5b646e", 0.5f, 0.6f);
    define(out, "concrete", "a8a59e", 0.95f);
    define(out, "lamp", "fff1c9", 0.3f, 0.0f, 2.5f);
    int root = out.node("lightPostLarge");
    MeshBuilder b(false);
    b.set_material("concrete");
    b.bevel_box({0, 0.03f, 0}, {0.09f, 0.06f, 0.09f}, 0.01f);
    b.set_material("metal");
    b.cylinder({0, 0.06f, 0}, 0.022f, 0.016f, 0.88f, 8);
    b.tube({0, 0.9f, 0}, {0, 0.92f, 0.3f}, 0.012f, 6);
    // The strut ends on the arm, which has risen to about 0.909 at z 0.14.
    b.tube({0, 0.8f, 0}, {0, 0.91f, 0.14f}, 0.008f, 6);
    b.bevel_box({0, 0.92f, 0.36f}, {0.1f, 0.035f, 0.16f}, 0.01f);
    out.mesh(out.node("body", root), b);
    MeshBuilder l(false);
    l.set_material("lamp");
    // The lamp overlaps the head: it spans y 0.895 to 0.905 and the head begins at 0.9025. Its
    // lower part shows without a gap or two faces in one plane. Its own node keeps it apart from
    // the body.
    l.box({0, 0.9f, 0.36f}, {0.08f, 0.01f, 0.13f});
    out.mesh(out.node("lamp", root), l);
    return true;
}

// A slim quay lamp, one unit high: a tapered pole with a yellow safety band, a flared cup on top
// for a round bulb (the user places the bulb, 0.053 units in radius, centred at 0.955) and a cage
// of four rods round it.
bool modern_light_post(GltfOut& out) {
    define(out, "metal", "4a525b", 0.45f, 0.7f);
    define(out, "concrete", "a8a59e", 0.95f);
    define(out, "stripe", "f2c230", 0.6f);
    define(out, "lamp", "ffe2a8", 0.3f, 0.0f, 2.0f);
    int root = out.node("lightPostModern");
    MeshBuilder b(false);
    b.set_material("concrete");
    b.bevel_box({0, 0.02f, 0}, {0.08f, 0.04f, 0.08f}, 0.008f);
    b.set_material("metal");
    b.cylinder({0, 0.04f, 0}, 0.03f, 0.026f, 0.1f, 10);
    // The parts stack without gaps: foot to 0.14, pole to 0.885, cup to 0.9. Changing one height
    // means moving all that stands above it.
    b.cylinder({0, 0.14f, 0}, 0.02f, 0.012f, 0.745f, 10);
    b.cylinder({0, 0.885f, 0}, 0.012f, 0.045f, 0.015f, 12);
    for (int k = 0; k < 4; ++k) {
        const float a = PI * 0.25f + PI * 0.5f * float(k);
        // The rods stand 0.06 from the axis and are 0.004 thick in radius, which leaves only 0.003
        // round a bulb of 0.053. A larger bulb would cut into the cage.
        const glm::vec3 foot(0.06f * std::cos(a), 0.9f, 0.06f * std::sin(a));
        b.tube(glm::vec3(0.035f * std::cos(a), 0.895f, 0.035f * std::sin(a)), foot, 0.004f, 5);
        b.tube(foot, foot + glm::vec3(0, 0.094f, 0), 0.004f, 5);
        b.sphere(foot + glm::vec3(0, 0.094f, 0), glm::vec3(0.006f), 6, 3);
    }
    b.set_material("stripe");
    // The band is about 0.001 wider than the tapering pole, whose radius here is 0.0197 to 0.0193,
    // so it covers the metal without flickering against it.
    b.cylinder({0, 0.17f, 0}, 0.0206f, 0.0204f, 0.04f, 10, false);
    out.mesh(out.node("body", root), b);
    MeshBuilder l(false);
    l.set_material("lamp");
    // The disc tops out at 0.901, just above the cup's rim at 0.9, so the lamp colour covers the
    // metal.
    l.cylinder({0, 0.897f, 0}, 0.046f, 0.046f, 0.004f, 12);
    out.mesh(out.node("lamp", root), l);
    return true;
}

void pole(MeshBuilder& b, float height, float radius) {
    b.set_material("pole");
    b.cylinder({0, 0, 0}, radius, radius * 0.8f, height, 8);
    b.sphere({0, height, 0}, glm::vec3(radius * 1.6f), 8, 4);
}

bool flag(const std::string& name, GltfOut& out) {
    define(out, "pole", "c9ced3", 0.4f, 0.6f);
    int root = out.node(name);
    MeshBuilder b(false);
    if (name == "flagCheckers") {
        define(out, "flagBlack", "1e2226", 0.8f);
        define(out, "flagWhite", "f4f4f0", 0.8f);
        pole(b, 0.7f, 0.012f);
        out.mesh(out.node("body", root), b);
        MeshBuilder f(false);
        const int cols = 5, rows = 4;
        float w = 0.4f, h = 0.28f;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                f.set_material((r + c) % 2 ? "flagWhite" : "flagBlack");
                // Cells are placed by their centres, hence the 0.5. Each is 0.08 by 0.07; the
                // cloth starts at x 0.015, just clear of the pole's 0.012 radius, and hangs from y
                // 0.68 to 0.40.
                float x = 0.015f + w * (float(c) + 0.5f) / cols;
                f.box({x, 0.68f - h * (float(r) + 0.5f) / rows, 0.0f}, {w / cols, h / rows, 0.01f});
            }
        out.mesh(out.node("flag", root), f);
        return true;
    }
    // Any name other than the checkered and red flags becomes green here; build_racing_furniture()
    // lets only the three known names through.
    bool red = name == "flagRed";
    std::string cloth = red ? "flagRed" : "flagGreen";
    define(out, cloth, red ? "d8302a" : "2fa653", 0.8f);
    pole(b, 1.0f, 0.015f);
    out.mesh(out.node("body", root), b);
    MeshBuilder f(false);
    f.set_material(cloth);
    // A pennant blowing towards +X, slightly waved.
    f.push();
    f.rotate(0.0f, {0, 1, 0});
    f.prism({{0.015f, 0.97f}, {0.2f, 0.93f}, {0.45f, 0.86f}, {0.45f, 0.74f}, {0.2f, 0.7f}, {0.015f, 0.68f}}, -0.006f, 0.006f);
    f.pop();
    out.mesh(out.node("flag", root), f);
    return true;
}

bool banner_tower(const std::string& name, GltfOut& out) {
    bool red = name == "bannerTowerRed";
    std::string cloth = red ? "bannerRed" : "bannerGreen";
    define(out, "metal", "8a939c", 0.5f, 0.5f);
    define(out, cloth, red ? "d8302a" : "2fa653", 0.8f);
    define(out, "bannerWhite", "f4f4f0", 0.8f);
    int root = out.node(name);
    MeshBuilder b(false);
    b.set_material("metal");
    b.box({0, 0.02f, 0}, {0.24f, 0.04f, 0.24f});
    for (float x : {-0.08f, 0.08f})
        for (float z : {-0.08f, 0.08f}) b.box({x, 0.5f, z}, {0.016f, 1.0f, 0.016f});
    for (int i = 0; i < 10; ++i) {
        float y = 0.05f + 0.1f * float(i);
        b.box({0, y, 0.08f}, {0.17f, 0.01f, 0.01f});
        b.box({0, y, -0.08f}, {0.17f, 0.01f, 0.01f});
        b.box({0.08f, y, 0}, {0.01f, 0.01f, 0.17f});
        b.box({-0.08f, y, 0}, {0.01f, 0.01f, 0.17f});
    }
    b.box({0, 1.0f, 0}, {0.24f, 0.03f, 0.24f});
    out.mesh(out.node("body", root), b);
    MeshBuilder f(false);
    f.set_material(cloth);
    // The cloth hangs at 0.1, outside the lattice posts, whose outer faces are at 0.088.
    f.box({0, 0.62f, 0.1f}, {0.2f, 0.7f, 0.01f});
    f.box({0, 0.62f, -0.1f}, {0.2f, 0.7f, 0.01f});
    f.set_material("bannerWhite");
    for (int i = 0; i < 3; ++i) {
        // Stripes reach from 0.104 to 0.108 and the cloth ends at 0.105, so they sink in slightly
        // and still stand out by 0.003.
        f.box({0, 0.4f + 0.2f * float(i), 0.106f}, {0.14f, 0.04f, 0.004f});
        f.box({0, 0.4f + 0.2f * float(i), -0.106f}, {0.14f, 0.04f, 0.004f});
    }
    out.mesh(out.node("banner", root), f);
    return true;
}

}  // namespace

// The name chosen here also becomes the root node's name in each builder. An unknown name returns
// false with out untouched.
bool build_racing_furniture(const std::string& name, GltfOut& out) {
    if (name == "grandStand") return grandstand(false, out);
    if (name == "grandStandCovered") return grandstand(true, out);
    if (name == "lightPostLarge") return light_post(out);
    if (name == "lightPostModern") return modern_light_post(out);
    if (name == "flagCheckers" || name == "flagRed" || name == "flagGreen") return flag(name, out);
    if (name == "bannerTowerRed" || name == "bannerTowerGreen") return banner_tower(name, out);
    return false;
}
