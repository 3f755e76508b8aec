// The castle kit's siege ram: a timber wagon on four wheels with a pitched roof and a log with an
// iron head hanging from it, facing +Z. Wheels are separate nodes so the crossing can roll them.
#include "tools/assetgen/kit_models.h"
#include "tools/assetgen/mesh_builder.h"

#include <cmath>

namespace {
// Builds the castle pieces from simple solids and writes the one asked for into the caller's
// GltfOut. Control enters at build_castle, which handles the siege ram itself and passes other
// names to build_castle_piece, where the name picks a family builder. A family builder defines its
// materials on the output, gathers shapes in a local MeshBuilder and hands that to static_model
// under the piece's name. Shapes take the material set last, so moving a shape across a
// set_material call recolours it. The siege ram alone goes further, hanging wheel nodes under the
// node static_model returns.
constexpr float PI = 3.14159265358979f;
// Both the wheel radius and the axle height, so the wheels touch y = 0. The rest of the ram is
// placed relative to it, so a new radius lifts or lowers the whole wagon without opening gaps.
constexpr float WHEEL_R = 0.55f;

// Also called by define_siege, so a colour changed here changes the other siege engines too. The
// name "roof" is defined again in define_masonry with another colour; one build_castle call runs
// only one of the two.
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
    // The cross beams reach x = 0.9, just past the outer faces of the long beams at 0.75 + 0.11 =
    // 0.86, so their ends show at the sides.
    for (float z : {-1.9f, -0.6f, 0.6f, 1.9f}) b.bevel_box({0.0f, WHEEL_R + 0.1f, z}, {1.8f, 0.2f, 0.22f}, 0.03f);
    b.set_material("wood");
    b.bevel_box({0.0f, WHEEL_R + 0.26f, 0.0f}, {1.5f, 0.08f, 4.2f}, 0.02f);
    // Posts carrying the roof, and the ridge beam.
    b.set_material("darkWood");
    // Box positions are centres and sizes are full extents: a post 1.7 high centred at 1.15 spans
    // 0.3 to 2.0 above the axle, and 0.3 is exactly the deck's top (0.26 + 0.04).
    for (float x : {-0.7f, 0.7f})
        for (float z : {-1.7f, 1.7f}) b.bevel_box({x, WHEEL_R + 1.15f, z}, {0.16f, 1.7f, 0.16f}, 0.02f);
    b.bevel_box({0.0f, WHEEL_R + 2.25f, 0.0f}, {0.14f, 0.14f, 4.0f}, 0.02f);
    // Pitched roof of two panels.
    b.set_material("roof");
    for (float side : {-1.0f, 1.0f}) {
        b.push();
        // The move comes before the turn so that the panel tilts about its own centre. Half its
        // width is 0.625, which at 0.62 radians covers about 0.51 sideways and 0.36 upwards, so
        // the inner edges of the two panels meet near x = 0 at about 2.36 above the axle, just
        // over the ridge beam's top at 2.32. Width, angle and offset must change together or the
        // ridge opens.
        b.translate({side * 0.52f, WHEEL_R + 2.0f, 0.0f});
        b.rotate(side * -0.62f, {0, 0, 1});
        b.bevel_box({0.0f, 0.0f, 0.0f}, {1.25f, 0.07f, 4.3f}, 0.02f);
        b.pop();
    }
    // The ram: a log on two ropes with an iron head reaching out in front.
    b.set_material("wood");
    b.tube({0.0f, WHEEL_R + 1.05f, -2.1f}, {0.0f, WHEEL_R + 1.05f, 2.3f}, 0.2f, 10);
    b.set_material("darkWood");
    // The ropes start on the log's axis and end at 2.2, inside the ridge beam (2.18 to 2.32), so
    // neither end is visible.
    for (float z : {-0.9f, 0.9f}) b.tube({0.0f, WHEEL_R + 1.05f, z}, {0.0f, WHEEL_R + 2.2f, z}, 0.03f, 5);
    b.set_material("iron");
    // The head begins where the log stops, at z = 2.3, which is also the front end of the chassis
    // beams, so all of it projects beyond the wagon.
    b.tube({0.0f, WHEEL_R + 1.05f, 2.3f}, {0.0f, WHEEL_R + 1.05f, 2.75f}, 0.27f, 10, 0.12f);
    // The bands have a radius of 0.22 against the log's 0.2; at an equal radius they would
    // coincide with the wood.
    for (float z : {-1.2f, 0.3f, 1.8f}) b.tube({0.0f, WHEEL_R + 1.05f, z}, {0.0f, WHEEL_R + 1.05f, z + 0.1f}, 0.22f, 10);
    // This has to come before the wheels, since the returned index is their parent node.
    int root = static_model(out, "siege-ram", b);
    const char* names[] = {"wheel_front_left", "wheel_front_right", "wheel_back_left", "wheel_back_right"};
    for (int i = 0; i < 4; ++i) {
        // With the model facing +Z and y up, its left is +X. Even indices are left and the first
        // two are front, matching the order of names: index 2 gives x = 0.98, z = -1.45, the back
        // left wheel.
        const float x = (i % 2 == 0) ? 0.98f : -0.98f;
        const float z = i < 2 ? 1.45f : -1.45f;
        int n = out.node(names[i], root, {x, WHEEL_R, z});
        MeshBuilder wb;
        // The wheel is built round the origin of its own mesh and only the node carries the
        // position, so turning the node rolls the wheel on its axle. Baking the offset into the
        // mesh would make it swing round the wagon's origin instead.
        wb.wheel(WHEEL_R, 0.22f, "carTire", "carRim", 12);
        out.mesh(n, wb);
    }
    return true;
}

