/*
 * Computes the tool's textures, effect sprites and SVG pictures from formulas, each chosen by
 * name. A texture name leads through a table to a recipe, which hands a per-pixel function to a
 * common fill loop and then sets the relief; the lava and graffiti recipes make a second pass that
 * reads the finished height. Sprites differ only in their alpha function and grey variation and
 * share one pixel loop, while SVGs are put together as text. Texture and SVG names not found here
 * go on to the warehouse and vehicle makers, but an unknown sprite name returns false. The
 * constant recipe table is the only state kept between calls.
 */
#include "tools/assetgen/texture_library.h"
#include "tools/assetgen/vehicle_pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using namespace tile_noise;
constexpr float PI = 3.14159265358979f;

// Splits 0xRRGGBB into channels by plain division, with no gamma step: 0x3f7a2a gives 63, 122 and
// 42 over 255, about (0.25, 0.48, 0.16).
glm::vec3 rgb(unsigned hex) {
    return {float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f};
}
float sat(float x) { return std::clamp(x, 0.0f, 1.0f); }
// The edges may be given in falling order, and many callers do so to get 1 below and 0 above:
// sstep(0.42, 0.3, x) is 1 at 0.3, 0.5 at 0.36 and 0 at 0.42. The edges must differ, as their
// difference is the divisor.
float sstep(float a, float b, float x) {
    float t = sat((x - a) / (b - a));
    return t * t * (3.0f - 2.0f * t);
}

// Per pixel: colour and height from u, v in [0, 1).
using Shader = std::function<void(float u, float v, glm::vec3& color, float& height)>;

// Replaces colour and height with fresh n by n maps. Relief and the emission and opacity members
// stay as the caller had them unless the recipe sets them, so whatever a recipe derives from the
// height has to come after this call.
void fill(TextureMaps& t, int n, const Shader& f) {
    t.color = ProceduralImage(n, 3);
    t.height.assign(size_t(n) * n, 0.0f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres, so u and v never reach 0 or 1: with n = 4 they are 0.125,
            // 0.375, 0.625 and 0.875.
            float u = (float(x) + 0.5f) / float(n), v = (float(y) + 0.5f) / float(n);
            glm::vec3 c;
            float h = 0.0f;
            // The function has to write the colour on every path, since only the height is given a
            // starting value.
            f(u, v, c, h);
            t.color.set(x, y, c);
            t.height[size_t(y) * n + x] = h;
        }
}

// Running-bond blocks: rows of `rows`, blocks per row `cols`; returns block id, local coords and edge distance.
struct Brick {
    int id;
    float edge;  // distance to the nearest joint in block units (0 at the joint)
    glm::vec2 local;
};
// Scales the point to the block grid and shifts odd rows by offset_share of a block. The row count
// should be even wherever there is a shift, or the rows that meet at the top and bottom of a
// repeated tile would both be unshifted.
Brick brick(float u, float v, int cols, int rows, float offset_share) {
    float y = v * float(rows);
    int row = int(std::floor(y));
    float x = u * float(cols) + (row % 2 ? offset_share : 0.0f);
    int col = int(std::floor(x));
    float fx = x - float(col), fy = y - float(row);
    // A shifted row runs past the last column, so the column wraps to make the cut block at the
    // right share its id with its other part at the left. With 8 columns, a shift of 0.5 and u =
    // 0.99, x is 8.42 and column 8 becomes 0.
    int wc = ((col % cols) + cols) % cols;
    // The sideways distance is scaled by twice the block's width-to-height ratio. One threshold on
    // the edge distance therefore draws upright joints half as wide as the level ones on a square
    // picture.
    float ex = std::min(fx, 1.0f - fx) * (float(rows) / float(cols)) * 2.0f, ey = std::min(fy, 1.0f - fy);
    // The id stays unique per block only while there are at most 1000 columns. Callers feed it to
    // hash to give a block one tone.
    return {row * 1000 + wc, std::min(ex, ey), {fx, fy}};
}

glm::vec3 mix3(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }

void grass(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        float base = fbm(u, v, 8, 5, 11);
        // Squeezing v to a quarter stretches the fine noise into blades about four times longer
        // than wide, and the coarser noise added to v bends them.
        float blades = value(u, v * 0.25f + 0.37f * value(u, v, 16, 5), 128, 3);
        h = 0.5f * base + 0.5f * blades;
        c = mix3(rgb(0x3f7a2a), rgb(0x7bb346), sat(h * 1.3f - 0.2f));
        c = mix3(c, rgb(0x9a9a4a), sstep(0.62f, 0.8f, fbm(u, v, 4, 3, 5)) * 0.4f);
    });
    t.relief = 14.0f;
}

