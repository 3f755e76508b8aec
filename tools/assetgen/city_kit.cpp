// City kits: flat-shaded shop and office blocks with window grids, industrial halls, a chimney,
// a tank, a water tower and street parasols, at real size.
#include "tools/assetgen/kit_models.h"

#include <cmath>

namespace {

// Builds one city building or street prop per call into a GltfOut. build_city picks a branch by
// its flag; commercial and industrial then derive shapes and sizes from the name, define
// materials, fill a local MeshBuilder and hand it to static_model at the end. The builder keeps
// its current material and transform between calls, so set_material comes before the shapes it
// colours, and push and pop enclose a tilt or turn. window_grid and hall append to the builder
// they are given and leave their last material set. Boxes are placed by centre and full size,
// cylinders by the centre of their lower end and a height.
constexpr float PI = 3.14159265358979f;

// Window panes on the four faces of a block from y0 to y1.
void window_grid(MeshBuilder& b, const glm::vec3& c, const glm::vec3& s, float y0, float y1, float storey,
                 float pitch, float pane_w) {
    b.set_material("window");
    // Rounds down to whole storeys but keeps at least one row: a two-storey block of 7.2 m passes
    // 3.6 to 6.6, which is 0.83 storeys and still gets one row. Heights come from y0 and y1 alone;
    // of c and s just x and z are read.
    int floors = std::max(1, int((y1 - y0) / storey));
    for (int f = 0; f < floors; ++f) {
        // The pane is 0.55 of a storey high and centred at 0.55, so it spans 0.275 to 0.825 of its
        // storey.
        float y = y0 + storey * (float(f) + 0.55f);
        for (int face = 0; face < 4; ++face) {
            bool along_x = face < 2;
            float span = along_x ? s.x : s.z;
            // The metre taken off the span keeps panes away from the corners. A 14 m face with a
            // 2.4 m pitch gives 13 / 2.4 = 5.4, so five columns.
            int n = std::max(1, int((span - 1.0f) / pitch));
            // Faces 0 and 1 look to +Z and -Z, faces 2 and 3 to +X and -X.
            float sign = (face % 2) ? -1.0f : 1.0f;
            for (int i = 0; i < n; ++i) {
                // Centres the row on the face: five columns at 2.4 m sit at -4.8, -2.4, 0, 2.4 and
                // 4.8.
                float u = (float(i) - float(n - 1) * 0.5f) * pitch;
                if (along_x)
                    b.box({c.x + u, y, c.z + sign * (s.z * 0.5f + 0.03f)}, {pane_w, storey * 0.55f, 0.08f});
                else
                    b.box({c.x + sign * (s.x * 0.5f + 0.03f), y, c.z + u}, {0.08f, storey * 0.55f, pane_w});
            }
        }
    }
}

struct Block {
    float w, d, h;
    std::string wall;
};

bool commercial(const std::string& name, GltfOut& out) {
    if (name.rfind("detail-parasol", 0) == 0) {
        bool a = name == "detail-parasol-a";
        define(out, "parasol", a ? "d8473a" : "2f8fc9", 0.8f);
        define(out, "parasolStripe", "f4efe6", 0.8f);
        define(out, "metal", "8a939c", 0.5f, 0.5f);
        MeshBuilder b(false);
        b.set_material("metal");
        b.cylinder({0, 0, 0}, 0.3f, 0.3f, 0.06f, 8);
        b.cylinder({0, 0.06f, 0}, 0.03f, 0.03f, 2.5f, 6);
        const int seg = 8;
        for (int i = 0; i < seg; ++i) {
            float a0 = 2.0f * PI * float(i) / seg, a1 = 2.0f * PI * float(i + 1) / seg;
            b.set_material(i % 2 ? "parasolStripe" : "parasol");
            glm::vec3 top(0, 2.55f, 0), p0(std::sin(a0) * 1.5f, 2.1f, std::cos(a0) * 1.5f),
                p1(std::sin(a1) * 1.5f, 2.1f, std::cos(a1) * 1.5f);
            b.triangle(top, p0, p1);
            // The same triangle again with the opposite winding, so the canopy has a face seen
            // from below as well as from above.
            b.triangle(top, p1, p0);
        }
        b.set_material("metal");
        b.sphere({0, 2.58f, 0}, glm::vec3(0.05f), 6, 3);
        static_model(out, name, b);
        return true;
    }
    static const char* walls[] = {"e3c7a0", "c9d6df", "d9a38c", "b8c9a3", "efe3cf", "a9b8c9",
                                  "dcb8d0", "c7b299", "e6d29a", "b0a6a0", "d1dbe3", "9fb1bd"};
    unsigned v = 0;
    // Seeds the random sizes from the name alone, so a block's size does not depend on which
    // others were built before it. The unsigned arithmetic wraps on long names, which is well
    // defined.
    for (char c : name) v = v * 31u + unsigned(c);
    ShapeRng rng(v);
    bool sky = name.rfind("building-skyscraper", 0) == 0;
    // For ordinary buildings the last character must be a lower-case letter, since it becomes the
    // index for wall colour, height and roof detail: 'a' is 0, 'b' is 1. Skyscrapers get fixed
    // indices instead.
    int idx = sky ? (name.back() == 'a' ? 9 : name.back() == 'c' ? 11 : 3) : (name.back() - 'a');
    define(out, "wall", walls[idx % 12], 0.9f);
    define(out, "window", "3c5a78", 0.2f, 0.3f);
    define(out, "roof", "50565e", 0.9f);
    define(out, "door", "6b4a34", 0.8f);
    define(out, "awning", idx % 2 ? "d8473a" : "2f8f6a", 0.8f);
    MeshBuilder b(false);
    // Width is drawn before depth; swapping the two draws would change the size of the ordinary
    // buildings. Skyscrapers draw nothing.
    float w = sky ? 14.0f : rng.range(10.0f, 15.0f), d = sky ? 14.0f : rng.range(9.0f, 13.0f);
    // Ordinary blocks get two to six storeys of 3.6 m, mixed so that neighbouring letters differ:
    // index 0 gives 2, index 1 gives 4, index 2 gives 6, index 3 gives 3.
    float h = sky ? (name.back() == 'a' ? 42.0f : name.back() == 'c' ? 56.0f : 48.0f) : 3.6f * float(2 + (idx * 7) % 5);
    b.set_material("wall");
    b.box({0, h * 0.5f, 0}, {w, h, d});
    // Starts one storey up, which leaves the ground floor free for the shop front.
    window_grid(b, {0, 0, 0}, {w, h, d}, 3.6f, h - 0.6f, 3.6f, 2.4f, 1.3f);
    // Shop front: a wide window, a door and an awning facing +Z.
    b.set_material("window");
    b.box({-w * 0.15f, 1.6f, d * 0.5f + 0.03f}, {w * 0.45f, 2.2f, 0.08f});
    b.set_material("door");
    b.box({w * 0.25f, 1.1f, d * 0.5f + 0.04f}, {1.2f, 2.2f, 0.1f});
    b.set_material("awning");
    b.push();
    b.translate({-w * 0.15f, 3.0f, d * 0.5f + 0.6f});
    // Tips the outer edge down by about 20 degrees. The rotation is applied to the box before the
    // translation, so the awning turns about its own centre and its rear edge ends just inside the
    // wall.
    b.rotate(0.35f, {1, 0, 0});
    b.box({0, 0, 0}, {w * 0.5f, 0.08f, 1.4f});
    b.pop();
    b.set_material("roof");
    b.box({0, h + 0.3f, 0}, {w + 0.3f, 0.6f, d + 0.3f});
    if (sky) {
        b.set_material("wall");
        // The crown spans h + 0.5 to h + 7.5, sunk 0.1 m into the roof slab so that no gap shows;
        // the mast starts at its top.
        b.box({0, h + 4.0f, 0}, {w * 0.6f, 7.0f, d * 0.6f});
        window_grid(b, {0, 0, 0}, {w * 0.6f, 0, d * 0.6f}, h + 0.8f, h + 7.0f, 3.6f, 2.4f, 1.3f);
        b.set_material("roof");
        b.cylinder({0, h + 7.5f, 0}, 0.15f, 0.05f, 6.0f, 6);
    } else if (idx % 3 == 0) {
        // Index modulo 3 picks the roof detail: 0 a box towards the back, 1 a coloured board along
        // the front edge, 2 nothing.
        b.set_material("roof");
        b.box({w * 0.2f, h + 1.2f, -d * 0.2f}, {2.5f, 1.6f, 2.0f});
    } else if (idx % 3 == 1) {
        b.set_material("awning");
        b.box({0, h + 1.0f, d * 0.5f - 0.2f}, {w * 0.7f, 1.4f, 0.3f});
    }
    static_model(out, name, b);
    return true;
}

void hall(MeshBuilder& b, float w, float d, float h, int bays, bool sawtooth) {
    b.set_material("wall");
    b.box({0, h * 0.5f, 0}, {w, h, d});
    b.set_material("metal");
    if (sawtooth) {
        // The teeth share the depth equally: a hall 12 m deep with four bays gets teeth starting
        // at z = -6, -3, 0 and 3.
        float bay = d / float(bays);
        for (int i = 0; i < bays; ++i) {
            float z0 = -d * 0.5f + bay * float(i);
            // Tooth profile in (z, y), extruded across the hall.
            std::vector<glm::vec2> tooth = {{z0, h}, {z0 + bay, h}, {z0 + bay, h + 2.5f}};
            b.push();
            // prism extrudes a profile drawn in x and y along z. This quarter turn maps the
            // profile's x onto world z and the extrusion onto the hall's width.
            b.rotate(-PI * 0.5f, {0, 1, 0});
            b.prism(tooth, -w * 0.5f, w * 0.5f);
            b.pop();
            b.set_material("window");
            b.box({0, h + 1.25f, z0 + bay - 0.05f}, {w * 0.9f, 2.0f, 0.08f});
            b.set_material("metal");
        }
    } else {
        // The eaves reach 0.3 m past the walls and the ridge rises with the width: a 14 m hall
        // gets a ridge 2.52 m above the walls.
        std::vector<glm::vec2> gable = {{-w * 0.5f - 0.3f, h}, {w * 0.5f + 0.3f, h}, {0.0f, h + w * 0.18f}};
        b.prism(gable, -d * 0.5f - 0.3f, d * 0.5f + 0.3f);
    }
    b.set_material("door");
    b.box({0, 2.5f, d * 0.5f + 0.05f}, {w * 0.35f, 5.0f, 0.1f});
    b.set_material("window");
    // Puts four panes on both side walls, each in the middle of a quarter of the depth.
    for (float s : {-1.0f, 1.0f})
        for (int i = 0; i < 4; ++i) b.box({s * (w * 0.5f + 0.03f), h * 0.7f, -d * 0.375f + d * 0.25f * float(i)}, {0.08f, 1.2f, 2.4f});
    b.set_material("accent");
    b.box({0, h - 0.4f, d * 0.5f + 0.06f}, {w, 0.5f, 0.1f});
}

bool industrial(const std::string& name, GltfOut& out) {
    define(out, "metal", "8d98a3", 0.55f, 0.4f);
    define(out, "wall", "b7aea3", 0.9f);
    define(out, "window", "3c5a78", 0.2f, 0.3f);
    define(out, "door", "4f5b66", 0.7f, 0.3f);
    define(out, "accent", "f2b632", 0.7f);
    define(out, "brick", "a4513b", 0.95f);
    define(out, "rust", "a0603a", 0.9f);
    MeshBuilder b(false);
    if (name == "chimney-large") {
        b.set_material("brick");
        b.box({0, 1.5f, 0}, {5.0f, 3.0f, 5.0f});
        b.cylinder({0, 3.0f, 0}, 1.9f, 1.2f, 32.0f, 12, false);
        b.set_material("metal");
        // The bands repeat the shaft's taper, 1.9 to 1.2 over 32 m from y = 3, plus 0.08 to stand
        // proud of the brick. At y = 10 the lower radius is 1.9 - 0.153 + 0.08 = 1.827. Change the
        // shaft and this formula together.
        for (float y : {10.0f, 20.0f, 30.0f}) b.cylinder({0, y, 0}, 1.9f - 0.7f * (y - 3.0f) / 32.0f + 0.08f, 1.9f - 0.7f * (y - 2.6f) / 32.0f + 0.08f, 0.4f, 12);
        b.set_material("accent");
        b.cylinder({0, 34.2f, 0}, 1.3f, 1.3f, 0.8f, 12, false);
    } else if (name == "detail-tank-large") {
        b.set_material("metal");
        b.cylinder({0, 0, 0}, 6.5f, 6.5f, 0.5f, 16);
        b.cylinder({0, 0.5f, 0}, 6.0f, 6.0f, 9.0f, 16, false);
        // Profile points are radius and height above the base; the first radius must equal the
        // wall's 6.0 for the roof to meet it.
        b.lathe({0, 9.5f, 0}, {{6.0f, 0.0f}, {4.5f, 1.5f}, {0.0f, 2.2f}}, 16);
        b.set_material("accent");
        b.cylinder({0, 4.5f, 0}, 6.05f, 6.05f, 0.8f, 16, false);
        b.set_material("rust");
        for (int i = 0; i < 12; ++i) {
            // Twelve steps climb from 0.7 to 9.28 m while going 2.75 radians round the tank.
            float a = 0.25f * float(i);
            b.box({std::sin(a) * 6.2f, 0.7f + 0.78f * float(i), std::cos(a) * 6.2f}, {1.2f, 0.08f, 0.6f});
        }
    } else if (name == "water-tower") {
        b.set_material("metal");
        for (int i = 0; i < 4; ++i) {
            float a = PI * 0.25f + PI * 0.5f * float(i);
            b.tube({std::sin(a) * 3.4f, 0, std::cos(a) * 3.4f}, {std::sin(a) * 2.6f, 12.0f, std::cos(a) * 2.6f}, 0.25f, 6);
        }
        for (float y : {4.0f, 8.0f}) {
            // Follows the legs as they lean in from 3.4 to 2.6 over 12 m, so the braces end on
            // them: 3.13 at y = 4, 2.87 at y = 8.
            float r = 3.4f - 0.8f * y / 12.0f;
            for (int i = 0; i < 4; ++i) {
                float a0 = PI * 0.25f + PI * 0.5f * float(i), a1 = a0 + PI * 0.5f;
                b.tube({std::sin(a0) * r, y, std::cos(a0) * r}, {std::sin(a1) * r, y, std::cos(a1) * r}, 0.12f, 5);
            }
        }
        b.set_material("rust");
        b.cylinder({0, 12.0f, 0}, 3.8f, 3.8f, 5.0f, 14);
        b.set_material("metal");
        b.cylinder({0, 17.0f, 0}, 4.1f, 0.3f, 2.2f, 14);
        b.tube({0, 0, 0}, {0, 12.0f, 0}, 0.4f, 8);
    } else {
        char v = name.back();
        // The remainders run with periods 4, 3 and 5, so no two letters from 'a' to 'z' share all
        // three sizes. 'f' gives 17 wide, 20 deep and 6 high. Names not matched above end up here
        // too.
        float w = 14.0f + float((v - 'a') % 4) * 3.0f, d = 12.0f + float((v - 'a') % 3) * 4.0f,
              h = 6.0f + float((v - 'a') % 5) * 1.5f;
        bool saw = (v == 'c' || v == 'j' || v == 'p');
        hall(b, w, d, h, 4, saw);
        if (v == 'e' || v == 'm') {
            b.set_material("brick");
            // Starts at wall height, below the sloping roof surface, so the stack's foot is hidden
            // in the roof.
            b.cylinder({w * 0.35f, h, -d * 0.3f}, 0.8f, 0.6f, 9.0f, 8);
        }
        if (v == 'g' || v == 'p') {
            b.set_material("metal");
            // The silo's centre is 2.2 m out and its radius 1.8, leaving 0.4 m to the wall.
            b.cylinder({-w * 0.5f - 2.2f, 0, 0}, 1.8f, 1.8f, h * 0.9f, 10);
            b.lathe({-w * 0.5f - 2.2f, h * 0.9f, 0}, {{1.8f, 0}, {0, 0.8f}}, 10);
        }
    }
    static_model(out, name, b);
    return true;
}

}  // namespace

// Both branches return true for whatever name they get, so the result does not tell a known name
// from an unknown one.
bool build_city(const std::string& name, bool is_industrial, GltfOut& out) {
    return is_industrial ? industrial(name, out) : commercial(name, out);
}