// --- Masonry. The pieces are in kit units (a tower piece one unit across) and are fitted by the
// builders; every tower piece of one shape has the same footprint, so fitted pieces stack flush.

void define_masonry(GltfOut& out) {
    define(out, "stone", "d8cfbd", 0.9f);
    define(out, "stoneDark", "a99d8a", 0.9f);
    define(out, "roof", "4a5878", 0.75f);
    define(out, "roofTrim", "c9a24a", 0.6f, 0.3f);
    define(out, "window", "2b2a33", 0.6f);
    define(out, "woodDoor", "6b4524", 0.85f);
}

// A ring of merlons round a polygon of `sides` corners (radius to the corners) at height y.
void merlons(MeshBuilder& b, int sides, float radius, float y, float h, int per_side) {
    for (int k = 0; k < sides; ++k) {
        // Angles are measured from +Z towards +X, so corner 0 lies on +Z. This has to agree with
        // the corners of the six-sided cylinder the merlons stand on.
        float a0 = 2.0f * PI * float(k) / float(sides), a1 = 2.0f * PI * float(k + 1) / float(sides);
        glm::vec3 p0(std::sin(a0) * radius, 0, std::cos(a0) * radius), p1(std::sin(a1) * radius, 0, std::cos(a1) * radius);
        glm::vec3 d = p1 - p0;
        float len = glm::length(d);
        // A turn about y by this angle carries local +Z onto the edge direction, which is why the
        // merlon's long side is given as its z size below.
        float turn = std::atan2(d.x, d.z);
        for (int i = 0; i < per_side; ++i) {
            // Merlons sit in the middle of equal slots, which keeps them off the corners. For the
            // hexagon top, an edge of 0.46 with two per side has slots of 0.23, centres at a
            // quarter and three quarters of the edge, and merlons 0.127 long with gaps of 0.103.
            float f = (float(i) + 0.5f) / float(per_side);
            glm::vec3 c = p0 + d * f;
            b.push();
            b.translate({c.x, y + h * 0.5f, c.z});
            b.rotate(turn, {0, 1, 0});
            b.bevel_box({0, 0, 0}, {0.12f, h, len / float(per_side) * 0.55f}, 0.01f);
            b.pop();
        }
    }
}