void sand(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        // There are 24 ripples along v, a whole number so that the wave ends in the phase it began
        // with. The noise inside the sine shifts the phase by up to one and a half waves per unit,
        // which makes the lines wander.
        float ripple = 0.5f + 0.5f * std::sin(2.0f * PI * (v * 24.0f + 1.5f * fbm(u, v, 4, 3, 2) + u * 0.0f));
        float grain = value(u, v, 512, 9);
        h = 0.45f * ripple + 0.35f * fbm(u, v, 8, 4, 4) + 0.2f * grain;
        c = mix3(rgb(0xc9a56b), rgb(0xe6c98e), sat(h)) * (0.93f + 0.1f * grain);
    });
    t.relief = 25.0f;
}

void asphalt(TextureMaps& t, int n, bool moon) {
    fill(t, n, [moon](float u, float v, glm::vec3& c, float& h) {
        float grain = value(u, v, 512, 21), fine = value(u, v, 192, 22);
        Cell st = cells(u, v, 160, 23, 0.9f);
        // Only cells whose hash exceeds 0.55 get a stone, so the chips are scattered and not
        // packed. Stone adds to both height and grey, which makes the raised chips the lighter
        // ones.
        float stone = sstep(0.42f, 0.3f, st.f1) * (hash(st.id, 1, 24) > 0.55f ? 1.0f : 0.0f);
        float patch = fbm(u, v, 4, 4, 25);
        h = 0.1f * grain + 0.3f * fine + 0.6f * stone;
        float g = (moon ? 0.42f : 0.16f) + 0.07f * patch + 0.09f * grain + (moon ? 0.12f : 0.22f) * stone;
        c = glm::vec3(g, g, g * (moon ? 1.04f : 1.02f));
        if (moon) {
            float seam = sstep(0.012f, 0.0f, std::abs(std::fmod(v * 4.0f, 1.0f) - 0.5f) - 0.488f);
            c *= 1.0f - 0.35f * seam;
            h -= 0.3f * seam;
        }
    });
    t.relief = 14.0f;
}

void concrete(TextureMaps& t, int n, bool dark) {
    fill(t, n, [dark](float u, float v, glm::vec3& c, float& h) {
        float m = fbm(u, v, 4, 6, dark ? 31u : 32u);
        Cell pore = cells(u, v, 96, 33, 0.95f);
        // Pores are kept for cells with a hash above 0.6. They lower the height and darken the
        // grey together, so the pits match in both maps.
        float p = sstep(0.16f, 0.08f, pore.f1) * (hash(pore.id, 2, 34) > 0.6f ? 1.0f : 0.0f);
        h = 0.8f * m - 0.3f * p + 0.05f * value(u, v, 256, 35);
        float g = (dark ? 0.42f : 0.62f) + 0.16f * (m - 0.5f) - 0.12f * p;
        c = glm::vec3(g, g * 0.99f, g * 0.96f);
    });
    t.relief = 12.0f;
}

void bricks(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        Brick b = brick(u, v, 8, 16, 0.5f);
        // Despite its name this is 1 on the brick and 0 in the joint: an edge distance of 0.05
        // gives 0, 0.07 gives 0.5 and 0.09 gives 1. The height is multiplied by it, which sinks
        // the joints to 0.
        float mortar = sstep(0.05f, 0.09f, b.edge);
        float tone = hash(b.id, 3, 41), rough = fbm(u, v, 32, 3, 42);
        glm::vec3 brickc = mix3(rgb(0x8c3b2a), rgb(0xb8583c), tone) * (0.85f + 0.3f * rough);
        c = mix3(rgb(0xc8c0b2) * (0.9f + 0.2f * rough), brickc, mortar);
        h = mortar * (0.8f + 0.2f * rough);
    });
    t.relief = 45.0f;
}

void snow(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        h = fbm(u, v, 4, 6, 51);
        float sparkle = value(u, v, 512, 52) > 0.97f ? 0.08f : 0.0f;
        c = mix3(rgb(0xcdd9e8), rgb(0xf7f9fc), sat(h * 1.4f - 0.2f)) + glm::vec3(sparkle);
    });
    t.relief = 12.0f;
}

void forest_floor(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        float m = fbm(u, v, 6, 6, 61);
        // Falling edges make the low parts of this noise wet. Wet ground is darker and sits lower,
        // like a puddle in a hollow.
        float wet = sstep(0.45f, 0.35f, fbm(u, v, 4, 3, 62));
        Cell cl = cells(u, v, 48, 63, 0.9f);
        float pebble = sstep(0.35f, 0.25f, cl.f1) * (hash(cl.id, 3, 64) > 0.8f ? 1.0f : 0.0f);
        h = 0.7f * m + 0.3f * pebble - 0.2f * wet;
        c = mix3(rgb(0x4a3424), rgb(0x6e5138), m) * (1.0f - 0.3f * wet) + glm::vec3(0.08f) * pebble;
    });
    t.relief = 30.0f;
}

