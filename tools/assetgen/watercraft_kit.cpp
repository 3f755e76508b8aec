// Watercraft kit: the boats and ships of the south-sea world, flat-shaded and facing +Z: an ocean
// liner and a container ship far out at sea, two sailing boats, a runabout and a jet boat that
// circle the bays, and a flag buoy.
#include "tools/assetgen/kit_models.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

// A name passed to set_material by a model below has its definition here, spelled the same. The
// whole set of fourteen is defined for whichever model is built, so a model can take up another of
// these names without a change here.
void materials(GltfOut& out) {
    define(out, "paintWhite", "f4f1ea", 0.5f);
    define(out, "paintRed", "c8372d", 0.5f);
    define(out, "paintBlue", "2e5f9e", 0.5f);
    define(out, "paintNavy", "22304a", 0.55f);
    define(out, "paintYellow", "f2c230", 0.5f);
    define(out, "paintOrange", "e8772e", 0.5f);
    define(out, "woodDeck", "c49a64", 0.85f);
    define(out, "metalGrey", "8a9096", 0.45f, 0.5f);
    define(out, "glassDark", "2c3e4f", 0.15f);
    define(out, "clothSail", "fbf7ec", 0.9f);
    define(out, "clothStripe", "3aa0c8", 0.9f);
    define(out, "containerGreen", "3f8a4e", 0.7f);
    define(out, "containerRed", "a8412f", 0.7f);
    define(out, "containerBlue", "3a6fb0", 0.7f);
}

}  // namespace

// Lofts a closed hull through cross-sections: each becomes a ring of five points, neighbouring
// rings are joined by side strips and a deck, and both ends are capped. List the sections from
// stern to bow with z increasing, because the caps take the first as facing -Z and the last as
// facing +Z. At least one section is required, since the caps read the first and last ring.
void boat_hull(MeshBuilder& b, const std::vector<glm::vec4>& sections) {
    // Each section: z, half width, depth below the deck, deck height.
    std::vector<std::vector<glm::vec3>> rings;
    for (const glm::vec4& s : sections) {
        const float z = s.x, w = s.y, d = s.z, y = s.w;
        // The ring runs from one deck edge under the keel to the other: edge, bilge, keel, bilge,
        // edge. The liner's first section {-60, 10, 5, 8} puts the edges at x ±10, y 8, the bilges
        // at x ±8.6, y 4.9 and the keel at y 3.
        rings.push_back({{-w, y, z}, {-0.86f * w, y - 0.62f * d, z}, {0, y - d, z}, {0.86f * w, y - 0.62f * d, z}, {w, y, z}});
    }
    // Callers may pass corners in either order: a triangle whose normal points against the given
    // outward direction gets two corners swapped. Only the sign of the dot product counts, so the
    // direction needs no normalizing.
    auto tri = [&](glm::vec3 p, glm::vec3 q, glm::vec3 r, const glm::vec3& out) {
        if (glm::dot(glm::cross(q - p, r - p), out) < 0.0f) std::swap(q, r);
        b.triangle(p, q, r);
    };
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        const auto &a = rings[i], &c = rings[i + 1];
        for (size_t k = 0; k + 1 < a.size(); ++k) {
            const glm::vec3 mid = (a[k] + a[k + 1] + c[k] + c[k + 1]) * 0.25f;
            // A point inside the hull, on the centre line halfway between deck and keel. The
            // vector from it to the middle of the panel points outward, which settles the winding
            // on both sides and on the bottom alike.
            const glm::vec3 axis(0, (a[0].y + a[2].y) * 0.5f, mid.z);
            tri(a[k], c[k], c[k + 1], mid - axis);
            tri(a[k], c[k + 1], a[k + 1], mid - axis);
        }
        // Points 0 and 4 are the deck edges, so these two triangles close the top between
        // neighbouring rings.
        tri(a[0], c[0], c[4], {0, 1, 0});
        tri(a[0], c[4], a[4], {0, 1, 0});
    }
    for (int end = 0; end < 2; ++end) {
        const auto& r = end == 0 ? rings.front() : rings.back();
        const glm::vec3 out(0, 0, end == 0 ? -1.0f : 1.0f);
        // The mean of the two deck edges and the keel lies on the centre line, a third of the
        // depth below the deck. The fan around it needs one more triangle from point 4 back to
        // point 0, since the ring itself is open along the deck.
        const glm::vec3 centre = (r[0] + r[2] + r[4]) / 3.0f;
        for (size_t k = 0; k + 1 < r.size(); ++k) tri(centre, r[k], r[k + 1], out);
        tri(centre, r[4], r[0], out);
    }
}

