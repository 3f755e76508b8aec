// Vehicle models of the car kit, the racing kit and our two own vehicles: a side profile extruded
// across the body, a glass house, lamps and separate wheel pivots named as the catalogue expects.
#include "tools/assetgen/kit_models.h"

#include <cmath>
#include <functional>

namespace {

constexpr float PI = 3.14159265358979f;

// Side profile (z, y) extruded across x from -hw to hw; points counter-clockwise in a (z, y) plot.
void side_prism(MeshBuilder& b, const std::vector<glm::vec2>& zy, float hw, float x = 0.0f) {
    // The offset is applied outside the quarter turn, so x stays a sideways shift of the vehicle;
    // turned first, it would act along the length. The turn lays the profile's first coordinate
    // along z. The push and pop keep this placement from leaking into later shapes of the same
    // builder.
    b.push();
    b.translate({x, 0, 0});
    b.rotate(-PI * 0.5f, {0, 1, 0});
    b.prism(zy, -hw, hw);
    b.pop();
}

// Measurements and colours that the builders share. The vehicle faces +z with y up, and the ground
// is y = 0. In the profile points the vec2 member x holds z, which is easy to misread further
// down. Some builders use just the wheel and colour fields and model the body by hand.
struct Car {
    float length = 4.2f, width = 1.8f;
    float wheel_r = 0.34f, tyre_w = 0.24f;
    float front_axle = 1.35f, back_axle = -1.3f;
    float track = 0.0f;  // wheel centre x; 0: from the width
    std::vector<glm::vec2> body;   // (z, y) profile of the paint body
    std::vector<glm::vec2> cabin;  // (z, y) profile of the glass house
    // Taken off each side: a body 1.8 wide with 0.12 here gets glass 1.56 wide.
    float cabin_inset = 0.12f;
    // Zero drops the pillars as well as the slab.
    float roof = 0.06f;            // paint slab on the cabin top
    std::string paint = "d43b2f", trim = "2f3640";
    // Zero means the rear wheels use the front values.
    float back_wheel_r = 0.0f, back_tyre_w = 0.0f;  // bigger rear wheels (tractor)
    // Switches the bumpers too, not just the lamps.
    bool lamps = true;
};

// Reads just the two colours from the Car, so paint and trim must be final before this call, while
// sizes may still change afterwards. The names defined here are the ones the shapes pass to
// set_material; builders that need more, such as "accent" or "helmet", define them on their own.
void materials(GltfOut& out, const Car& c) {
    define(out, "paint", c.paint, 0.45f, 0.1f);
    define(out, "trim", c.trim, 0.7f);
    define(out, "window", "26384f", 0.15f, 0.2f);
    define(out, "carTire", "26313c", 0.9f);
    define(out, "carRim", "b9c2c9", 0.4f, 0.6f);
    define(out, "lightFront", "fff4d6", 0.3f, 0.0f, 1.5f);
    define(out, "lightBack", "e0312a", 0.3f, 0.0f, 1.2f);
}

void add_wheels(GltfOut& out, int root, const Car& c, bool racing, bool single_track = false) {
    // The fallback lets 0.15 of the tyre width stand out from the body. For width 1.8 and tyre
    // 0.24 the centre is 0.9 - 0.084 = 0.816, so the outer face is at 0.936, 0.036 beyond the
    // side.
    float tx = c.track > 0 ? c.track : c.width * 0.5f - c.tyre_w * 0.35f;
    struct W {
        const char* racing;
        const char* kit;
        float side;
        bool front;
    };
    // Both spellings of each wheel name are kept side by side, and the racing flag picks one. Left
    // is +x, because the vehicle looks along +z.
    const W wheels[4] = {{"wheelFrontLeft", "wheel-front-left", 1, true},
                         {"wheelFrontRight", "wheel-front-right", -1, true},
                         {"wheelBackLeft", "wheel-back-left", 1, false},
                         {"wheelBackRight", "wheel-back-right", -1, false}};
    for (const W& w : wheels) {
        if (single_track && w.side < 0) continue;
        float r = (!w.front && c.back_wheel_r > 0) ? c.back_wheel_r : c.wheel_r;
        float tw = (!w.front && c.back_tyre_w > 0) ? c.back_tyre_w : c.tyre_w;
        // A wider rear tyre is moved out by half the extra width, so its inner face lines up with
        // the front one. Tractor: 0.68 + (0.5 - 0.3) / 2 = 0.78, and both inner faces lie at 0.53.
        // The shift depends on back_wheel_r being set, not on the tyre width alone.
        float x = single_track ? 0.0f : w.side * (w.front ? tx : (c.back_wheel_r > 0 ? tx + (tw - c.tyre_w) * 0.5f : tx));
        float z = w.front ? c.front_axle : c.back_axle;
        // The node sits at the hub, at a height equal to the radius, so the tyre rests on y = 0.
        // It hangs from the root and not from the body, so a moving body does not drag the wheels
        // along.
        int n = out.node(racing ? w.racing : w.kit, root, {x, r, z});
        MeshBuilder wb(false);
        wb.wheel(r, tw, "carTire", "carRim", 16);
        out.mesh(n, wb);
    }
}

// Adds the paint body, glass, window frame, lamps and bumpers to the builder, using the Car as it
// is at the time of the call. An empty cabin skips the glass and frame. With lamps on, the body
// must have points, since its first one is read for the bumpers.
void body_parts(MeshBuilder& b, const Car& c) {
    b.set_material("paint");
    side_prism(b, c.body, c.width * 0.5f);
    if (!c.cabin.empty()) {
        b.set_material("window");
        side_prism(b, c.cabin, c.width * 0.5f - c.cabin_inset);
        // The frame relies on the point order: rear bottom, front bottom, front top, rear top. A
        // four-point cabin listed in another order would get its pillars in the wrong places;
        // other point counts get plain glass.
        if (c.roof > 0 && c.cabin.size() == 4) {
            // Window frame in paint: roof, pillars front, middle and back.
            float hw = c.width * 0.5f - c.cabin_inset;
            glm::vec2 p0 = c.cabin[0], p1 = c.cabin[1], p2 = c.cabin[2], p3 = c.cabin[3];
            b.set_material("paint");
            // The slab rests on the higher of the two top corners and overhangs the glass by 0.05
            // at each end. A sedan 4.3 long has top corners (0.5, 1.38) and (-0.95, 1.4), so the
            // slab is centred at y = 1.43, z = -0.225 and is 1.55 long.
            b.box({0, std::max(p2.y, p3.y) + c.roof * 0.5f, (p2.x + p3.x) * 0.5f},
                  {2 * hw + 0.04f, c.roof, std::abs(p2.x - p3.x) + 0.1f});
            for (float sx : {-1.0f, 1.0f}) {
                float x = sx * (hw + 0.005f);
                b.tube({x, p1.y, p1.x}, {x, p2.y, p2.x}, 0.045f, 6);
                b.tube({x, p0.y, p0.x}, {x, p3.y, p3.x}, 0.06f, 6);
                // The middle pillar joins the midpoints of the lower and upper edges, so it leans
                // with the cabin.
                glm::vec2 lo = (p0 + p1) * 0.5f, hi = (p2 + p3) * 0.5f;
                b.tube({x, lo.y, lo.x}, {x, hi.y, hi.x}, 0.04f, 6);
            }
        }
    }
    if (c.lamps) {
        // The starting heights 0.6 and 0.7 act as lower limits, while front and back start far out
        // so that the first body point replaces them.
        float front = -1e9f, back = 1e9f, y_front = 0.6f, y_back = 0.7f;
        for (auto q : c.body) {
            front = std::max(front, q.x);
            back = std::min(back, q.x);
        }
        // A second pass is needed because the ends must be known first. It takes the highest point
        // on each end face, with a small tolerance for rounding. The 4.3 sedan gives 0.72 in front
        // and 0.86 behind, so the lamps sit at 0.60 and 0.74. The sports nose of 0.52 is below the
        // limit, so its lamps are placed from 0.6, at 0.48.
        for (auto q : c.body) {
            if (q.x > front - 1e-3f) y_front = std::max(y_front, q.y);
            if (q.x < back + 1e-3f) y_back = std::max(y_back, q.y);
        }
        for (float s : {-1.0f, 1.0f}) {
            b.set_material("lightFront");
            b.box({s * c.width * 0.32f, y_front - 0.12f, front}, {c.width * 0.2f, 0.1f, 0.04f});
            b.set_material("lightBack");
            b.box({s * c.width * 0.34f, y_back - 0.12f, back}, {c.width * 0.18f, 0.09f, 0.04f});
        }
        b.set_material("trim");
        // Bumper height comes from the first body point, so a profile has to begin on the
        // underside. The sedan's 0.28 gives a bumper from 0.28 to 0.44.
        b.box({0, c.body.front().y + 0.08f, front - 0.02f}, {c.width * 0.96f, 0.16f, 0.08f});
        b.box({0, c.body.front().y + 0.08f, back + 0.02f}, {c.width * 0.96f, 0.16f, 0.08f});
    }
}

// Profiles by body style, z from back (-L/2) to front (+L/2).
Car sedan(float L, float W, const std::string& paint) {
    // Lengthwise positions are distances from the two ends, so another L stretches the middle and
    // leaves nose and tail alone. L must stay above 2.85, or the front top corner of the cabin (h
    // - 1.65) passes the rear one (-h + 1.2) and the profile crosses itself.
    Car c;
    c.length = L;
    c.width = W;
    float h = L * 0.5f;
    c.front_axle = h - 0.78f;
    c.back_axle = -h + 0.8f;
    c.body = {{-h, 0.28f}, {h, 0.28f}, {h, 0.72f}, {h - 0.25f, 0.86f}, {h - 1.0f, 0.92f}, {-h + 0.45f, 0.95f}, {-h, 0.86f}};
    // The lower edge lies 0.01 to 0.02 below the body's top line, so no gap shows between glass
    // and paint.
    c.cabin = {{-h + 0.7f, 0.93f}, {h - 1.05f, 0.91f}, {h - 1.65f, 1.38f}, {-h + 1.2f, 1.4f}};
    c.paint = paint;
    return c;
}

Car hatchback(float L, float W, const std::string& paint) {
    // Keeps the size, colour and default wheels from sedan and replaces both profiles and the
    // axles. The cabin now reaches almost to the tail.
    Car c = sedan(L, W, paint);
    float h = L * 0.5f;
    c.body = {{-h, 0.28f}, {h, 0.28f}, {h, 0.7f}, {h - 0.25f, 0.84f}, {h - 0.95f, 0.92f}, {-h, 0.98f}};
    c.cabin = {{-h + 0.04f, 0.96f}, {h - 1.0f, 0.9f}, {h - 1.6f, 1.42f}, {-h + 0.25f, 1.44f}};
    c.front_axle = h - 0.7f;
    c.back_axle = -h + 0.65f;
    return c;
}

Car sports(float L, float W, const std::string& paint) {
    Car c;
    c.length = L;
    c.width = W;
    float h = L * 0.5f;
    c.wheel_r = 0.33f;
    c.tyre_w = 0.28f;
    c.front_axle = h - 0.75f;
    c.back_axle = -h + 0.75f;
    c.body = {{-h, 0.24f}, {h, 0.22f}, {h, 0.52f}, {h - 1.2f, 0.78f}, {-h + 0.2f, 0.84f}, {-h, 0.8f}};
    c.cabin = {{-h + 0.6f, 0.82f}, {h - 1.35f, 0.76f}, {h - 1.95f, 1.17f}, {-h + 1.25f, 1.18f}};
    c.cabin_inset = 0.2f;
    c.paint = paint;
    return c;
}

Car boxy(float L, float W, float H, const std::string& paint, float r) {
    Car c;
    c.length = L;
    c.width = W;
    float h = L * 0.5f;
    c.wheel_r = r;
    c.tyre_w = r * 0.7f;
    c.front_axle = h - r - 0.45f;
    c.back_axle = -h + r + 0.5f;
    c.body = {{-h, r * 0.9f}, {h, r * 0.9f}, {h, H * 0.5f}, {h - 0.5f, H * 0.56f}, {-h, H * 0.58f}};
    c.cabin = {{-h + 0.1f, H * 0.56f}, {h - 0.6f, H * 0.54f}, {h - 1.1f, H}, {-h + 0.2f, H}};
    c.paint = paint;
    return c;
}


// Each branch just fills in the Car and queues extra shapes; the output is first touched after the
// chain. An unknown name therefore returns false with nothing added to out.
bool kit_car(const std::string& name, GltfOut& out) {
    Car c;
    std::vector<std::function<void(MeshBuilder&)>> extras;
    if (name == "sedan") {
        c = sedan(4.3f, 1.8f, "3f7fc0");
    } else if (name == "sedan-sports") {
        c = sedan(4.1f, 1.82f, "c7362f");
        c.wheel_r = 0.34f;
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            b.box({0, 1.0f, -1.95f}, {1.5f, 0.05f, 0.3f});
            for (float s : {-0.6f, 0.6f}) b.box({s, 0.96f, -1.95f}, {0.06f, 0.1f, 0.12f});
        });
    } else if (name == "taxi") {
        c = sedan(4.0f, 1.8f, "f2c230");
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            // The lit box is narrower and lower than the trim box at the same centre but 0.02
            // longer, so it shows 0.01 at front and rear with a trim border around it.
            b.box({0, 1.52f, -0.2f}, {0.6f, 0.16f, 0.3f});
            b.set_material("lightFront");
            b.box({0, 1.52f, -0.2f}, {0.5f, 0.12f, 0.32f});
            b.set_material("trim");
            for (int i = 0; i < 6; ++i) b.box({0.915f, 0.6f, -1.4f + i * 0.5f}, {0.02f, 0.12f, 0.25f});
        });
    } else if (name == "police") {
        c = sedan(4.5f, 1.85f, "f0f2f5");
        c.trim = "1d2a44";
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            b.box({0, 1.48f, -0.3f}, {1.2f, 0.08f, 0.3f});
            b.set_material("lightBack");
            b.box({0.3f, 1.56f, -0.3f}, {0.5f, 0.1f, 0.24f});
            b.set_material("lightBlue");
            b.box({-0.3f, 1.56f, -0.3f}, {0.5f, 0.1f, 0.24f});
            b.set_material("trim");
            // The body side is at 0.925 and the stripe spans 0.92 to 0.94, so it is rooted in the
            // paint and stands clear of it, which avoids two faces in one plane.
            for (float s : {-1.0f, 1.0f}) b.box({s * 0.93f, 0.55f, 0.0f}, {0.02f, 0.3f, 3.2f});
        });
    } else if (name == "hatchback-sports") {
        c = hatchback(3.85f, 1.75f, "2f9e6e");
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            b.box({0, 1.47f, -1.72f}, {1.3f, 0.05f, 0.35f});
        });
    } else if (name == "race") {
        c = sports(3.7f, 1.85f, "e2542a");
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            b.box({0, 1.02f, -1.65f}, {1.7f, 0.06f, 0.32f});
            for (float s : {-0.6f, 0.6f}) b.box({s, 0.9f, -1.65f}, {0.06f, 0.18f, 0.14f});
        });
    } else if (name == "race-future") {
        c = sports(3.8f, 1.75f, "5b3fd1");
        // Half of the length passed to sports above; the two have to change together, because the
        // new profiles and the extras are measured from h.
        float h = 1.9f;
        c.body = {{-h, 0.26f}, {h, 0.18f}, {h, 0.36f}, {-h + 0.3f, 0.84f}, {-h, 0.84f}};
        c.cabin = {{-h + 0.9f, 0.7f}, {h - 1.3f, 0.52f}, {h - 1.9f, 1.02f}, {-h + 1.35f, 1.04f}};
        c.roof = 0.0f;
        // h is captured by value because the lambda runs after this block has ended, when a
        // reference to h would be dangling.
        extras.push_back([h](MeshBuilder& b) {
            b.set_material("glow");
            for (float s : {-1.0f, 1.0f}) b.box({s * 0.88f, 0.4f, 0.0f}, {0.03f, 0.05f, 3.2f});
            b.set_material("trim");
            for (float s : {-0.7f, 0.7f})
                side_prism(b, {{-h, 0.84f}, {-h + 0.5f, 0.84f}, {-h + 0.1f, 1.3f}, {-h, 1.3f}}, 0.03f, s);
            b.box({0, 1.3f, -h + 0.1f}, {1.6f, 0.05f, 0.25f});
        });
    } else if (name == "suv") {
        c = boxy(4.2f, 1.9f, 1.8f, "4e6b3a", 0.42f);
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            for (float s : {-0.7f, 0.7f}) b.box({s, 1.86f, -0.3f}, {0.06f, 0.06f, 2.2f});
            b.tube({0, 1.0f, -2.16f}, {0, 1.0f, -2.3f}, 0.36f, 12);
        });
    } else if (name == "van") {
        c = boxy(4.8f, 1.95f, 2.1f, "d9dde2", 0.36f);
        float h = 2.4f;
        c.body = {{-h, 0.33f}, {h, 0.33f}, {h, 1.0f}, {h - 0.5f, 1.15f}, {h - 1.2f, 2.05f}, {-h, 2.1f}};
        // These four points are a thin slanted windscreen, not a whole cabin. It straddles the
        // sloping front of the body, so the outer part shows as glass.
        c.cabin = {{h - 0.55f, 1.12f}, {h - 0.4f, 1.12f}, {h - 1.0f, 1.9f}, {h - 1.15f, 1.9f}};
        // Has to stay zero: with four cabin points, a positive value would put a roof and pillars
        // around the windscreen.
        c.roof = 0.0f;
        c.cabin_inset = 0.1f;
    } else if (name == "delivery") {
        c = boxy(5.0f, 2.05f, 2.5f, "f0f0ea", 0.38f);
        float h = 2.5f;
        // Cab and cargo box are one outline; the step from 2.0 to 2.6 at h - 1.45 is the front
        // wall of the box.
        c.body = {{-h, 0.35f}, {h, 0.35f}, {h, 1.05f}, {h - 0.45f, 1.2f}, {h - 1.0f, 1.95f}, {h - 1.45f, 2.0f},
                  {h - 1.45f, 2.6f}, {-h, 2.6f}};
        c.cabin = {{h - 0.5f, 1.18f}, {h - 0.4f, 1.18f}, {h - 0.92f, 1.88f}, {h - 1.05f, 1.88f}};
        c.roof = 0.0f;
        c.cabin_inset = 0.1f;
        c.trim = "c8692a";
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            for (float s : {-1.0f, 1.0f}) b.box({s * 1.03f, 1.7f, -0.6f}, {0.02f, 0.5f, 2.6f});
        });
    } else if (name == "truck") {
        c = boxy(5.5f, 2.0f, 1.95f, "8a3b2a", 0.42f);
        float h = 2.75f;
        c.body = {{-h, 0.4f}, {h, 0.4f}, {h, 1.05f}, {h - 0.9f, 1.15f}, {h - 0.95f, 1.0f}, {-h, 1.0f}};
        c.cabin = {{h - 2.7f, 1.1f}, {h - 0.95f, 1.1f}, {h - 1.5f, 1.95f}, {h - 2.7f, 1.95f}};
        extras.push_back([h](MeshBuilder& b) {
            b.set_material("paint");
            // Side walls of the load bed. They rise from the bed at 1.0 to 1.4, their outer faces
            // are flush with the body at 1.0, and they run from the tail to z = -0.15, 0.2 short
            // of the cabin at 0.05.
            for (float s : {-1.0f, 1.0f}) b.box({s * 0.97f, 1.2f, -h + 1.3f}, {0.06f, 0.4f, 2.6f});
            b.box({0, 1.2f, -h + 0.03f}, {2.0f, 0.4f, 0.06f});
        });
    } else if (name == "firetruck") {
        c = boxy(5.8f, 2.3f, 2.8f, "c8231d", 0.5f);
        float h = 2.9f;
        c.front_axle = h - 1.1f;
        c.back_axle = -h + 1.2f;
        c.body = {{-h, 0.45f}, {h, 0.45f}, {h, 1.3f}, {h - 0.3f, 2.7f}, {h - 1.8f, 2.75f}, {h - 1.8f, 2.3f},
                  {-h, 2.3f}};
        c.cabin = {{h - 0.34f, 1.75f}, {h - 0.1f, 1.75f}, {h - 0.28f, 2.55f}, {h - 0.5f, 2.55f}};
        c.cabin_inset = 0.1f;
        c.roof = 0.0f;
        c.trim = "d6d9dc";
        extras.push_back([h](MeshBuilder& b) {
            b.set_material("trim");
            for (float s : {-0.45f, 0.45f}) b.box({s, 2.5f, -0.6f}, {0.08f, 0.1f, 4.4f});
            // Rungs run from z = -2.6 to -2.6 + 11 * 0.37 = 1.47, within the rails, which span
            // -2.8 to 1.6.
            for (int i = 0; i < 12; ++i) b.box({0, 2.5f, -2.6f + i * 0.37f}, {0.9f, 0.05f, 0.05f});
            b.box({0, 1.25f, 0.0f}, {2.32f, 0.15f, 5.0f});
            b.set_material("lightBack");
            b.box({0.4f, 2.8f, h - 1.0f}, {0.35f, 0.12f, 0.2f});
            b.set_material("lightBlue");
            b.box({-0.4f, 2.8f, h - 1.0f}, {0.35f, 0.12f, 0.2f});
        });
    } else if (name == "tractor") {
        c.length = 3.6f;
        c.width = 1.9f;
        c.wheel_r = 0.42f;
        c.tyre_w = 0.3f;
        c.back_wheel_r = 0.78f;
        c.back_tyre_w = 0.5f;
        c.front_axle = 1.25f;
        c.back_axle = -0.85f;
        // Needed because the width ends up as that of the narrow hull, 1.0; derived from it, the
        // front wheels would sit at 0.395, inside the hull.
        c.track = 0.68f;
        c.paint = "3f9a3a";
        c.trim = "f2c230";
        c.lamps = false;
        c.body = {{-1.3f, 0.55f}, {1.8f, 0.55f}, {1.8f, 1.35f}, {-0.3f, 1.4f}, {-0.3f, 1.1f}, {-1.3f, 1.1f}};
        c.width = 1.0f;
        extras.push_back([](MeshBuilder& b) {
            b.set_material("trim");
            // Four posts from the rear deck at 1.1 up to 2.9, where the underside of the roof
            // begins.
            for (float x : {-0.62f, 0.62f})
                for (float z : {-1.25f, -0.3f}) b.box({x, 2.0f, z}, {0.07f, 1.8f, 0.07f});
            b.set_material("paint");
            b.box({0, 2.95f, -0.75f}, {1.5f, 0.1f, 1.3f});
            b.set_material("window");
            b.box({0, 2.2f, -0.3f}, {1.2f, 1.3f, 0.03f});
            b.set_material("trim");
            b.box({0, 1.6f, -1.0f}, {0.5f, 0.5f, 0.4f});
            b.tube({0.3f, 1.4f, 1.3f}, {0.3f, 2.2f, 1.3f}, 0.06f, 8);
            for (float s : {-1.0f, 1.0f}) b.box({s * 0.95f, 1.45f, -0.85f}, {0.55f, 0.06f, 1.7f});
            b.set_material("lightFront");
            for (float s : {-0.3f, 0.3f}) b.box({s, 1.1f, 1.81f}, {0.16f, 0.1f, 0.03f});
        });
    } else {
        return false;
    }
    // The Car is final from here on. The two extra materials are defined before the queued shapes
    // that name them are built.
    materials(out, c);
    define(out, "lightBlue", "2f6dff", 0.3f, 0.0f, 1.5f);
    define(out, "glow", "4fe6ff", 0.3f, 0.0f, 2.0f);
    int root = out.node(name);
    int body = out.node("body", root);
    MeshBuilder b(false);
    body_parts(b, c);
    // The extras go into the same builder as the body, so they end up in one mesh and move with
    // it. Each selects its own material first, since the one left over from the previous shape
    // would otherwise still apply.
    for (auto& e : extras) e(b);
    out.mesh(body, b);
    add_wheels(out, root, c, false);
    return true;
}