void planks(TextureMaps& t, int n, bool castle) {
    fill(t, n, [castle](float u, float v, glm::vec3& c, float& h) {
        // Planks run along u; each plank has its own tone and grain.
        const int planks = castle ? 6 : 8;
        float y = v * float(planks);
        int row = int(std::floor(y));
        float fy = y - float(row);
        float shift = hash(row, 7, 71);
        // Each row holds two plank lengths, moved sideways by the row's hash so that the butt
        // joints don't line up from row to row.
        int seg = int(std::floor(u * 2.0f + shift * 2.0f));
        float fx = u * 2.0f + shift * 2.0f - float(seg);
        float gap = sstep(0.0f, 0.04f, std::min(fy, 1.0f - fy)) * sstep(0.0f, 0.01f, std::min(fx, 1.0f - fx));
        float grain = 0.5f + 0.5f * std::sin((fy * 18.0f + 4.0f * fbm(u, v, 4, 3, 72 + unsigned(row))) * PI);
        // Taking only the lowest bit of seg lets a plank cut by the picture's edge keep its tone.
        // With a shift of 0.3, u = 0 lies in segment 0 and u = 0.99 in segment 2, and both give 0.
        float tone = hash(row, seg & 1, 73);
        glm::vec3 a = castle ? rgb(0x3e2a1c) : rgb(0x8a5d36), b = castle ? rgb(0x5e422c) : rgb(0xb98a58);
        c = mix3(a, b, 0.5f * tone + 0.5f * grain * 0.6f) * (0.9f + 0.1f * value(u, v, 256, 74));
        // The gap factor is 1 on the wood and 0 in the joint, so joints keep 35 percent of the
        // colour while their height drops to 0.
        c *= 0.35f + 0.65f * gap;
        h = gap * (0.7f + 0.3f * grain);
    });
    t.relief = 40.0f;
}

void rock(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        Cell cl = cells(u, v, 8, 81, 0.9f);
        // On the border between two cells the nearest and second nearest distances are equal, so
        // their difference falls to 0 there and draws the cracks. Colour and height both use the
        // factor, which is 1 away from the cracks.
        float crack = sstep(0.0f, 0.08f, cl.f2 - cl.f1);
        float m = fbm(u, v, 8, 6, 82);
        h = crack * (0.6f + 0.4f * m);
        float tone = hash(cl.id, 5, 83);
        c = mix3(rgb(0x6d655c), rgb(0x9a9085), 0.5f * m + 0.5f * tone) * (0.45f + 0.55f * crack);
    });
    t.relief = 50.0f;
}

void castle_stone(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        Brick b = brick(u, v, 4, 8, 0.37f);
        // Noise added to the edge distance before the threshold makes the joint's outline ragged,
        // unlike the straight joints of the bricks.
        float mortar = sstep(0.04f, 0.1f, b.edge + 0.03f * fbm(u, v, 32, 2, 91));
        float m = fbm(u, v, 16, 5, 92), tone = hash(b.id, 4, 93);
        glm::vec3 stone = mix3(rgb(0xb39a74), rgb(0xd8c29a), tone) * (0.8f + 0.35f * m);
        c = mix3(rgb(0x7a6f60), stone, mortar);
        h = mortar * (0.7f + 0.3f * m);
    });
    t.relief = 45.0f;
}

void cobbles(TextureMaps& t, int n, bool overgrown) {
    fill(t, n, [overgrown](float u, float v, glm::vec3& c, float& h) {
        float stone_h, tone;
        // The overgrown kind uses a square 6 by 6 slab grid without a shift, the other uses
        // irregular cells. Both branches must set stone_h, 1 on the stone and 0 in the gap, and a
        // tone per stone, because the shared code below reads both.
        if (overgrown) {
            Brick b = brick(u, v, 6, 6, 0.0f);
            stone_h = sstep(0.02f, 0.08f, b.edge);
            tone = hash(b.id, 9, 101);
        } else {
            Cell cl = cells(u, v, 14, 102, 0.8f);
            stone_h = sstep(0.0f, 0.18f, cl.f2 - cl.f1);
            tone = hash(cl.id, 9, 103);
        }
        float m = fbm(u, v, 16, 4, 104);
        h = stone_h * (0.75f + 0.25f * m);
        glm::vec3 s = overgrown ? mix3(rgb(0x8d8d86), rgb(0xaaa89e), tone) : mix3(rgb(0x6f6760), rgb(0x9b9084), tone);
        glm::vec3 gap = overgrown ? mix3(rgb(0x3d6a2a), rgb(0x5e8a38), m) : rgb(0x4b443c);
        c = mix3(gap, s * (0.85f + 0.3f * m), stone_h);
        // The last layer of green goes over slabs and gaps alike and covers at most half of the
        // colour. It leaves the height as it is.
        if (overgrown) c = mix3(c, rgb(0x587f36), 0.5f * sstep(0.55f, 0.75f, fbm(u, v, 4, 4, 105)));
    });
    t.relief = 45.0f;
}

