// The fantasy-town kit: half-timbered house tiles one unit wide (each tile a cell with its floor
// board, its wall on the cell's +X side and the wall's face looking out along +X), the roof tile
// rising from the eave at -X to the ridge at +X, and the village's chimney, mills, lantern, trees
// and market pieces.
#include "tools/assetgen/kit_models.h"
#include "tools/assetgen/mesh_builder.h"

#include <cmath>

namespace {
// Builds the town models procedurally from boxes, prisms, tubes, cylinders and spheres. build_town
// picks a builder by exact name or name prefix; that builder first defines its materials on the
// output, then fills a local MeshBuilder and hands it to static_model under the requested name.
// The current material and the transform stack live in that MeshBuilder, so set_material comes
// before the shapes it colours and push is matched by pop. Y is up, and the wall helpers map their
// u axis to Z and their v axis to Y.
constexpr float PI = 3.14159265358979f;
// The slab is 0.06 thick and its outer face lies 0.03 inside the cell edge at 0.5. The thickest
// trim stands 0.03 proud and so ends exactly at 0.5; anything thicker would reach into the
// neighbouring cell.
constexpr float WALL_IN = 0.41f, WALL_OUT = 0.47f;  // the wall slab across the cell's outer side

void define_town(GltfOut& out) {
    define(out, "plaster", "efe3c4", 0.9f);
    define(out, "stone", "b9ad98", 0.9f);
    define(out, "wood", "6e4526", 0.85f);
    define(out, "woodLight", "9a6a3c", 0.85f);
    define(out, "window", "3c4a5c", 0.35f);
    define(out, "shutterGreen", "3f7a4a", 0.8f);
    define(out, "roof", "a4452f", 0.8f);
    define(out, "roofDark", "7e3322", 0.8f);
}

// A box on the wall's face: (u along the wall, v up) centre and size, standing `out` proud of it.
void on_face(MeshBuilder& b, float u, float v, float w, float h, float out) {
    // Shifting the centre by half of out puts the back of the box on the wall face. With out =
    // 0.03 it spans x from 0.47 to 0.50.
    b.box({WALL_OUT + out * 0.5f, v, u}, {out, h, w});
}

// Layers the parts by how far they stand out, so that no two visible faces share a plane: frame
// 0.015, pane 0.02, glazing bars 0.026, sill 0.03. The pane covers the middle of the frame board
// and leaves a 0.03 rim. w and h measure the pane, not the frame, and the window is centred on u =
// 0.
void window(MeshBuilder& b, float v, float w, float h, bool shutters) {
    b.set_material("woodLight");
    on_face(b, 0, v, w + 0.06f, h + 0.06f, 0.015f);
    b.set_material("window");
    on_face(b, 0, v, w, h, 0.02f);
    b.set_material("wood");
    on_face(b, 0, v, 0.025f, h, 0.026f);
    on_face(b, 0, v, w, 0.025f, 0.026f);
    on_face(b, 0, v - h * 0.5f - 0.03f, w + 0.12f, 0.04f, 0.03f);
    if (shutters) {
        b.set_material("shutterGreen");
        // A shutter starts 0.015 outside the pane and so overlaps the frame rim, but stands 0.005
        // further out than it. For w = 0.34 the centre is at u = 0.26 and the shutter covers 0.185
        // to 0.335, clear of the corner post that begins at 0.44.
        for (float s : {-1.0f, 1.0f}) on_face(b, s * (w * 0.5f + 0.09f), v, 0.15f, h, 0.02f);
    }
}

// The roof returns early, without floor board or wall. Wall names share the board and slab and
// differ in the trim added afterwards; a stone name that matches no case below keeps just its slab
// and plinth.
bool tile(const std::string& name, GltfOut& out) {
    define_town(out);
    MeshBuilder b;
    if (name == "roof") {
        b.set_material("roof");
        // The outline is given in x and y and extruded along Z over the full cell, so neighbouring
        // tiles meet without a gap. The slab is 0.07 thick measured vertically and climbs 0.63
        // over one unit.
        b.prism({{-0.5f, 0.0f}, {0.5f, 0.63f}, {0.5f, 0.7f}, {-0.5f, 0.07f}}, -0.5f, 0.5f);
        b.set_material("roofDark");
        for (int i = 1; i < 4; ++i) {
            // y is the height of the slab's top surface at x. For i = 1, x = -0.25 and y = 0.1575
            // + 0.07 = 0.2275. If the pitch in the prism above changes, the 0.63 here and the
            // strip's corner offsets have to follow, because 0.63 * 0.03 is about 0.019, the rise
            // across half a strip.
            float x = -0.5f + 0.25f * float(i), y = 0.63f * 0.25f * float(i) + 0.07f;
            b.prism({{x - 0.03f, y - 0.018f}, {x + 0.03f, y + 0.02f}, {x + 0.03f, y + 0.035f}, {x - 0.03f, y}}, -0.5f, 0.5f);
        }
        static_model(out, name, b);
        return true;
    }
    // A prefix test: rfind with start position 0 can match at the beginning of the name and
    // nowhere else.
    const bool timber = name.rfind("wall-wood", 0) == 0;
    b.set_material("wood");
    b.box({0, 0.01f, 0}, {1.0f, 0.02f, 1.0f});
    b.set_material(timber ? "plaster" : "stone");
    b.box({(WALL_IN + WALL_OUT) * 0.5f, 0.5f, 0}, {WALL_OUT - WALL_IN, 1.0f, 1.0f});
    if (timber) {
        b.set_material("wood");
        for (float u : {-0.47f, 0.47f}) on_face(b, u, 0.5f, 0.06f, 1.0f, 0.025f);
        on_face(b, 0, 0.03f, 1.0f, 0.06f, 0.025f);
        on_face(b, 0, 0.97f, 1.0f, 0.06f, 0.025f);
        // Lays a beam between two points on the wall face. The box is built upright around the
        // origin, turned about X, then moved to the midpoint, so the calls stand in the reverse of
        // that order. Rotation about X takes +Y to (cos, sin) in y and z, hence atan2 gets the u
        // difference first. From (-0.44, 0.06) to (0.44, 0.94) this gives 45 degrees and a length
        // of about 1.245.
        auto brace = [&](float u0, float v0, float u1, float v1) {
            b.push();
            // The offset 0.0125 is half the beam's thickness, which sets its back on the wall face
            // as on_face does for the posts and rails.
            b.translate({WALL_OUT + 0.0125f, (v0 + v1) * 0.5f, (u0 + u1) * 0.5f});
            b.rotate(std::atan2(u1 - u0, v1 - v0), {1, 0, 0});
            b.box({0, 0, 0}, {0.025f, std::hypot(u1 - u0, v1 - v0), 0.05f});
            b.pop();
        };
        if (name == "wall-wood-detail-cross") {
            brace(-0.44f, 0.06f, 0.44f, 0.94f);
            brace(0.44f, 0.06f, -0.44f, 0.94f);
        } else if (name == "wall-wood-detail-diagonal") {
            brace(-0.44f, 0.06f, 0.0f, 0.94f);
            brace(0.44f, 0.06f, 0.0f, 0.94f);
            on_face(b, 0, 0.5f, 0.05f, 0.9f, 0.025f);
        } else {
            // The fallback for timber names: one that is neither cross nor diagonal gets a window,
            // and an unknown suffix yields the 0.34 wide one without shutters.
            window(b, 0.52f, name == "wall-wood-window-small" ? 0.26f : 0.34f, 0.36f,
                   name == "wall-wood-window-shutters");
        }
    } else {
        b.set_material("stone");
        on_face(b, 0, 0.04f, 1.0f, 0.08f, 0.02f);
        if (name == "wall-door") {
            b.set_material("woodLight");
            on_face(b, 0, 0.3f, 0.36f, 0.6f, 0.015f);
            b.set_material("wood");
            // The leaf stands 0.03 proud so that it covers the plinth, which is 0.02 proud and
            // runs across the doorway. The frame board behind it shows as a 0.03 border at the
            // sides and above.
            on_face(b, 0, 0.29f, 0.3f, 0.56f, 0.03f);
            on_face(b, 0, 0.64f, 0.5f, 0.05f, 0.03f);
        } else if (name == "wall-window-shutters") {
            window(b, 0.5f, 0.32f, 0.34f, true);
        } else if (name == "wall-window-small") {
            window(b, 0.55f, 0.22f, 0.24f, false);
        }
    }
    static_model(out, name, b);
    return true;
}

bool chimney(GltfOut& out) {
    // This "stone" has another colour than the one in define_town, so a material name has its
    // meaning within one builder and not across the kit.
    define(out, "stone", "9a6b55", 0.9f);
    define(out, "stoneDark", "5c4a42", 0.9f);
    MeshBuilder b;
    b.set_material("stone");
    b.box({0, 0.5f, 0}, {0.5f, 1.0f, 0.5f});
    b.set_material("stoneDark");
    // The cap spans y from 1.0 to 1.1, resting on the shaft and overhanging it by 0.06 on each
    // side; the small block above starts at 1.1.
    b.bevel_box({0, 1.05f, 0}, {0.62f, 0.1f, 0.62f}, 0.02f);
    b.box({0, 1.13f, 0}, {0.3f, 0.06f, 0.3f});
    static_model(out, "chimney", b);
    return true;
}

// A wheel turning about X, spokes and paddles or four lattice sails in the Y-Z plane.
bool mill_wheel(const std::string& name, GltfOut& out) {
    define(out, "wood", "6e4526", 0.85f);
    define(out, "woodLight", "a07848", 0.85f);
    define(out, "sail", "efe6d2", 0.9f);
    define(out, "iron", "45474c", 0.5f, 0.6f);
    MeshBuilder b;
    if (name == "watermill") {
        b.set_material("wood");
        for (float x : {-0.2f, 0.2f}) {
            b.push();
            b.translate({x, 0, 0});
            // The cylinder is built along Y; a quarter turn about Z lays its axis along X.
            // Starting at -0.03 with height 0.06 centres the rim on its x position.
            b.rotate(PI * 0.5f, {0, 0, 1});
            b.cylinder({0, -0.03f, 0}, 1.0f, 1.0f, 0.06f, 16, false);
            b.cylinder({0, -0.03f, 0}, 0.9f, 0.9f, 0.06f, 16, false);
            b.pop();
        }
        b.set_material("woodLight");
        for (int k = 0; k < 12; ++k) {
            float a = 2.0f * PI * float(k) / 12.0f;
            // Angle 0 points up and grows towards +Z. Twelve spokes give steps of 30 degrees.
            glm::vec3 d(0, std::cos(a), std::sin(a));
            // A pair of spokes leaves the same point near the axle and splays to x = 0.2 and x =
            // -0.2, where the two rims stand.
            b.tube(d * 0.1f, d * 0.92f + glm::vec3(0.2f, 0, 0), 0.03f, 4);
            b.tube(d * 0.1f, d * 0.92f - glm::vec3(0.2f, 0, 0), 0.03f, 4);
            b.push();
            b.translate(d * 0.95f);
            b.rotate(-a, {1, 0, 0});
            b.box({0, 0, 0}, {0.46f, 0.1f, 0.03f});
            b.pop();
        }
        b.set_material("iron");
        b.tube({-0.35f, 0, 0}, {0.35f, 0, 0}, 0.08f, 8);
    } else {  // windmill sails
        b.set_material("wood");
        for (int k = 0; k < 4; ++k) {
            float a = PI * 0.5f * float(k);
            // d points along the arm and s is perpendicular to it in the wheel plane, towards
            // growing angles. The cloth and slats are offset along s, so they trail on the same
            // side of their arm all the way round.
            glm::vec3 d(0, std::cos(a), std::sin(a)), s(0, -std::sin(a), std::cos(a));
            b.tube(d * 0.05f, d * 1.0f, 0.022f, 4);
            b.set_material("sail");
            b.push();
            b.translate(d * 0.58f + s * 0.09f);
            // The arms stand at multiples of 90 degrees and the cloth is symmetric about its
            // centre, so this turn lays its long side along the arm. It covers radii 0.17 to 0.99.
            b.rotate(-a, {1, 0, 0});
            b.box({0.01f, 0, 0}, {0.01f, 0.82f, 0.15f});
            b.pop();
            b.set_material("woodLight");
            // Five slats cross the cloth at radii 0.2, 0.39, 0.58, 0.77 and 0.96.
            for (int i = 0; i < 5; ++i) b.tube(d * (0.2f + 0.19f * float(i)), d * (0.2f + 0.19f * float(i)) + s * 0.17f, 0.008f, 3);
            // The loop body begins with the arm, so the material must be wood again before the
            // next pass.
            b.set_material("wood");
        }
        b.set_material("iron");
        b.sphere({0.03f, 0, 0}, {0.07f, 0.07f, 0.07f}, 8, 5);
        b.tube({0, 0, 0}, {0.2f, 0, 0}, 0.04f, 6);
    }
    static_model(out, name, b);
    return true;
}

bool lantern(GltfOut& out) {
    define(out, "metal", "2f3036", 0.5f, 0.6f);
    define(out, "lampGlow", "ffd27a", 0.4f, 0.0f, 2.5f);
    MeshBuilder b;
    b.set_material("metal");
    b.cylinder({0, 0, 0}, 0.12f, 0.1f, 0.15f, 8);
    b.tube({0, 0.1f, 0}, {0, 3.5f, 0}, 0.045f, 6);
    b.tube({0, 3.4f, 0}, {0.45f, 3.55f, 0}, 0.03f, 5);
    b.cylinder({0.45f, 3.2f, 0}, 0.14f, 0.14f, 0.04f, 6);
    b.cylinder({0.45f, 3.6f, 0}, 0.2f, 0.02f, 0.25f, 6);
    b.set_material("lampGlow");
    // The glowing body fills the space between the bottom plate, which ends at y = 3.24, and the
    // hood, which begins at 3.6. Moving one of the three means moving the others.
    b.cylinder({0.45f, 3.24f, 0}, 0.11f, 0.13f, 0.36f, 6);
    static_model(out, "lantern", b);
    return true;
}

// Trunk and crown are chosen separately by name, and the crown is placed low enough to swallow the
// top of the trunk. For "tree" the trunk ends at 0.4 while the crown starts at 0.3. The trees come
// out roughly one unit high.
bool tree(const std::string& name, GltfOut& out) {
    define(out, "woodBark", "5e4129", 0.9f);
    define(out, "leafsGreen", "3f7d35", 0.85f);
    define(out, "leafsLight", "5e9a3f", 0.85f);
    MeshBuilder b;
    b.set_material("woodBark");
    if (name == "tree-high-crooked") {
        b.tube({0, 0, 0}, {0.15f, 0.45f, 0}, 0.06f, 6, 0.045f);
        // The ball fills the wedge that opens between the two tubes where the trunk bends; its
        // radius is just above the 0.045 at which they meet.
        b.sphere({0.15f, 0.45f, 0}, {0.046f, 0.046f, 0.046f}, 6, 4);
        b.tube({0.15f, 0.45f, 0}, {-0.05f, 0.75f, 0.05f}, 0.045f, 6, 0.035f);
    } else {
        b.cylinder({0, 0, 0}, 0.06f, 0.035f, name == "tree" ? 0.4f : 0.62f, 7);
    }
    b.set_material("leafsGreen");
    if (name == "tree-high-round") {
        b.sphere({0, 0.72f, 0}, {0.26f, 0.28f, 0.26f}, 10, 7);
        b.set_material("leafsLight");
        b.sphere({0.1f, 0.86f, 0.06f}, {0.14f, 0.13f, 0.14f}, 8, 5);
    } else if (name == "tree-high") {
        b.sphere({0, 0.66f, 0}, {0.2f, 0.34f, 0.2f}, 10, 7);
        b.set_material("leafsLight");
        b.sphere({-0.05f, 0.8f, 0.07f}, {0.11f, 0.17f, 0.11f}, 8, 5);
    } else if (name == "tree-high-crooked") {
        b.sphere({-0.05f, 0.82f, 0.05f}, {0.24f, 0.18f, 0.22f}, 10, 6);
        b.set_material("leafsLight");
        b.sphere({0.12f, 0.72f, -0.06f}, {0.14f, 0.11f, 0.13f}, 8, 5);
    } else {
        b.sphere({0, 0.6f, 0}, {0.33f, 0.3f, 0.33f}, 10, 7);
        b.set_material("leafsLight");
        b.sphere({0.12f, 0.75f, 0.1f}, {0.16f, 0.14f, 0.16f}, 8, 5);
    }
    static_model(out, name, b);
    return true;
}

bool market(const std::string& name, GltfOut& out) {
    define(out, "wood", "7a5030", 0.85f);
    define(out, "woodLight", "a8804f", 0.85f);
    define(out, "clothRed", "c63b32", 0.85f);
    define(out, "clothGreen", "3f8a4c", 0.85f);
    define(out, "clothCream", "f1e6cc", 0.85f);
    define(out, "stone", "c4bba9", 0.9f);
    define(out, "water", "4f8fb5", 0.2f);
    define(out, "fruit", "e08a2c", 0.7f);
    define(out, "carTire", "3b2a1a", 0.9f);
    define(out, "carRim", "6e4526", 0.7f);
    MeshBuilder b;
    // The bench shares the "stall" prefix, so it has to be excluded here to reach its own branch.
    if (name.rfind("stall", 0) == 0 && name != "stall-bench") {
        b.set_material("wood");
        for (float x : {-1.1f, 1.1f})
            for (float z : {-0.6f, 0.6f}) b.tube({x, 0, z}, {x, z > 0 ? 2.2f : 2.5f, z}, 0.05f, 5);
        b.set_material("woodLight");
        b.bevel_box({0, 0.85f, 0.1f}, {2.3f, 0.1f, 0.9f}, 0.02f);
        b.box({0, 0.45f, 0.5f}, {2.2f, 0.8f, 0.04f});
        b.set_material("fruit");
        // The fruit reaches down to 0.88 while the counter top is at 0.9, so the pieces sit
        // slightly sunk in it.
        for (int i = 0; i < 5; ++i) b.sphere({-0.8f + 0.4f * float(i), 0.97f, 0.15f}, {0.13f, 0.09f, 0.13f}, 6, 4);
        const char* stripe = name == "stall-red" ? "clothRed" : name == "stall-green" ? "clothGreen" : "woodLight";
        for (int i = 0; i < 6; ++i) {
            b.set_material(i % 2 == 0 ? stripe : "clothCream");
            float x = -1.25f + 0.5f * float(i) - 0.0f;
            b.push();
            b.translate({x + 0.25f, 2.35f, 0.0f});
            // The tilt lowers the +Z side to match the posts: at z = 0.6 the awning's middle is at
            // about 2.22 and at z = -0.6 at about 2.48, so the posts of 2.2 and 2.5 end inside the
            // cloth.
            b.rotate(0.22f, {1, 0, 0});
            b.box({0, 0, 0}, {0.5f, 0.04f, 1.5f});
            b.pop();
        }
    } else if (name == "stall-bench") {
        b.set_material("woodLight");
        b.bevel_box({0, 0.45f, 0}, {1.6f, 0.07f, 0.4f}, 0.015f);
        b.set_material("wood");
        for (float x : {-0.65f, 0.65f}) b.box({x, 0.21f, 0}, {0.08f, 0.42f, 0.34f});
    } else if (name == "cart") {
        b.set_material("woodLight");
        b.bevel_box({0, 0.75f, 0}, {1.3f, 0.08f, 2.0f}, 0.02f);
        for (float x : {-0.64f, 0.64f}) b.box({x, 0.98f, 0}, {0.05f, 0.4f, 2.0f});
        b.box({0, 0.98f, -0.98f}, {1.3f, 0.4f, 0.05f});
        b.set_material("wood");
        for (float x : {-0.25f, 0.25f}) b.tube({x, 0.72f, 0.9f}, {x, 0.35f, 2.2f}, 0.035f, 5);
        b.set_material("fruit");
        b.sphere({0, 1.05f, -0.2f}, {0.5f, 0.2f, 0.7f}, 8, 5);
        b.set_material("wood");
        b.tube({-0.8f, 0.5f, -0.3f}, {0.8f, 0.5f, -0.3f}, 0.04f, 6);
        for (float x : {-0.8f, 0.8f}) {
            b.push();
            // The axle height equals the wheel radius of 0.5, which makes the wheels touch the
            // ground at y = 0.
            b.translate({x, 0.5f, -0.3f});
            b.wheel(0.5f, 0.1f, "carTire", "carRim", 12);
            b.pop();
        }
    } else {  // fountain-round-detail
        b.set_material("stone");
        b.cylinder({0, 0, 0}, 1.5f, 1.45f, 0.55f, 16);
        b.set_material("water");
        b.cylinder({0, 0.45f, 0}, 1.32f, 1.32f, 0.05f, 16);
        b.set_material("stone");
        b.cylinder({0, 0.5f, 0}, 0.18f, 0.14f, 1.0f, 10);
        b.cylinder({0, 1.4f, 0}, 0.55f, 0.6f, 0.12f, 12);
        b.cylinder({0, 1.52f, 0}, 0.08f, 0.06f, 0.4f, 8);
        b.sphere({0, 1.95f, 0}, {0.1f, 0.1f, 0.1f}, 8, 5);
        b.set_material("water");
        // The water in the upper bowl ends at 1.54, 0.02 above the bowl's top, so its surface
        // shows.
        b.cylinder({0, 1.45f, 0}, 0.48f, 0.48f, 0.09f, 12);
    }
    static_model(out, name, b);
    return true;
}

}  // namespace

// The fallback is market, whose own last branch builds the fountain. An unknown name therefore
// yields a fountain stored under that name, and the result is true for it too.
bool build_town(const std::string& name, GltfOut& out) {
    if (name == "roof" || name.rfind("wall", 0) == 0) return tile(name, out);
    if (name == "chimney") return chimney(out);
    if (name == "watermill" || name == "windmill") return mill_wheel(name, out);
    if (name == "lantern") return lantern(out);
    if (name.rfind("tree", 0) == 0) return tree(name, out);
    return market(name, out);
}