// The Car serves the materials and add_wheels here. The body is built by hand without body_parts,
// so the profile and lamp fields have no effect.
bool kart(GltfOut& out) {
    Car c;
    c.length = 2.0f;
    c.width = 1.3f;
    c.wheel_r = 0.2f;
    c.tyre_w = 0.2f;
    c.front_axle = 0.68f;
    c.back_axle = -0.66f;
    c.track = 0.58f;
    c.paint = "f08a24";
    materials(out, c);
    define(out, "skin", "f1c27d", 0.7f);
    define(out, "suit", "2d5bd1", 0.7f);
    define(out, "helmet", "f4f4f4", 0.3f);
    int root = out.node("kart-oodi");
    int body = out.node("body", root);
    MeshBuilder b(false);
    b.set_material("trim");
    b.box({0, 0.14f, 0}, {0.9f, 0.06f, 1.8f});
    // Axle tubes end at the wheel centres: x = 0.58 is track, y = 0.2 the wheel radius, and z the
    // axle positions. The numbers are repeated by hand, so change them together with the fields
    // above.
    b.tube({-0.58f, 0.2f, 0.68f}, {0.58f, 0.2f, 0.68f}, 0.03f, 6);
    b.tube({-0.58f, 0.2f, -0.66f}, {0.58f, 0.2f, -0.66f}, 0.035f, 6);
    b.set_material("paint");
    side_prism(b, {{0.55f, 0.12f}, {1.0f, 0.14f}, {1.0f, 0.3f}, {0.55f, 0.42f}}, 0.38f);
    for (float s : {-1.0f, 1.0f}) b.bevel_box({s * 0.42f, 0.24f, 0.0f}, {0.16f, 0.16f, 0.9f}, 0.04f);
    b.bevel_box({0, 0.3f, -0.95f}, {1.1f, 0.14f, 0.1f}, 0.03f);
    b.set_material("trim");
    b.bevel_box({0, 0.35f, -0.35f}, {0.44f, 0.34f, 0.36f}, 0.05f);
    b.box({0, 0.42f, -0.75f}, {0.36f, 0.3f, 0.3f});
    b.tube({0, 0.3f, 0.3f}, {0, 0.55f, 0.15f}, 0.02f, 6);
    b.tube({-0.14f, 0.56f, 0.15f}, {0.14f, 0.56f, 0.15f}, 0.025f, 6);
    out.mesh(body, b);
    // Driver as its own mesh: the game flattens the front of its helmet.
    int drv = out.node("character", root);
    MeshBuilder d(true);
    d.set_material("suit");
    d.sphere({0, 0.62f, -0.3f}, {0.2f, 0.26f, 0.16f}, 10, 6);
    d.tube({0.16f, 0.7f, -0.25f}, {0.14f, 0.58f, 0.12f}, 0.05f, 6);
    d.tube({-0.16f, 0.7f, -0.25f}, {-0.14f, 0.58f, 0.12f}, 0.05f, 6);
    d.tube({0.1f, 0.35f, -0.2f}, {0.1f, 0.3f, 0.45f}, 0.06f, 6);
    d.tube({-0.1f, 0.35f, -0.2f}, {-0.1f, 0.3f, 0.45f}, 0.06f, 6);
    d.set_material("helmet");
    d.sphere({0, 1.0f, -0.28f}, {0.17f, 0.17f, 0.18f}, 12, 8);
    d.set_material("window");
    // The visor's front face is at z = -0.10, level with the foremost point of the helmet; it
    // stands out at the sides, where the sphere curves away.
    d.box({0, 1.0f, -0.14f}, {0.22f, 0.08f, 0.08f});
    out.mesh(drv, d);
    add_wheels(out, root, c, false);
    return true;
}