void moon_rock(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        float m = fbm(u, v, 6, 6, 111);
        float craters = 0.0f;
        for (int k = 0; k < 3; ++k) {
            // The cell count doubles with each pass, 6, 12 and 24, so big, middle and small
            // craters add up. The seed changes too, which keeps the layers from repeating one
            // another.
            Cell cl = cells(u, v, 6 << k, 112 + unsigned(k), 0.8f);
            float r = 0.15f + 0.25f * hash(cl.id, k, 113);
            float d = cl.f1 / r;
            // The bowl is a parabola with a raised rim: the centre is at -0.5 + 0.15 = -0.35, the
            // edge at d = 1 stands at 0.15, and the rim fades to 0 at d = 1.3. Cells with a hash
            // of 0.45 or less stay flat.
            if (hash(cl.id, k, 114) > 0.45f && d < 1.3f) craters += (d < 1.0f ? (d * d - 1.0f) * 0.5f : 0.0f) + sstep(1.3f, 1.0f, d) * 0.15f;
        }
        h = 0.6f * m + 0.4f * (craters + 0.5f);
        float g = 0.45f + 0.25f * (m - 0.5f) + 0.3f * craters;
        c = glm::vec3(g, g, g * 1.02f);
    });
    t.relief = 40.0f;
}

void metal_panels(TextureMaps& t, int n, int kind) {
    fill(t, n, [kind](float u, float v, glm::vec3& c, float& h) {
        // Kind 0 has 4 by 4 square panels in line; the other kinds have 2 by 4 panels, twice as
        // wide as tall, with odd rows shifted by half a panel.
        Brick b = brick(u, v, kind == 0 ? 4 : 2, kind == 0 ? 4 : 4, kind == 0 ? 0.0f : 0.5f);
        float seam = sstep(0.0f, 0.02f, b.edge);
        glm::vec2 l = b.local;
        float rivet = 0.0f;
        for (float rx : {0.06f, 0.94f})
            for (float ry : {0.08f, 0.92f})
                rivet = std::max(rivet, sstep(0.025f, 0.012f, glm::length(glm::vec2((l.x - rx) * 2.0f, l.y - ry))));
        float m = fbm(u, v, 8, 5, 121);
        // Reading u at a tenth of its scale draws the noise out into long thin streaks along u,
        // and the high threshold keeps only a few of them.
        float scratch = value(u * 0.1f, v, 384, 122) > 0.93f ? 1.0f : 0.0f;
        glm::vec3 paint = kind == 0 ? rgb(0xc9ced6) : (kind == 1 ? rgb(0x5d7a94) : rgb(0x3d5f7a));
        c = paint * (0.9f + 0.15f * m) * (0.6f + 0.4f * seam) + glm::vec3(0.15f) * rivet;
        c = mix3(c, rgb(0xa0a5aa), 0.5f * scratch);
        if (kind == 2) {
            // The term with the seam raises the noise near panel joints, so rust starts there
            // first. Rust changes the colour only, not the height.
            float rust = sstep(0.5f, 0.7f, fbm(u, v, 4, 6, 123) + 0.2f * (1.0f - seam));
            c = mix3(c, mix3(rgb(0x7a3b1c), rgb(0xb0642c), m), rust);
        }
        h = 0.5f * seam + 0.3f * rivet + 0.1f * m;
    });
    t.relief = 30.0f;
}

void bark(TextureMaps& t, int n, bool palm) {
    fill(t, n, [palm](float u, float v, glm::vec3& c, float& h) {
        float m = fbm(u, v, 8, 5, 131);
        if (palm) {
            // A sawtooth runs through ten rings along v. The band rises over the first quarter of
            // a ring and falls over the last 30 percent, so it is 0 at both ends and the jump of
            // the sawtooth doesn't show.
            float ring = std::fmod(v * 10.0f + 0.3f * value(u, v, 8, 132), 1.0f);
            float band = sstep(0.0f, 0.25f, ring) * sstep(1.0f, 0.7f, ring);
            float fibre = value(u, v * 0.1f, 256, 133);
            h = 0.6f * band + 0.4f * fibre;
            c = mix3(rgb(0x5a4430), rgb(0x9c7d58), 0.6f * band + 0.4f * fibre);
        } else {
            float ridges = std::abs(std::sin((u * 12.0f + 1.2f * fbm(u, v, 4, 4, 134)) * PI));
            float cracks = sstep(0.1f, 0.35f, ridges);
            h = cracks * (0.6f + 0.4f * m);
            c = mix3(rgb(0x2e2118), mix3(rgb(0x5d4331), rgb(0x8a6a4c), m), cracks);
        }
    });
    t.relief = 45.0f;
}