// Square tower pieces: the footprint is a unit square; base 0.75, middles 0.6, top 0.35 high.
bool square_tower(const std::string& name, GltfOut& out) {
    define_masonry(out);
    MeshBuilder b;
    b.set_material("stone");
    if (name == "tower-square-base") {
        b.bevel_box({0, 0.06f, 0}, {1.0f, 0.12f, 1.0f}, 0.02f);
        b.box({0, 0.375f, 0}, {0.92f, 0.75f, 0.92f});
        b.set_material("woodDoor");
        b.bevel_box({0, 0.16f, 0.465f}, {0.22f, 0.32f, 0.02f}, 0.01f);
    } else if (name == "tower-square-mid" || name == "tower-square-mid-windows") {
        b.box({0, 0.3f, 0}, {0.92f, 0.6f, 0.92f});
        b.set_material("stoneDark");
        // The band spans 0.53 to 0.59 and is the part that reaches the full unit footprint; the
        // wall behind it is 0.92 wide.
        b.bevel_box({0, 0.56f, 0}, {1.0f, 0.06f, 1.0f}, 0.015f);
        if (name == "tower-square-mid-windows") {
            b.set_material("window");
            for (int k = 0; k < 4; ++k) {
                b.push();
                b.rotate(PI * 0.5f * float(k), {0, 1, 0});
                // The wall face is at 0.46 and the pane spans 0.457 to 0.467, so it is sunk
                // slightly into the wall and stands 0.007 proud. Flush with the wall, the two
                // surfaces would flicker.
                b.box({0, 0.3f, 0.462f}, {0.09f, 0.2f, 0.01f});
                b.pop();
            }
        }
    } else {  // tower-square-top
        b.set_material("stoneDark");
        b.bevel_box({0, 0.05f, 0}, {1.0f, 0.1f, 1.0f}, 0.02f);
        b.set_material("stone");
        b.box({0, 0.13f, 0}, {0.96f, 0.06f, 0.96f});
        for (int k = 0; k < 4; ++k) {
            b.push();
            b.rotate(PI * 0.5f * float(k), {0, 1, 0});
            // The merlons rise from 0.16, the top of the platform, to 0.35, the full height of the
            // piece. Centres run from -0.36 to 0.36, and the end merlons of neighbouring sides
            // overlap at the corners to form a solid corner block.
            for (int i = 0; i < 4; ++i) b.bevel_box({-0.36f + 0.24f * float(i), 0.255f, 0.44f}, {0.13f, 0.19f, 0.08f}, 0.01f);
            b.pop();
        }
    }
    static_model(out, name, b);
    return true;
}

// Hexagonal tower pieces: a hexagon one unit across its corners.
bool hex_tower(const std::string& name, GltfOut& out) {
    define_masonry(out);
    MeshBuilder b;
    b.set_material("stone");
    const float r = 0.5f, inner = 0.46f;
    if (name == "tower-hexagon-base") {
        b.cylinder({0, 0, 0}, r, r, 0.12f, 6);
        b.cylinder({0, 0.12f, 0}, inner, inner, 0.63f, 6);
    } else if (name == "tower-hexagon-mid") {
        b.cylinder({0, 0, 0}, inner, inner, 0.6f, 6);
        b.set_material("stoneDark");
        b.cylinder({0, 0.53f, 0}, r, r, 0.07f, 6);
        b.set_material("window");
        for (int k = 0; k < 3; ++k) {
            b.push();
            // A hexagon with a corner on +Z has its face centres at 30 degrees and every 60 after
            // that. Starting at PI / 6 and stepping by 120 degrees puts windows on alternate
            // faces.
            b.rotate(PI / 6.0f + 2.0f * PI * float(k) / 3.0f, {0, 1, 0});
            // 0.866 is cos 30 degrees, turning the corner radius into the distance to a flat face:
            // 0.46 * 0.866 = 0.398. The extra 0.003 lets the pane stand out from the wall.
            b.box({0, 0.3f, inner * 0.866f + 0.003f}, {0.08f, 0.18f, 0.01f});
            b.pop();
        }
    } else if (name == "tower-hexagon-top") {
        b.set_material("stoneDark");
        b.cylinder({0, 0, 0}, r, r, 0.1f, 6);
        b.set_material("stone");
        b.cylinder({0, 0.1f, 0}, 0.47f, 0.47f, 0.06f, 6);
        // The height 0.16 is the sum of the two discs below (0.1 + 0.06); with merlons of 0.19 the
        // piece comes to 0.35, the same as the square top.
        merlons(b, 6, 0.46f, 0.16f, 0.19f, 2);
    } else {  // tower-hexagon-roof: eaves band and a slate cone with a gilt finial
        b.set_material("stoneDark");
        b.cylinder({0, 0, 0}, r, r, 0.1f, 6);
        b.set_material("roof");
        b.cylinder({0, 0.1f, 0}, r, 0.0f, 1.0f, 6);
        b.set_material("roofTrim");
        b.tube({0, 1.05f, 0}, {0, 1.25f, 0}, 0.015f, 6);
        b.sphere({0, 1.2f, 0}, {0.035f, 0.035f, 0.035f}, 8, 5);
    }
    static_model(out, name, b);
    return true;
}

