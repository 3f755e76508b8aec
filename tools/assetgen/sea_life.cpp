// Sea-life pack: the small animals of the south-sea beaches at real size, facing +Z: a clam, a
// nautilus, a scallop shell, a starfish, a red crab and a sand crab, and three monkeys (capuchin,
// spider monkey, chimpanzee) standing on all fours.
#include "tools/assetgen/kit_models.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

void materials(GltfOut& out) {
    define(out, "shellCream", "f1dcc0", 0.6f);
    define(out, "shellPink", "eea3a0", 0.6f);
    define(out, "shellStripe", "b86a4b", 0.6f);
    define(out, "shellOrange", "f08a3c", 0.7f);
    define(out, "crabRed", "d0432f", 0.6f);
    define(out, "crabSand", "d9b67e", 0.7f);
    define(out, "eyeBlack", "1b1b1e", 0.3f);
    define(out, "furBrown", "6b4a30", 0.9f);
    define(out, "furDark", "3a2c24", 0.9f);
    define(out, "furBlack", "2a2624", 0.9f);
    define(out, "skinFace", "e0b894", 0.8f);
    define(out, "skinDark", "8c6a55", 0.8f);
}

void clam(MeshBuilder& b) {
    b.set_material("shellCream");
    b.sphere({0, 0.12f, 0}, {0.42f, 0.12f, 0.36f}, 12, 6);
    b.set_material("shellStripe");
    for (int k = -3; k <= 3; ++k) {
        const float a = k * 0.32f;
        // The ribs fan out from one point at the back, z -0.3, to about 55 degrees either side.
        // They run at y 0.2, below the shell's crown at 0.24, so the middle of the shell rises
        // over them and they show towards the rim.
        b.tube({0, 0.2f, -0.3f}, {std::sin(a) * 0.4f, 0.2f, std::cos(a) * 0.32f - 0.02f}, 0.02f, 4);
    }
}

void nautilus(MeshBuilder& b) {
    // A coiled shell: spheres shrinking along a spiral.
    for (int i = 0; i < 14; ++i) {
        // The angle covers 1.8 pi, nearly a full turn, while the radius falls from 0.3 to 0.075.
        // The first sphere is centred at y 0.3, so it just touches the ground. The added 0.04
        // makes the thickness shrink more slowly than the radius.
        const float t = float(i) / 13.0f, a = t * 1.8f * PI, r = 0.3f * (1.0f - 0.75f * t);
        b.set_material(i % 2 ? "shellStripe" : "shellCream");
        b.sphere({std::cos(a) * 0.18f * (1.0f - t), 0.3f + std::sin(a) * 0.18f * (1.0f - t) * 0.9f, 0}, {0.17f * r / 0.3f + 0.04f, r, r}, 8, 6);
    }
}

void seashell(MeshBuilder& b) {
    b.set_material("shellPink");
    b.sphere({0, 0.07f, 0.02f}, {0.38f, 0.08f, 0.34f}, 12, 5);
    b.set_material("shellCream");
    for (int k = -4; k <= 4; ++k) {
        const float a = k * 0.3f;
        b.tube({0, 0.11f, -0.32f}, {std::sin(a) * 0.38f, 0.11f, std::cos(a) * 0.34f - 0.3f + 0.3f}, 0.025f, 4);
    }
    b.box({0, 0.05f, -0.36f}, {0.2f, 0.08f, 0.1f});
}