void leaves(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        glm::vec3 ground = mix3(rgb(0x3b2c1f), rgb(0x5a4330), fbm(u, v, 8, 4, 141));
        c = ground;
        h = 0.1f * fbm(u, v, 16, 3, 142);
        // Later layers overwrite colour and height where their leaves fall, so the last one lies
        // on top. Their heights are stacked to match: 0.3 to 0.5, then 0.5 to 0.7, then 0.7 to
        // 0.9.
        for (int layer = 0; layer < 3; ++layer) {
            Cell cl = cells(u, v, 9 + 4 * layer, 143 + unsigned(layer), 0.9f);
            float ang = hash(cl.id, layer, 144) * PI;
            // Turns the offset into the leaf's own axes. Angles up to half a turn are enough, as
            // the ellipse looks the same after 180 degrees.
            glm::vec2 o(std::cos(ang) * cl.offset.x + std::sin(ang) * cl.offset.y,
                        -std::sin(ang) * cl.offset.x + std::cos(ang) * cl.offset.y);
            // An ellipse test, below 1 inside the leaf, with half axes of about 0.45 and 0.21 in
            // cell units.
            float leaf = (o.x * o.x) / 0.2f + (o.y * o.y) / 0.045f;
            if (leaf < 1.0f) {
                float tone = hash(cl.id, layer, 145);
                glm::vec3 lc = tone < 0.4f ? rgb(0x5f7a2c) : (tone < 0.7f ? rgb(0xb8742a) : rgb(0x8e3f22));
                float vein = sstep(0.02f, 0.0f, std::abs(o.y)) * 0.25f;
                c = lc * (0.85f + 0.3f * (1.0f - leaf)) * (1.0f - vein);
                h = 0.3f + 0.2f * float(layer) + 0.2f * (1.0f - leaf);
            }
        }
    });
    t.relief = 35.0f;
}

void cactus(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        float rib = 0.5f + 0.5f * std::cos(u * 16.0f * 2.0f * PI);
        Cell sp = cells(u, v, 32, 151, 0.3f);
        // Spines need both a cell centre nearby and a place high on a rib, so none appear in the
        // grooves.
        float spine = sstep(0.12f, 0.05f, sp.f1) * sstep(0.6f, 0.9f, rib);
        h = 0.8f * rib + 0.2f * fbm(u, v, 16, 3, 152);
        c = mix3(rgb(0x2f5f2a), rgb(0x5c9446), rib) + glm::vec3(0.5f, 0.45f, 0.3f) * spine;
    });
    t.relief = 40.0f;
}

void palm_frond(TextureMaps& t, int n) {
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        float stripe = std::fmod(u * 16.0f + v * 8.0f + 0.2f * value(u, v, 8, 161), 1.0f);
        // Fading at both ends of the stripe hides the jump where fmod starts again and leaves a
        // dark gap between leaflets.
        float leaflet = sstep(0.0f, 0.15f, stripe) * sstep(1.0f, 0.8f, stripe);
        float midrib = sstep(0.03f, 0.0f, std::abs(stripe - 0.5f));
        h = leaflet + 0.2f * midrib;
        c = mix3(rgb(0x1e3d17), mix3(rgb(0x3f7d2c), rgb(0x74a94a), fbm(u, v, 8, 3, 162)), leaflet) + glm::vec3(0.1f) * midrib;
    });
    t.relief = 35.0f;
}

void lava(TextureMaps& t, int n) {
    t.has_emission = true;
    t.emission = ProceduralImage(n, 3);
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        Cell cl = cells(u, v, 10, 171, 0.9f);
        float crack = sstep(0.22f, 0.02f, cl.f2 - cl.f1 + 0.08f * fbm(u, v, 16, 3, 172));
        float m = fbm(u, v, 8, 5, 173);
        // The height doubles as the crack mask for the glow pass: solid rock is at 0.6 or more and
        // an open crack at 0. Changing this range means changing the glow thresholds below too.
        h = (1.0f - crack) * (0.6f + 0.4f * m);
        c = mix3(mix3(rgb(0x1c1614), rgb(0x3a2c26), m), rgb(0xff6a10), crack);
    });
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float hh = t.height[size_t(y) * n + x];
            // Rock at 0.6 and above gives no glow and anything at 0.1 or less glows fully. A
            // half-open crack with m = 0.5 has height 0.4 and glows at only about 0.06.
            float glow = sstep(0.45f, 0.1f, hh);
            t.emission.set(x, y, glm::vec3(1.0f, 0.45f, 0.08f) * glow);
        }
    t.relief = 45.0f;
}