// A curtain wall piece two units long with a wall walk and merlons; the half wall is lower and thinner.
bool wall_piece(const std::string& name, GltfOut& out) {
    define_masonry(out);
    MeshBuilder b;
    const bool half = name == "wall-half";
    const float h = half ? 0.8f : 1.5f, d = half ? 0.32f : 0.5f;
    b.set_material("stone");
    b.box({0, h * 0.5f, 0}, {2.0f, h, d});
    b.set_material("stoneDark");
    b.bevel_box({0, 0.05f, 0}, {2.0f, 0.1f, d + 0.08f}, 0.02f);
    b.bevel_box({0, h - 0.03f, 0}, {2.0f, 0.06f, d + 0.06f}, 0.01f);
    b.set_material("stone");
    // Merlons are 0.4 apart and the outer ones are 0.2, half that spacing, from the ends of the
    // piece, so the rhythm carries on across walls set end to end. Their outer faces are flush
    // with the wall, leaving a walk of 0.3 between the rows on the full wall and 0.12 on the half
    // wall.
    for (float side : {-1.0f, 1.0f})
        for (int i = 0; i < 5; ++i)
            b.bevel_box({-0.8f + 0.4f * float(i), h + 0.11f, side * (d * 0.5f - 0.05f)}, {0.22f, 0.22f, 0.1f}, 0.01f);
    static_model(out, name, b);
    return true;
}

// A portcullis grid standing in the y-z plane (its width along z), a timber frame of some depth along x.
bool metal_gate(GltfOut& out) {
    define(out, "metal", "3a3b40", 0.5f, 0.7f);
    define(out, "woodDark", "4e3520", 0.85f);
    MeshBuilder b;
    b.set_material("woodDark");
    b.bevel_box({0, 1.9f, 0}, {0.4f, 0.2f, 2.0f}, 0.02f);
    b.set_material("metal");
    for (int i = 0; i < 7; ++i) {
        float z = -0.9f + 0.3f * float(i);
        b.box({0, 0.95f, z}, {0.06f, 1.9f, 0.06f});
        b.cylinder({0, 0, z}, 0.0f, 0.035f, 0.12f, 4);
    }
    // The cross bars are 0.05 thick against 0.06 for the uprights, so their faces do not coincide
    // where they cross.
    for (int j = 0; j < 5; ++j) b.box({0, 0.3f + 0.35f * float(j), 0}, {0.05f, 0.05f, 1.9f});
    static_model(out, "metal-gate", b);
    return true;
}

// Flags: a pole flag, a long hanging banner, a wide field banner and a tent pennant; the cloth faces +Z.
bool flag(const std::string& name, GltfOut& out) {
    define(out, "woodPole", "5a3a20", 0.8f);
    define(out, "clothRed", "c8262b", 0.85f);
    define(out, "clothGold", "e8b52c", 0.6f, 0.2f);
    define(out, "clothBlue", "2a4d9c", 0.85f);
    MeshBuilder b;
    if (name == "flag") {
        b.set_material("woodPole");
        b.tube({0, 0, 0}, {0, 5.0f, 0}, 0.05f, 6);
        b.set_material("clothRed");
        b.prism({{0.05f, 4.85f}, {1.6f, 4.45f}, {0.05f, 4.05f}}, -0.01f, 0.01f);
        b.set_material("clothGold");
        b.sphere({0, 5.0f, 0}, {0.08f, 0.08f, 0.08f}, 8, 5);
    } else if (name == "flag-banner-long") {
        b.set_material("woodPole");
        b.tube({-0.7f, 4.0f, 0}, {0.7f, 4.0f, 0}, 0.05f, 6);
        b.set_material("clothRed");
        b.prism({{-0.55f, 4.0f}, {-0.55f, 0.5f}, {0.0f, 0.0f}, {0.55f, 0.5f}, {0.55f, 4.0f}}, -0.015f, 0.015f);
        b.set_material("clothGold");
        // The emblem starts at z = 0.015, the front face of the cloth, and so appears on the +Z
        // side only. If the cloth is made thicker, this start has to move with it.
        b.prism({{-0.12f, 3.0f}, {0.0f, 2.75f}, {0.12f, 3.0f}, {0.0f, 3.25f}}, 0.015f, 0.03f);
        b.prism({{-0.55f, 3.8f}, {0.55f, 3.8f}, {0.55f, 3.95f}, {-0.55f, 3.95f}}, 0.015f, 0.03f);
    } else if (name == "flag-wide") {
        b.set_material("woodPole");
        b.tube({-0.9f, 0, 0}, {-0.9f, 7.0f, 0}, 0.07f, 6);
        b.tube({-0.9f, 6.8f, 0}, {1.3f, 6.8f, 0}, 0.04f, 6);
        b.set_material("clothBlue");
        b.prism({{-0.85f, 6.8f}, {1.3f, 6.8f}, {1.3f, 4.6f}, {0.2f, 4.2f}, {-0.85f, 4.6f}}, -0.015f, 0.015f);
        b.set_material("clothGold");
        b.prism({{0.05f, 5.9f}, {0.25f, 5.6f}, {0.05f, 5.3f}, {-0.15f, 5.6f}}, 0.015f, 0.03f);
    } else {  // flag-pennant
        b.set_material("woodPole");
        b.tube({0, 0, 0}, {0, 3.0f, 0}, 0.035f, 6);
        b.set_material("clothGold");
        b.prism({{0.03f, 2.95f}, {1.1f, 2.75f}, {0.03f, 2.55f}}, -0.01f, 0.01f);
    }
    static_model(out, name, b);
    return true;
}