namespace {

void ocean_liner(MeshBuilder& b) {
    b.set_material("paintNavy");
    boat_hull(b, {{-60, 10, 5, 8}, {-45, 11.5f, 7, 8}, {20, 11.5f, 7, 8}, {48, 8, 6.5f, 8.5f}, {64, 0.6f, 5, 9.5f}});
    b.set_material("paintRed");
    b.box({0, 0.6f, 2}, {22.6f, 1.2f, 108});
    b.set_material("paintWhite");
    for (int deck = 0; deck < 5; ++deck) {
        const float len = 92.0f - deck * 12.0f, w = 20.5f - deck * 1.6f;
        b.box({0, 10.0f + deck * 3.0f, -6.0f + deck * 2.0f}, {w, 3.0f, len});
    }
    b.set_material("glassDark");
    // Only the lower four of the five decks get a window band. Each band is 0.1 wider than its
    // deck, so the glass stands just clear of the side walls instead of sharing their plane, and 2
    // shorter.
    for (int deck = 0; deck < 4; ++deck) {
        const float len = 90.0f - deck * 12.0f, w = 20.6f - deck * 1.6f;
        b.box({0, 10.3f + deck * 3.0f, -6.0f + deck * 2.0f}, {w, 0.9f, len});
    }
    // The dark cap begins at 31.5, where the funnel ends (24.5 + 7), and takes over its upper
    // radius of 2.8.
    for (float z : {-12.0f, 6.0f}) {
        b.set_material("paintRed");
        b.cylinder({0, 24.5f, z}, 3.2f, 2.8f, 7.0f, 12);
        b.set_material("paintNavy");
        b.cylinder({0, 31.5f, z}, 2.8f, 2.8f, 1.2f, 12);
    }
    b.set_material("paintWhite");
    b.box({0, 26.0f, 36}, {12, 2.5f, 6});
}

void cargo_ship(MeshBuilder& b) {
    b.set_material("paintRed");
    boat_hull(b, {{-44, 8, 4, 6}, {-38, 9.5f, 6, 6}, {24, 9.5f, 6, 6}, {38, 6, 5.5f, 6.5f}, {46, 0.5f, 4, 7.5f}});
    b.set_material("paintBlue");
    b.box({0, 5.4f, 1}, {19.2f, 1.2f, 80});
    // Bridge house at the stern, stacks of containers forward of it.
    b.set_material("paintWhite");
    b.box({0, 11, -36}, {16, 10, 8});
    b.set_material("glassDark");
    b.box({0, 14.5f, -31.9f}, {15, 1.4f, 0.3f});
    b.set_material("metalGrey");
    b.cylinder({0, 16, -39}, 1.4f, 1.2f, 5, 10);
    const char* colours[3] = {"containerGreen", "containerRed", "containerBlue"};
    int n = 0;
    // Stacks alternate between two and three tiers like a chessboard. Adding 5 keeps the operand
    // of % from going negative: row 0, column -1 gives 4 % 2 = 0 and two tiers, where -1 % 2 would
    // be -1 and leave one. The seven rows hold 88 containers in all.
    for (int row = 0; row < 7; ++row)
        for (int col = -2; col <= 2; ++col)
            for (int tier = 0; tier < 2 + (row + col + 5) % 2; ++tier) {
                // As 7 % 3 is 1, each container takes the colour after the previous one, so no two
                // in a stack that touch are alike. Adding the row shifts the cycle by one more
                // step at every new row.
                b.set_material(colours[(n++ * 7 + row) % 3]);
                // The pitch exceeds the box size on each axis (3.4 to 3.2, 2.7 to 2.6, 8.4 to
                // 8.0), which leaves visible gaps between containers.
                b.box({col * 3.4f, 7.4f + tier * 2.7f, -24.0f + row * 8.4f}, {3.2f, 2.6f, 8.0f});
            }
}

// The striped variant changes only the trim and the main sail; hull, rig and jib are the same for
// both boats.
void sail_boat(MeshBuilder& b, bool striped) {
    b.set_material("paintWhite");
    boat_hull(b, {{-7, 1.6f, 1.2f, 1.0f}, {-5, 2.2f, 1.5f, 1.0f}, {2, 2.2f, 1.5f, 1.05f}, {5.5f, 1.3f, 1.4f, 1.2f}, {7.8f, 0.1f, 1.1f, 1.4f}});
    b.set_material("woodDeck");
    b.box({0, 1.08f, -0.5f}, {3.6f, 0.1f, 10.5f});
    b.set_material(striped ? "paintBlue" : "paintRed");
    b.box({0, 0.85f, 0.0f}, {4.5f, 0.2f, 12.5f});
    b.set_material("paintWhite");
    b.box({0, 1.6f, -2.5f}, {2.4f, 1.0f, 3.2f});
    b.set_material("metalGrey");
    b.cylinder({0, 1.0f, 0.8f}, 0.12f, 0.09f, 14, 8);
    b.tube({0, 3.0f, 0.8f}, {0, 3.0f, -5.2f}, 0.09f, 6);
    // Main sail behind the mast, jib forward to the bow.
    b.set_material(striped ? "clothStripe" : "clothSail");
    // Each sail is a single sheet, entered twice with opposite winding so that it has a front face
    // towards either side. Move a corner in both triangles together.
    b.triangle({0, 3.2f, 0.7f}, {0, 14.6f, 0.7f}, {0, 3.2f, -5.0f});
    b.triangle({0, 3.2f, 0.7f}, {0, 3.2f, -5.0f}, {0, 14.6f, 0.7f});
    b.set_material("clothSail");
    b.triangle({0, 2.0f, 1.2f}, {0, 2.0f, 7.2f}, {0, 12.5f, 0.9f});
    b.triangle({0, 2.0f, 1.2f}, {0, 12.5f, 0.9f}, {0, 2.0f, 7.2f});
}

// Both variants share hull, deck and windscreen; the flag picks the colours and the part at the
// stern, a cylinder for the jet boat and an upright box for the other.
void speed_boat(MeshBuilder& b, bool jet) {
    b.set_material(jet ? "paintYellow" : "paintWhite");
    boat_hull(b, {{-4.5f, 1.5f, 0.8f, 0.9f}, {-2, 1.7f, 0.9f, 0.9f}, {2, 1.6f, 0.9f, 1.0f}, {4.0f, 0.9f, 0.8f, 1.15f}, {5.2f, 0.1f, 0.6f, 1.3f}});
    b.set_material(jet ? "paintNavy" : "paintRed");
    b.box({0, 0.55f, 0.2f}, {3.3f, 0.18f, 9.0f});
    b.set_material("woodDeck");
    b.box({0, 0.92f, -1.8f}, {2.6f, 0.1f, 4.2f});
    b.set_material("glassDark");
    // The pane is modelled around the origin, so it tilts about its own middle and not about the
    // boat's. The pop restores the transform for the parts that follow.
    b.push();
    b.translate({0, 1.35f, 0.9f});
    b.rotate(-0.6f, {1, 0, 0});
    b.box({0, 0, 0}, {2.7f, 0.9f, 0.08f});
    b.pop();
    b.set_material(jet ? "paintOrange" : "paintBlue");
    b.bevel_box({0, 1.2f, -1.5f}, {0.9f, 0.6f, 0.8f}, 0.1f);
    b.bevel_box({0, 1.15f, -3.2f}, {2.4f, 0.5f, 0.9f}, 0.1f);
    b.set_material("metalGrey");
    if (jet) b.cylinder({0, 0.3f, -4.9f}, 0.35f, 0.35f, 0.5f, 10);
    else b.box({0, 0.9f, -4.8f}, {0.6f, 1.1f, 0.5f});
}

void buoy(MeshBuilder& b) {
    b.set_material("paintRed");
    // Profile points are radius and height, from the bottom up. Starting and ending at radius 0
    // closes the body, and its top at 0.95 is where the pole starts.
    b.lathe({0, 0, 0}, {{0.0f, 0.0f}, {0.55f, 0.05f}, {0.7f, 0.45f}, {0.62f, 0.8f}, {0.3f, 0.95f}, {0.0f, 0.95f}}, 14);
    b.set_material("paintWhite");
    b.cylinder({0, 0.45f, 0}, 0.72f, 0.68f, 0.2f, 14, false);
    b.set_material("metalGrey");
    b.cylinder({0, 0.95f, 0}, 0.05f, 0.05f, 2.2f, 6);
    b.set_material("paintYellow");
    // The pennant is one flat triangle given in both windings, so it shows from either side.
    b.triangle({0, 3.1f, 0}, {0, 2.5f, 0}, {0.95f, 2.8f, 0});
    b.triangle({0, 3.1f, 0}, {0.95f, 2.8f, 0}, {0, 2.5f, 0});
}

}  // namespace

// Builds the model with exactly this name. An unknown name returns false before anything is
// written to the output, so a caller can go on to try another builder with the same one.
bool build_watercraft(const std::string& name, GltfOut& out) {
    MeshBuilder b(false);
    if (name == "ship-ocean-liner") ocean_liner(b);
    else if (name == "ship-cargo-a") cargo_ship(b);
    else if (name == "boat-sail-a") sail_boat(b, false);
    else if (name == "boat-sail-b") sail_boat(b, true);
    else if (name == "boat-speed-a") speed_boat(b, false);
    else if (name == "boat-speed-e") speed_boat(b, true);
    else if (name == "buoy-flag") buoy(b);
    else return false;
    materials(out);
    static_model(out, name, b);
    return true;
}