void graffiti(TextureMaps& t, int n) {
    t.has_opacity = true;
    t.opacity = ProceduralImage(n, 3);
    fill(t, n, [](float u, float v, glm::vec3& c, float& h) {
        // Bold tags: thick wavy strokes in a few colours with dark outlines.
        Cell cl = cells(u, v, 3, 181, 0.5f);
        float tone = hash(cl.id, 1, 182);
        glm::vec3 paint = tone < 0.25f ? rgb(0xe8413a) : tone < 0.5f ? rgb(0x38a8e0) : tone < 0.75f ? rgb(0xf2c230) : rgb(0x8e4fd0);
        float stroke = std::abs(std::sin((cl.offset.x * 3.0f + 0.8f * std::sin(cl.offset.y * 7.0f + tone * 6.0f)) * PI));
        float shape = sstep(0.45f, 0.35f, cl.f1 + 0.15f * fbm(u, v, 8, 3, 183));
        float fillv = sstep(0.55f, 0.75f, stroke) * shape;
        // Paint reaches its full colour at a fill of 0.3, but the opacity pass is already solid at
        // 0.08. At 0.08 the paint's share is about 0.18, and this nearly black, opaque band forms
        // the outline.
        c = mix3(rgb(0x1a1a22), paint * (0.9f + 0.2f * fbm(u, v, 32, 2, 184)), sstep(0.0f, 0.3f, fillv));
        h = fillv;
    });
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) t.opacity.set(x, y, glm::vec3(sstep(0.0f, 0.08f, t.height[size_t(y) * n + x])));
    t.relief = 5.0f;
}

// Every texture of the library by its name.
using Recipe = void (*)(TextureMaps& t, int n);
// Built once, on the first call. An entry is a plain function pointer, so a recipe with an extra
// argument needs a small lambda that fixes the value, and that lambda can't capture anything.
const std::map<std::string, Recipe>& recipes() {
    static const std::map<std::string, Recipe> table = {
        {"Grass001", grass},
        {"Ground054", sand},
        {"Asphalt001", [](TextureMaps& t, int n) { asphalt(t, n, false); }},
        {"MoonRoad", [](TextureMaps& t, int n) { asphalt(t, n, true); }},
        {"Concrete013", [](TextureMaps& t, int n) { concrete(t, n, false); }},
        {"Concrete034", [](TextureMaps& t, int n) { concrete(t, n, true); }},
        {"Bricks100", bricks},
        {"Snow005", snow},
        {"Ground025", forest_floor},
        {"Planks007", [](TextureMaps& t, int n) { planks(t, n, false); }},
        {"CastleTimber", [](TextureMaps& t, int n) { planks(t, n, true); }},
        {"Rock026", rock},
        {"CastleStone", castle_stone},
        {"CastleRoad", [](TextureMaps& t, int n) { cobbles(t, n, false); }},
        {"PavingStones139", [](TextureMaps& t, int n) { cobbles(t, n, true); }},
        {"MoonRock", moon_rock},
        {"MoonHull", [](TextureMaps& t, int n) { metal_panels(t, n, 0); }},
        {"PaintedMetal012", [](TextureMaps& t, int n) { metal_panels(t, n, 1); }},
        {"ShipWreck", [](TextureMaps& t, int n) { metal_panels(t, n, 2); }},
        {"Bark012", [](TextureMaps& t, int n) { bark(t, n, false); }},
        {"PalmBark", [](TextureMaps& t, int n) { bark(t, n, true); }},
        {"ScatteredLeaves001", leaves},
        {"CactusSkin", cactus},
        {"PalmFrond", palm_frond},
        {"Lava004", lava},
        {"GraffitiSet001", graffiti},
    };
    return table;
}

// An unknown name returns false before the maps are touched, so the caller can hand the same
// object to another maker.
bool recipe(const std::string& name, TextureMaps& t, int n) {
    const auto r = recipes().find(name);
    if (r == recipes().end()) return false;
    r->second(t, n);
    return true;
}

}  // namespace

// The second maker runs only when the table has no such name, so a name found in the table always
// wins.
bool make_texture(const std::string& name, int size, TextureMaps& out) {
    return recipe(name, out, size) || make_warehouse_texture(name, size, out);
}