bool monstertruck(GltfOut& out) {
    Car c;
    c.length = 4.4f;
    c.width = 2.7f;
    c.wheel_r = 0.82f;
    c.tyre_w = 0.62f;
    c.front_axle = 1.45f;
    c.back_axle = -1.45f;
    // Wheel centres are fixed, whatever the width. With tyres 0.62 wide they span 0.74 to 1.36 on
    // each side, so they stand well outside the body half width of 1.1.
    c.track = 1.05f;
    c.paint = "2c8ad8";
    c.trim = "f2c230";
    // y is the underside of the body; the profile heights are offsets from it, so raising y lifts
    // body and cabin while the wheels stay put.
    float h = 2.1f, y = 1.25f;
    c.body = {{-h, y}, {h, y}, {h, y + 0.55f}, {h - 0.9f, y + 0.68f}, {-h, y + 0.7f}};
    c.cabin = {{-0.9f, y + 0.66f}, {0.9f, y + 0.66f}, {0.35f, y + 1.2f}, {-0.85f, y + 1.2f}};
    c.width = 2.2f;
    c.cabin_inset = 0.15f;
    materials(out, c);
    int root = out.node("monstertruck");
    int body = out.node("body", root);
    MeshBuilder b(false);
    body_parts(b, c);
    b.set_material("trim");
    for (float z : {1.45f, -1.45f}) b.tube({-1.0f, 0.82f, z}, {1.0f, 0.82f, z}, 0.12f, 8);
    for (float x : {-0.6f, 0.6f})
        for (float z : {1.45f, -1.45f}) b.tube({x, 0.82f, z}, {x * 1.2f, y, z * 0.8f}, 0.06f, 6);
    b.box({0, y + 1.32f, -0.2f}, {1.4f, 0.1f, 0.2f});
    out.mesh(body, b);
    c.width = 2.7f;
    add_wheels(out, root, c, false);
    return true;
}