// --- Siege engines in timber with iron fittings, facing +Z.

void define_siege(GltfOut& out) {
    // Reuses the ram's palette, which already holds the "carTire" and "carRim" names that the
    // wheels helper passes on.
    define_ram_materials(out);
    define(out, "rope", "b59a6a", 0.9f);
}

// Here w is half the distance between the long beams, l their length and y the height of the beam
// centres. The cross beams are 2w + 0.2 wide, ending flush with the outer faces of the long ones.
// The material is left on "darkWood", so callers set their own afterwards.
void frame_base(MeshBuilder& b, float w, float l, float y) {
    b.set_material("darkWood");
    for (float x : {-w, w}) b.bevel_box({x, y, 0}, {0.2f, 0.22f, l}, 0.03f);
    for (float z : {-l * 0.4f, 0.0f, l * 0.4f}) b.bevel_box({0, y, z}, {2.0f * w + 0.2f, 0.18f, 0.2f}, 0.03f);
}

// Takes the same w and l as frame_base, so passing both helpers equal values keeps wheels and
// frame together. The radius is also the axle height, which rests the wheels on y = 0. Unlike the
// ram's, these wheels are merged into the model's single mesh and cannot turn separately.
void wheels(MeshBuilder& b, float w, float l, float r) {
    for (float x : {-w - 0.15f, w + 0.15f})
        for (float z : {-l * 0.35f, l * 0.35f}) {
            b.push();
            b.translate({x, r, z});
            b.wheel(r, 0.18f, "carTire", "carRim", 10);
            b.pop();
        }
}

// A square timber strut between two points.
void beam(MeshBuilder& b, const glm::vec3& p, const glm::vec3& q, float w) { b.tube(p, q, w, 4); }