void starfish(MeshBuilder& b) {
    b.set_material("shellOrange");
    std::vector<glm::vec2> star;
    for (int i = 0; i < 10; ++i) {
        // Odd points form the notches at 0.17 and even ones the arm tips at 0.48, so ten points
        // give five arms.
        const float a = PI * 0.5f + float(i) * PI / 5.0f, r = i % 2 ? 0.17f : 0.48f;
        star.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    b.push();
    // The star is drawn upright in x and y. This turn lays it flat, with its thickness pointing up
    // from y 0 to 0.08.
    b.rotate(-PI / 2.0f, {1, 0, 0});
    b.prism(star, 0.0f, 0.08f);
    b.pop();
    b.sphere({0, 0.08f, 0}, {0.16f, 0.05f, 0.16f}, 8, 4);
}

void crab(MeshBuilder& b, const char* shell) {
    b.set_material(shell);
    b.sphere({0, 0.32f, 0}, {0.5f, 0.2f, 0.38f}, 12, 6);
    for (float s : {-1.0f, 1.0f}) {
        for (int k = 0; k < 3; ++k) {
            const float z = -0.2f + 0.17f * k;
            b.tube({s * 0.4f, 0.3f, z}, {s * 0.7f, 0.38f, z - 0.04f}, 0.04f, 5);
            b.tube({s * 0.7f, 0.38f, z - 0.04f}, {s * 0.85f, 0.0f, z - 0.08f}, 0.035f, 5);
        }
        b.tube({s * 0.3f, 0.3f, 0.3f}, {s * 0.45f, 0.34f, 0.55f}, 0.05f, 5);
        b.sphere({s * 0.45f, 0.36f, 0.7f}, {0.13f, 0.09f, 0.18f}, 8, 5);
        b.set_material("eyeBlack");
        b.tube({s * 0.12f, 0.45f, 0.3f}, {s * 0.14f, 0.6f, 0.34f}, 0.02f, 4);
        b.sphere({s * 0.14f, 0.62f, 0.34f}, {0.045f, 0.045f, 0.045f}, 6, 4);
        // Go back to the shell colour, because the next pass starts with the other side's legs and
        // sets no material of its own.
        b.set_material(shell);
    }
}

struct Monkey {
    const char* fur;
    const char* face;
    float limb, tail;
};

void monkey(MeshBuilder& b, const Monkey& m) {
    // On all fours, body length about 1 m with the head; the tail curls up behind.
    b.set_material(m.fur);
    b.sphere({0, 0.62f, -0.05f}, {0.24f, 0.26f, 0.42f}, 10, 6);
    b.sphere({0, 0.82f, 0.42f}, {0.2f, 0.2f, 0.19f}, 10, 6);
    for (float s : {-1.0f, 1.0f}) {
        b.tube({s * 0.16f, 0.62f, 0.25f}, {s * 0.2f, 0.0f, 0.32f}, 0.07f, 6, 0.05f);
        b.tube({s * 0.16f, 0.58f, -0.3f}, {s * 0.2f, 0.0f, -0.38f}, 0.08f, 6, 0.05f);
        b.sphere({s * 0.19f, 0.93f, 0.4f}, {0.06f, 0.07f, 0.03f}, 6, 4);
    }
    // A tail of 0 adds nothing, as for the chimpanzee. Otherwise six tubes join end to end,
    // starting just inside the body.
    if (m.tail > 0.0f) {
        glm::vec3 p(0, 0.66f, -0.45f);
        for (int i = 1; i <= 6; ++i) {
            const float t = float(i) / 6.0f;
            // The height follows most of a half sine wave while the backward movement slows to a
            // stop. With a tail of 0.8 it peaks near y 1.06 and ends at about y 0.78, z -0.69.
            const glm::vec3 q(0, 0.66f + std::sin(t * PI * 0.9f) * m.tail * 0.5f, -0.45f - t * m.tail * 0.6f + t * t * m.tail * 0.3f);
            b.tube(p, q, 0.04f, 5);
            p = q;
        }
    }
    b.set_material(m.face);
    // The face reaches z 0.63 and the head only 0.61, so the skin colour shows through the fur.
    b.sphere({0, 0.8f, 0.57f}, {0.13f, 0.11f, 0.06f}, 8, 5);
    b.set_material("eyeBlack");
    for (float s : {-1.0f, 1.0f}) b.sphere({s * 0.06f, 0.86f, 0.6f}, {0.025f, 0.025f, 0.02f}, 5, 3);
    (void)m.limb;
}

}  // namespace

// The geometry only names its materials; materials() defines them before static_model() writes the
// mesh. An unknown name returns false earlier and leaves out unchanged. A new animal needs its
// colours in that list.
bool build_sea_life(const std::string& name, GltfOut& out) {
    MeshBuilder b(false);
    if (name == "clam") clam(b);
    else if (name == "nautilus") nautilus(b);
    else if (name == "seashell") seashell(b);
    else if (name == "starfish") starfish(b);
    else if (name == "crab_red") crab(b, "crabRed");
    else if (name == "crab_sand") crab(b, "crabSand");
    else if (name == "capuchin") monkey(b, {"furDark", "skinFace", 1.0f, 0.8f});
    else if (name == "spider_monkey") monkey(b, {"furBlack", "skinDark", 1.2f, 1.1f});
    else if (name == "chimpanzee") monkey(b, {"furBlack", "skinFace", 1.0f, 0.0f});
    else return false;
    materials(out);
    static_model(out, name, b);
    return true;
}