bool make_effect_image(const std::string& name, int n, ProceduralImage& img) {
    // The image is replaced before the name is checked, so an unknown name also leaves the caller
    // with a new n by n image and not the old one.
    img = ProceduralImage(n, 4);
    std::function<float(float, float, float, float)> alpha;  // (x, y in -1..1, r, angle) -> alpha
    float grey_var = 0.0f;
    if (name == "circle_02") {
        // A ring: alpha rises from radius 0.62 to 0.8, is full up to 0.86 and is gone at 1.
        alpha = [](float, float, float r, float) { return sstep(0.62f, 0.8f, r) * sstep(1.0f, 0.86f, r); };
    } else if (name == "circle_05") {
        alpha = [](float, float, float r, float) { return std::pow(sat(1.0f - r), 1.5f); };
    } else if (name == "dirt_02") {
        grey_var = 0.3f;
        alpha = [](float x, float y, float r, float) {
            float u = x * 0.5f + 0.5f, v = y * 0.5f + 0.5f;
            float blob = fbm(u, v, 4, 5, 201) + 0.4f * (1.0f - r);
            Cell cl = cells(u, v, 10, 202, 0.9f);
            float grit = sstep(0.3f, 0.15f, cl.f1) * (hash(cl.id, 0, 203) > 0.5f ? 1.0f : 0.0f);
            return sat((sstep(0.55f, 0.8f, blob) + 0.6f * grit) * sstep(0.95f, 0.6f, r));
        };
    } else if (name == "flare_01") {
        alpha = [](float x, float y, float r, float) {
            float core = std::pow(sat(1.0f - r), 3.0f);
            // Two thin streaks along the axes, the upright one at 60 percent. Each fades out
            // towards the picture's edge by itself and not by radius.
            float streak = std::exp(-std::abs(y) * 40.0f) * sat(1.0f - std::abs(x)) + std::exp(-std::abs(x) * 40.0f) * sat(1.0f - std::abs(y)) * 0.6f;
            return sat(core + 0.7f * streak);
        };
    } else if (name == "muzzle_02") {
        alpha = [](float, float, float r, float a) {
            // The absolute cosine of 3.5 times the angle peaks seven times in a full turn, which
            // gives seven rays. Their reach varies between 0.55 and 1, and the angle's jump from
            // pi to -pi doesn't show because cosine is even.
            float rays = 0.55f + 0.45f * std::pow(std::abs(std::cos(a * 3.5f)), 3.0f);
            return sat(sstep(rays, rays * 0.4f, r) + 0.6f * std::pow(sat(1.0f - r * 1.6f), 2.0f));
        };
    } else if (name == "smoke_01" || name == "smoke_04" || name == "smoke_07") {
        unsigned seed = name == "smoke_01" ? 211u : name == "smoke_04" ? 212u : 213u;
        int period = name == "smoke_07" ? 3 : 4;
        grey_var = 0.25f;
        // Seed and period are captured by value because they go out of scope with this branch,
        // while the function runs later in the pixel loop.
        alpha = [seed, period](float x, float y, float r, float) {
            float u = x * 0.5f + 0.5f, v = y * 0.5f + 0.5f;
            float puff = fbm(u, v, period, 5, seed);
            // The noise moves the puff's edge in and out, and the last factor still brings alpha
            // to 0 at radius 1 whatever the noise does.
            return sat(sstep(1.0f, 0.35f, r + 0.45f * (puff - 0.5f)) * (0.55f + 0.6f * puff) * sstep(1.0f, 0.75f, r));
        };
    } else if (name == "spark_02") {
        alpha = [](float x, float y, float, float) {
            // The streak narrows towards its tips: the falloff rate is 18 / 1.3, about 14, in the
            // middle and 18 / 0.3 = 60 at the ends.
            float along = sat(1.0f - std::abs(y)), across = std::exp(-std::abs(x) * 18.0f / (0.3f + along));
            return sat(std::pow(along, 1.5f) * across + 0.8f * std::pow(sat(1.0f - std::sqrt(x * x + y * y) * 3.0f), 2.0f));
        };
    } else if (name == "star_06") {
        alpha = [](float, float, float r, float a) {
            // The cosine of twice the angle peaks on the four half axes, and the 12th power thins
            // the peaks into arms. Along an arm the body fades out at radius 0.95, between the
            // arms already at 0.15.
            float arms = std::pow(std::abs(std::cos(a * 2.0f)), 12.0f);
            float body = sstep(0.15f + 0.8f * arms, 0.05f + 0.3f * arms, r);
            return sat(body + 0.5f * std::pow(sat(1.0f - r), 4.0f));
        };
    } else {
        return false;
    }
    for (int py = 0; py < n; ++py)
        for (int px = 0; px < n; ++px) {
            float x = (float(px) + 0.5f) / float(n) * 2.0f - 1.0f, y = (float(py) + 0.5f) / float(n) * 2.0f - 1.0f;
            float r = std::sqrt(x * x + y * y), a = std::atan2(y, x);
            // Shapes are cut off at the unit circle except the flare and the spark, whose streaks
            // are bounded by x and y instead.
            float al = r >= 1.0f && name != "flare_01" && name != "spark_02" ? 0.0f : alpha(x, y, r, a);
            if (px == 0 || py == 0 || px == n - 1 || py == n - 1) al = 0.0f;  // clean border for clamped sampling
            float g = 1.0f - grey_var * value(x * 0.5f + 0.5f, y * 0.5f + 0.5f, 8, 220);
            img.at(px, py, 0) = g;
            img.at(px, py, 1) = g;
            img.at(px, py, 2) = g;
            img.at(px, py, 3) = sat(al);
        }
    return true;
}