// Struts that meet share the same end point, such as the 1.9, 0.1 apex of the catapult's side
// frames and its crossbar. Moving a joint means editing each beam that ends there.
bool siege(const std::string& name, GltfOut& out) {
    define_siege(out);
    MeshBuilder b;
    if (name == "siege-catapult") {
        frame_base(b, 0.7f, 3.2f, 0.55f);
        wheels(b, 0.7f, 3.2f, 0.45f);
        b.set_material("wood");
        for (float x : {-0.6f, 0.6f}) {
            beam(b, {x, 0.6f, -0.9f}, {x, 1.9f, 0.1f}, 0.09f);
            beam(b, {x, 0.6f, 1.0f}, {x, 1.9f, 0.1f}, 0.09f);
        }
        beam(b, {-0.7f, 1.9f, 0.1f}, {0.7f, 1.9f, 0.1f}, 0.1f);
        beam(b, {0, 0.75f, -1.1f}, {0, 2.6f, 0.5f}, 0.1f);
        b.set_material("darkWood");
        b.cylinder({0, 2.5f, 0.6f}, 0.35f, 0.42f, 0.25f, 8);
        b.set_material("rope");
        b.tube({-0.3f, 0.7f, -0.8f}, {0.3f, 0.7f, -0.8f}, 0.12f, 8);
    } else if (name == "siege-ballista") {
        b.set_material("darkWood");
        b.cylinder({0, 0, 0}, 0.5f, 0.4f, 0.3f, 8);
        beam(b, {0, 0.3f, 0}, {0, 1.1f, 0}, 0.1f);
        b.set_material("wood");
        b.bevel_box({0, 1.2f, 0.2f}, {0.3f, 0.18f, 2.4f}, 0.03f);
        b.set_material("darkWood");
        beam(b, {0, 1.25f, 1.1f}, {1.3f, 1.25f, 0.6f}, 0.06f);
        beam(b, {0, 1.25f, 1.1f}, {-1.3f, 1.25f, 0.6f}, 0.06f);
        b.set_material("rope");
        // The strings run from the tips of the bow arms to a common point behind them at z = -0.6,
        // which gives the drawn shape; the first point must stay equal to the arm's end.
        beam(b, {1.3f, 1.25f, 0.6f}, {0, 1.3f, -0.6f}, 0.015f);
        beam(b, {-1.3f, 1.25f, 0.6f}, {0, 1.3f, -0.6f}, 0.015f);
        b.set_material("iron");
        b.tube({0, 1.33f, -0.5f}, {0, 1.33f, 1.5f}, 0.035f, 5);
        b.cylinder({0, 1.33f, 1.5f}, 0.08f, 0.0f, 0.2f, 5);
    } else if (name == "siege-trebuchet") {
        frame_base(b, 0.9f, 4.5f, 0.2f);
        b.set_material("wood");
        for (float x : {-0.85f, 0.85f}) {
            beam(b, {x, 0.3f, -1.8f}, {x, 4.2f, 0}, 0.12f);
            beam(b, {x, 0.3f, 1.8f}, {x, 4.2f, 0}, 0.12f);
        }
        beam(b, {-0.95f, 4.2f, 0}, {0.95f, 4.2f, 0}, 0.12f);
        // Both halves of the throwing arm start at the pivot on the crossbar. The rear half is
        // about 4.8 long and the front one, which carries the counterweight, about 1.6.
        beam(b, {0, 4.2f, 0}, {0, 7.4f, -3.6f}, 0.11f);
        beam(b, {0, 4.2f, 0}, {0, 3.2f, 1.3f}, 0.13f);
        b.set_material("darkWood");
        b.bevel_box({0, 2.5f, 1.45f}, {1.0f, 1.1f, 1.0f}, 0.05f);
        b.set_material("iron");
        b.bevel_box({0, 3.05f, 1.45f}, {1.04f, 0.08f, 1.04f}, 0.02f);
        b.set_material("rope");
        b.tube({0, 7.4f, -3.6f}, {0, 5.9f, -3.9f}, 0.02f, 4);
    } else {  // siege-tower: a tall timber tower on wheels with a drop ramp and plank cladding
        wheels(b, 1.1f, 2.4f, 0.5f);
        b.set_material("darkWood");
        for (float x : {-1.1f, 1.1f})
            for (float z : {-1.1f, 1.1f}) beam(b, {x, 0.5f, z}, {x * 0.85f, 7.5f, z * 0.85f}, 0.13f);
        b.set_material("wood");
        for (int i = 0; i < 4; ++i) {
            // Floors shrink by 0.04 per storey to follow the leaning legs: the top floor, at y =
            // 6.3, has s = 0.98, where the legs stand about 0.96 from the centre.
            float y = 1.2f + 1.7f * float(i), s = 1.1f - 0.04f * float(i);
            b.bevel_box({0, y, 0}, {2.0f * s + 0.1f, 0.14f, 2.0f * s + 0.1f}, 0.03f);
            for (float side : {-1.0f, 1.0f}) b.box({side * s, y + 0.85f, 0}, {0.06f, 1.4f, 2.0f * s});
            // Only the back gets this panel and the loop above clads the two sides, so the front
            // stays open.
            b.box({0, y + 0.85f, -s}, {2.0f * s, 1.4f, 0.06f});
        }
        b.bevel_box({0, 7.6f, 0}, {2.0f, 0.16f, 2.0f}, 0.03f);
        b.set_material("darkWood");
        b.push();
        b.translate({0, 6.9f, 1.0f});
        b.rotate(-0.35f, {1, 0, 0});
        // The ramp is 1.8 high and centred at 0.9, which puts its lower edge on the translated
        // origin. Changing the angle therefore swings it about that edge like a hinge.
        b.bevel_box({0, 0.9f, 0.05f}, {1.7f, 1.8f, 0.1f}, 0.02f);
        b.pop();
        b.set_material("iron");
        for (int i = 0; i < 4; ++i) b.box({0, 1.2f + 1.7f * float(i), 1.02f}, {2.1f, 0.06f, 0.04f});
    }
    static_model(out, name, b);
    return true;
}