// The Car supplies just the colours; wheel sizes and positions are written out below.
bool motorrad(GltfOut& out) {
    Car c;
    c.paint = "1f2a36";
    c.trim = "c9ced3";
    materials(out, c);
    define(out, "accent", "e94e3c", 0.5f);
    int root = out.node("motorrad");
    int body = out.node("body", root);
    MeshBuilder b(false);
    b.set_material("accent");
    b.sphere({0, 0.95f, 0.25f}, {0.2f, 0.15f, 0.32f}, 10, 6);
    b.set_material("paint");
    side_prism(b, {{-0.85f, 0.82f}, {0.0f, 0.82f}, {0.0f, 0.9f}, {-0.75f, 0.95f}, {-1.05f, 0.98f}}, 0.15f);
    b.bevel_box({0, 0.55f, 0.05f}, {0.3f, 0.35f, 0.55f}, 0.05f);
    b.set_material("trim");
    b.tube({0, 0.4f, -0.1f}, {0, 0.55f, -0.85f}, 0.05f, 6);
    b.tube({0.12f, 0.45f, -0.3f}, {0.14f, 0.55f, -1.05f}, 0.05f, 6);
    b.tube({0, 0.85f, 0.5f}, {0, 0.5f, 0.05f}, 0.05f, 6);
    b.set_material("lightBack");
    b.box({0, 0.95f, -1.08f}, {0.14f, 0.06f, 0.04f});
    out.mesh(body, b);
    // Fork and handlebar turn with the front wheel.
    int fork = out.node("fork", root, {0, 0.0f, 0.0f});
    MeshBuilder f(false);
    f.set_material("trim");
    for (float s : {-0.09f, 0.09f}) f.tube({s, 0.33f, 0.9f}, {s, 1.05f, 0.62f}, 0.028f, 6);
    f.tube({-0.35f, 1.08f, 0.6f}, {0.35f, 1.08f, 0.6f}, 0.022f, 6);
    f.set_material("lightFront");
    f.sphere({0, 1.0f, 0.72f}, {0.1f, 0.1f, 0.05f}, 10, 5);
    f.set_material("accent");
    f.box({0, 0.7f, 0.9f}, {0.16f, 0.04f, 0.35f});
    out.mesh(fork, f);
    for (int i = 0; i < 2; ++i) {
        // Both wheels stand on the centre line but carry the left-hand names of the car kit. The
        // height 0.33 equals the radius, which puts the tyres on the ground.
        int n = out.node(i == 0 ? "wheel-front-left" : "wheel-back-left", root, {0, 0.33f, i == 0 ? 0.9f : -0.85f});
        MeshBuilder wb(false);
        wb.wheel(0.33f, 0.14f, "carTire", "carRim", 16);
        out.mesh(n, wb);
    }
    return true;
}