std::string make_svg(const std::string& name) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (name == "water_drop")
        return head +
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
               "  <defs><radialGradient id=\"g\" cx=\"0.4\" cy=\"0.6\" r=\"0.6\"><stop offset=\"0\" stop-color=\"#ffffff\"/>"
               "<stop offset=\"1\" stop-color=\"#bfe6ff\" stop-opacity=\"0.8\"/></radialGradient></defs>\n"
               "  <path d=\"M32 4 C32 4 12 30 12 42 A20 20 0 0 0 52 42 C52 30 32 4 32 4 Z\" fill=\"url(#g)\"/>\n"
               "  <ellipse cx=\"24\" cy=\"40\" rx=\"4\" ry=\"7\" fill=\"#ffffff\" opacity=\"0.8\"/>\n</svg>\n";
    // Arguments a and b are the gradient's inner and outer colours and c colours the three rings,
    // whose radii are 44, 30 and 16.
    auto lens = [&](const char* a, const char* b, const char* c, bool round) {
        std::string shape = round ? "<circle cx=\"64\" cy=\"64\" r=\"60\" fill=\"url(#g)\" stroke=\"#30363d\" stroke-width=\"6\"/>"
                                  : "<rect x=\"4\" y=\"4\" width=\"120\" height=\"120\" rx=\"22\" fill=\"url(#g)\" stroke=\"#30363d\" stroke-width=\"6\"/>";
        std::string rings;
        for (int i = 0; i < 3; ++i)
            rings += "  <circle cx=\"64\" cy=\"64\" r=\"" + std::to_string(44 - i * 14) +
                     "\" fill=\"none\" stroke=\"" + c + "\" stroke-width=\"3\" opacity=\"0.7\"/>\n";
        return head + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\" viewBox=\"0 0 128 128\">\n"
                      "  <defs><radialGradient id=\"g\" cx=\"0.45\" cy=\"0.4\" r=\"0.65\"><stop offset=\"0\" stop-color=\"" +
               a + "\"/><stop offset=\"1\" stop-color=\"" + b + "\"/></radialGradient></defs>\n  " + shape + "\n" + rings +
               "  <ellipse cx=\"44\" cy=\"36\" rx=\"18\" ry=\"9\" fill=\"#ffffff\" opacity=\"0.6\"/>\n</svg>\n";
    };
    if (name == "headlamp") return lens("#ffffff", "#c9d8e6", "#9fb4c8", false);
    if (name == "round_lamp") return lens("#ffffff", "#d3dde8", "#a3b6c9", true);
    if (name == "taillamp") return lens("#ff6b5e", "#a3140f", "#ffb0a8", false);
    if (name == "grille" || name == "shutter") {
        bool grille = name == "grille";
        std::string s = head + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"128\" viewBox=\"0 0 256 128\">\n"
                               "  <rect width=\"256\" height=\"128\" rx=\"" + std::string(grille ? "14" : "2") + "\" fill=\"" +
                        (grille ? "#1f252b" : "#9aa3ab") + "\"/>\n";
        for (int i = 0; i < (grille ? 6 : 10); ++i) {
            // Grille bars start at 12, 30 and so on to 102, and shutter slats at 6, 18 and so on
            // to 114. With heights of 8 and 5 they end at 110 and 119, inside the 128 high
            // picture.
            int y = grille ? 12 + i * 18 : 6 + i * 12;
            s += "  <rect x=\"" + std::string(grille ? "12" : "0") + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                 (grille ? "232" : "256") + "\" height=\"" + (grille ? "8" : "5") + "\" rx=\"3\" fill=\"" +
                 (grille ? "#55606a" : "#6d767e") + "\"/>\n";
        }
        return s + "</svg>\n";
    }
    if (name == "taxi_word" || name == "feuerwehr_word") {
        bool taxi = name == "taxi_word";
        int w = taxi ? 290 : 765;
        // A fixed textLength of the width less 10, so 280 or 755, makes the renderer stretch
        // letters and gaps to fit, which keeps the word's width the same if another font is
        // substituted.
        return head + "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) +
               "\" height=\"100\" viewBox=\"0 0 " + std::to_string(w) +
               " 100\">\n  <text x=\"" + std::to_string(w / 2) +
               "\" y=\"84\" text-anchor=\"middle\" font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"96\" "
               "textLength=\"" + std::to_string(w - 10) + "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"#ffffff\">" +
               (taxi ? "TAXI" : "FEUERWEHR") + "</text>\n</svg>\n";
    }
    return make_vehicle_svg(name);
}