// --- Yard greenery: a small broadleaf tree and a cluster of rocks.

bool yard_green(const std::string& name, GltfOut& out) {
    MeshBuilder b;
    if (name == "tree-small") {
        define(out, "woodBark", "6a4a2c", 0.9f);
        define(out, "leafsGreen", "4f8a3a", 0.85f);
        define(out, "leafsLight", "6da648", 0.85f);
        b.set_material("woodBark");
        // The trunk ends at 1.9 while the main crown starts at 2.6 - 1.1 = 1.5, so its top is
        // hidden in the leaves.
        b.cylinder({0, 0, 0}, 0.22f, 0.14f, 1.9f, 7);
        b.set_material("leafsGreen");
        b.sphere({0, 2.6f, 0}, {1.3f, 1.1f, 1.3f}, 9, 6);
        b.set_material("leafsLight");
        b.sphere({0.5f, 3.2f, 0.3f}, {0.8f, 0.7f, 0.8f}, 8, 5);
        b.sphere({-0.55f, 2.9f, -0.35f}, {0.75f, 0.65f, 0.75f}, 8, 5);
    } else {  // rocks-small
        define(out, "rock", "8d8a82", 0.95f);
        define(out, "rockDark", "6f6c66", 0.95f);
        b.set_material("rock");
        b.sphere({0, 0.35f, 0}, {0.8f, 0.5f, 0.7f}, 7, 4);
        b.set_material("rockDark");
        b.sphere({0.85f, 0.22f, 0.35f}, {0.5f, 0.32f, 0.45f}, 6, 4);
        b.sphere({-0.7f, 0.2f, -0.4f}, {0.45f, 0.3f, 0.4f}, 6, 4);
        // Runs after the three spheres so that it reshapes them all. The offset depends on
        // position alone, so vertices at the same point move together and no seams open. It scales
        // x and z by at most 9 percent either way, and clamping y to 0 flattens the undersides,
        // which otherwise reach down to -0.15.
        b.deform([](const glm::vec3& p) {
            float n = std::sin(p.x * 7.1f + p.z * 3.3f) * 0.05f + std::cos(p.z * 6.3f - p.y * 4.0f) * 0.04f;
            return glm::vec3(p.x * (1.0f + n), std::max(p.y, 0.0f), p.z * (1.0f + n));
        });
    }
    static_model(out, name, b);
    return true;
}

// Family prefixes are tested here and the exact piece inside the builder, whose last branch takes
// whatever name is left. A new piece in a family thus needs its own branch ahead of that else, or
// it gets the last shape under its own name. False means no builder ran and the output was not
// touched.
bool build_castle_piece(const std::string& name, GltfOut& out) {
    if (name.rfind("tower-square-", 0) == 0) return square_tower(name, out);
    if (name.rfind("tower-hexagon-", 0) == 0) return hex_tower(name, out);
    if (name == "wall" || name == "wall-half") return wall_piece(name, out);
    if (name == "metal-gate") return metal_gate(out);
    if (name.rfind("flag", 0) == 0) return flag(name, out);
    if (name.rfind("siege-", 0) == 0) return siege(name, out);
    if (name == "tree-small" || name == "rocks-small") return yard_green(name, out);
    return false;
}

}  // namespace

bool build_castle(const std::string& name, GltfOut& out) {
    // This test must stay ahead of the general lookup: "siege-ram" also begins with "siege-" and
    // would otherwise end up in the siege tower branch.
    if (name == "siege-ram") return build_siege_ram(out);
    return build_castle_piece(name, out);
}