// Accepts every name and returns true: "raceCarRed" is red, any other name is green, and the name
// becomes that of the root node. Checking the name is up to the caller.
bool formula(const std::string& name, GltfOut& out) {
    Car c;
    c.length = 3.85f;
    c.width = 1.9f;
    c.wheel_r = 0.34f;
    c.tyre_w = 0.34f;
    c.front_axle = 1.3f;
    c.back_axle = -1.25f;
    c.track = 0.78f;
    c.paint = name == "raceCarRed" ? "d8302a" : "2fa653";
    c.trim = "2c323a";
    materials(out, c);
    define(out, "helmet", "f2c230", 0.3f);
    int root = out.node(name);
    int body = out.node("body", root);
    MeshBuilder b(false);
    b.set_material("paint");
    side_prism(b, {{-1.6f, 0.2f}, {1.9f, 0.2f}, {1.9f, 0.3f}, {0.9f, 0.5f}, {0.3f, 0.62f}, {-0.4f, 0.8f}, {-1.2f, 0.7f},
                   {-1.6f, 0.55f}},
               0.32f);
    for (float s : {-1.0f, 1.0f}) b.bevel_box({s * 0.5f, 0.35f, -0.2f}, {0.32f, 0.3f, 1.5f}, 0.06f);
    b.set_material("trim");
    b.box({0, 0.12f, 1.78f}, {1.75f, 0.04f, 0.3f});
    b.box({0, 0.95f, -1.65f}, {1.3f, 0.06f, 0.38f});
    for (float s : {-0.62f, 0.62f}) b.box({s, 0.75f, -1.65f}, {0.04f, 0.45f, 0.45f});
    b.tube({0, 0.55f, -1.4f}, {0, 0.92f, -1.6f}, 0.04f, 6);
    // The axle tubes repeat the axle positions and the wheel radius from above and stop at 0.65,
    // inside the tyres, which span 0.61 to 0.95.
    for (float z : {1.3f, -1.25f}) b.tube({-0.65f, 0.34f, z}, {0.65f, 0.34f, z}, 0.03f, 6);
    b.set_material("window");
    b.box({0, 0.68f, 0.25f}, {0.4f, 0.12f, 0.3f});
    b.set_material("helmet");
    b.sphere({0, 0.78f, -0.15f}, {0.15f, 0.15f, 0.16f}, 12, 8);
    b.set_material("lightBack");
    b.box({0, 0.35f, -1.62f}, {0.16f, 0.08f, 0.04f});
    out.mesh(body, b);
    // The racing flag selects the wheel names without dashes, such as "wheelFrontLeft".
    add_wheels(out, root, c, true);
    return true;
}

}  // namespace

// The racing flag is tested before the name, so even "kart-oodi" goes to formula when it is set.
// The three hand-built vehicles are picked out before kit_car, which does not know them and would
// return false. False can come just from kit_car, for a name it does not know.
bool build_vehicle(const std::string& name, bool racing, GltfOut& out) {
    if (racing) return formula(name, out);
    if (name == "kart-oodi") return kart(out);
    if (name == "monstertruck") return monstertruck(out);
    if (name == "motorrad") return motorrad(out);
    return kit_car(name, out);
}
