/*
 * Assembles an open buggy from boxes, pipes, lofted skins, wheels, lamps and a seated driver, all
 * under one root. The materials are made first and passed to the part helpers, then the body,
 * cage, driver and wheels are added, with the wheel positions taken from the class's axle
 * constants. Repeated shapes such as treads, side numbers and steered fenders reuse the mesh of
 * the first one built. The joining passes at the end rely on the parts being in place by then.
 */
#include "models/fleet_buggy.h"

#include "models/fleet_lamp.h"
#include "models/model_shapes.h"
#include "models/quimo_model.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

using MatPtr = std::shared_ptr<Material>;


// Bundles the root with the shared materials; none of the helpers checks them, so they are set
// before the first call.
struct Parts {
    Node3D* root;
    MatPtr paint, trim, rubber, tube, accent, engine, chrome, enamel;

    void solid(const Vec3& c, const Vec3& size, MatPtr m, double bevel) { VehicleGeometry::solid(root, c, size, m, bevel); }
    void pipe(const Vec3& a, const Vec3& b, double r, MatPtr m) { FleetParts::cylinder(root, a, b, r, m); }

    void nose() {
        static const Vec3 SECTIONS[4] = {{0.67, 0.53, 0.83}, {1.05, 0.49, 0.78}, {1.44, 0.4, 0.7}, {1.55, 0.33, 0.64}};
        std::vector<std::vector<Vec3>> rings;
        for (const Vec3& s : SECTIONS) {
            const double z = s.x, w = s.y, h = s.z;
            // Seven points round the section: a flat underside at 0.84 of the half width, the
            // widest points 0.12 above it, and a top that rises to h + 0.015 in the middle.
            rings.push_back({{w, h - 0.07, z}, {0.84 * w, h - 0.19, z}, {-0.84 * w, h - 0.19, z}, {-w, h - 0.07, z},
                             {-0.72 * w, h - 0.02, z}, {0, h + 0.015, z}, {0.72 * w, h - 0.02, z}});
        }
        model_shapes::skin_mesh(root, rings, paint, true, true);
        solid({0, 0.36, 1.43}, {0.65, 0.065, 0.38}, chrome, 0.028);
        solid({0, 0.55, 1.54}, {0.32, 0.09, 0.035}, trim, 0.015);
        for (int k = 0; k < 4; ++k) solid({0, 0.544 + 0.017 * k, 1.561}, {0.28, 0.006, 0.012}, chrome, 0.002);
        for (double s : {-1.0, 1.0}) {
            pipe({s * 0.46, 0.4, 1.3}, {s * 0.32, 0.44, 1.65}, 0.034, tube);
            FleetParts::ring(root, {s * 0.22, 0.43, 1.66}, {0, 0, 1}, 0.028, 0.044, accent);
        }
        pipe({-0.32, 0.44, 1.65}, {0.32, 0.44, 1.65}, 0.034, tube);
    }

    void cage() {
        const double r = 0.042, top = FleetBuggy::CAGE_TOP;
        for (double s : {-1.0, 1.0}) {
            const Vec3 B(s * 0.48, top, -0.54), F(s * 0.46, top, 0.14);
            pipe({s * 0.56, 0.62, -0.62}, B, r, tube);
            pipe({s * 0.56, 0.7, 0.62}, F, r, tube);
            pipe(B, F, r, tube);
            pipe(B, {s * 0.4, 0.92, -1.3}, 0.85 * r, tube);
            pipe({s * 0.56, 0.86, -0.62}, {s * 0.56, 0.92, 0.62}, 0.85 * r, accent);
            FleetParts::ellipsoid(root, B, Vec3(1.25 * r), tube);
            FleetParts::ellipsoid(root, F, Vec3(1.25 * r), tube);
        }
        pipe({-0.48, top, -0.54}, {0.48, top, -0.54}, r, tube);
        pipe({-0.46, top, 0.14}, {0.46, top, 0.14}, r, tube);
        // The diagonal and the bar below have fixed heights, 1.76 and 1.86, while the rest of the
        // roof frame follows CAGE_TOP, so a change to that constant has to be carried over here by
        // hand.
        pipe({-0.54, 0.7, -0.61}, {0.48, 1.76, -0.55}, 0.8 * r, tube);
        solid({0, 1.86, 0.14}, {1.1, 0.05, 0.08}, tube, 0.015);
    }

    // A is the wheel centre and s its side. The strut runs from H, 0.16 inboard of the wheel, up
    // to M, which is shifted 0.08 towards the middle of the car, so front and rear struts lean
    // towards each other. The thick sleeve covers the strut from 42 % of its length upwards and
    // the spring from 23 % to 94 %.
    void suspension(const Vec3& A, double s) {
        const Vec3 H = A - Vec3(0.16 * s, 0, 0);
        const Vec3 M(0.38 * s, 0.91, A.z - 0.08 * (A.z > 0 ? 1.0 : -1.0));
        pipe(H, M, 0.026, chrome);
        pipe(H + 0.42 * (M - H), M, 0.041, tube);
        FleetBuggy::coil(root, H + 0.23 * (M - H), H + 0.94 * (M - H), accent);
        pipe(H, {0.4 * s, 0.4, A.z - 0.23}, 0.028, tube);
        pipe(H, {0.4 * s, 0.4, A.z + 0.2}, 0.028, tube);
    }
};

}  // namespace

// Two rows of 18 cleats round the x axis, 20 degrees apart. The second row is shifted by half a
// pitch, 10 degrees, and slanted the other way, so the rows interlock like a zigzag. Sizes scale
// with R and W.
Node3D* FleetBuggy::treads(Node3D* pivot, double R, double W, std::shared_ptr<Material> rubber) {
    Node3D* group = pivot->create_child<Node3D>("Stollenprofil");
    for (int j = 0; j < 2; ++j) {
        const double x = (j == 0 ? -0.19 : 0.19) * W, toe = j == 0 ? -0.31 : 0.31;
        for (int k = 0; k < 18; ++k) {
            const double a = TAU * (k + 0.5 * j) / 18.0;
            MeshInstance3D* cleat = VehicleGeometry::solid(group, Vec3(x, R * std::cos(a), R * std::sin(a)),
                                                           Vec3(0.41 * W, 0.071 * R, 0.16 * R), rubber, 0.01);
            // The product applies the slant first, in the cleat's own frame, and the roll by a
            // second, which turns its thickness to point away from the axle. The other order would
            // tip the cleats off the tyre's surface.
            cleat->set_basis(basis_from_axis_angle(Vec3(1, 0, 0), a) * basis_from_axis_angle(Vec3(0, 1, 0), toe));
        }
    }
    VehicleGeometry::merge_solids(group);
    if (Node* merged = group->find_child("BodyAndDetails", false)) merged->set_meta("vehicle_wheel_shader", std::string(FleetParts::WHEEL_SHADER));
    return group;
}

void FleetBuggy::coil(Node3D* parent, const Vec3& p0, const Vec3& p1, std::shared_ptr<Material> material) {
    const Vec3 span = p1 - p0;
    const Vec3 a = glm::normalize(span);
    // A spring along z gives a zero cross product; +X then takes its place. The two end points
    // must differ.
    Vec3 u = glm::cross(a, Vec3(0, 0, 1));
    u = glm::length(u) < 1e-9 ? Vec3(1, 0, 0) : glm::normalize(u);
    const Vec3 v = glm::cross(a, u);
    const double turns = 4.5, coil_r = 0.052, wire = 0.01;
    std::vector<std::vector<Vec3>> rings;
    for (int k = 0; k <= 45; ++k) {
        const double t = k / 45.0, th = TAU * turns * t;
        const Vec3 d = u * std::cos(th) + v * std::sin(th);
        const Vec3 c = p0 + t * span + coil_r * d;
        // Direction of the wire: the advance along the spring plus the motion round it, the exact
        // derivative of the centre line. The offset d is at right angles to it, so d and e span a
        // true cross section and the wire keeps its thickness. 45 steps over 4.5 turns give 10
        // rings a turn.
        const Vec3 T = glm::normalize(span + glm::cross(a, d) * (TAU * turns * coil_r));
        const Vec3 e = glm::cross(d, T);
        std::vector<Vec3> ring;
        for (int i = 0; i < 7; ++i) {
            const double phi = TAU * i / 7.0;
            ring.push_back(c + wire * (d * std::cos(phi) + e * std::sin(phi)));
        }
        rings.push_back(ring);
    }
    model_shapes::skin_mesh(parent, rings, std::move(material), true, true);
}

void FleetBuggy::populate(Node3D* root) {
    if (!root) return;
    root->set_meta("headlight_height", 0.72);
    Parts p;
    p.root = root;
    p.paint = FleetParts::paint("e3a13a", "2a3440", 0, 0.65, 3.6);
    p.trim = FleetParts::trim();
    auto rubber = model_shapes::standard("23262b", 0.97);
    rubber->set_name("carTireTread");
    p.rubber = rubber;
    p.tube = model_shapes::standard("2f3b46", 0.42, 0.55);
    p.accent = model_shapes::standard("e2532d", 0.5);
    p.engine = model_shapes::standard("39434c", 0.55, 0.4);
    p.chrome = model_shapes::standard("b9c4ca", 0.3, 0.8);
    p.enamel = model_shapes::standard("efe4cb", 0.72);

    p.solid({0, 0.4, 0.02}, {1.02, 0.12, 2.55}, p.trim, 0.04);
    p.solid({0, 0.58, 0.08}, {1.16, 0.26, 1.62}, p.paint, 0.09);
    p.nose();
    Node3D* number = nullptr;
    for (double s : {-1.0, 1.0}) {
        p.solid({s * 0.66, 0.56, -0.12}, {0.22, 0.24, 0.95}, p.paint, 0.06);
        p.pipe({s * 0.71, 0.42, 0.52}, {s * 0.77, 0.46, -0.64}, 0.032, p.tube);
        p.solid({s * 0.772, 0.59, 0.08}, {0.022, 0.14, 0.24}, p.enamel, 0.009);
        // The second number is a copy of the first, so both show one mesh and draw together.
        if (!number) {
            number = FleetParts::sign_text(root, "27", {s * 0.785, 0.61, 0.08}, 0.105, s * PI / 2, Color::html("293541"));
        } else {
            // The copy is owned here until it is handed to the root; the raw pointer is used to
            // place it before that. The yaw of plus or minus 90 degrees turns each number
            // outwards.
            std::unique_ptr<Node> copy = number->duplicate();
            auto* other = cast<Node3D>(copy.get());
            other->set_position({s * 0.785, 0.61, 0.08});
            other->set_rotation(Vec3(0.0, s * PI / 2, 0.0));
            root->add_child(std::move(copy));
        }
        for (int k = 0; k < 3; ++k)
            VehicleGeometry::solid(root, {s * 0.765, 0.6, -0.2 - 0.12 * k}, {0.035, 0.088, 0.065}, p.trim, 0.012)
                ->set_rotation(Vec3(-0.36, 0, 0));
    }
    p.solid({0, 0.74, -0.98}, {0.78, 0.44, 0.66}, p.engine, 0.07);
    for (double x : {-0.2, 0.0, 0.2}) p.solid({x, 0.99, -0.98}, {0.1, 0.06, 0.52}, p.chrome, 0.02);
    for (double x : {-0.22, 0.22}) {
        p.pipe({x, 1.0, -0.8}, {x, 1.12, -0.8}, 0.055, p.chrome);
        for (int k = 0; k < 4; ++k) p.solid({x, 0.76 + 0.053 * k, -1.26}, {0.28, 0.023, 0.17}, p.chrome, 0.009);
    }
    for (double x : {-0.28, 0.28}) {
        p.pipe({x, 0.72, -1.25}, {x, 0.92, -1.52}, 0.055, p.tube);
        FleetParts::ring(root, {x, 0.925, -1.525}, glm::normalize(Vec3(0, 0.8, -1)), 0.035, 0.06, p.chrome);
    }
    p.pipe({-0.42, 0.62, -1.38}, {0.42, 0.62, -1.38}, 0.04, p.tube);

    Node3D* spare = FleetParts::wheel(root, {0, 1.3, -1.36}, "wheel-spare", 0.34, 0.22, Color::html("e3a13a"), 1);
    spare->set_basis(basis_from_axis_angle(Vec3(0, 1, 0), PI / 2) * basis_from_axis_angle(Vec3(1, 0, 0), PI / 2 - 0.35));
    // Every tread is the first one's mesh, stretched to its wheel, so all five draw together.
    std::shared_ptr<Mesh> tread_mesh;
    Vec2 tread_size;
    // Builds a full tread for the wheel, then swaps its mesh for the first one's and stretches it,
    // x by the width ratio and y and z by the radius ratio. The spare is first, with radius 0.34
    // and width 0.22, so a wheel of radius 0.51 would be scaled by 0.51 / 0.34 = 1.5. The spare's
    // call must stay ahead of the others for these numbers to hold.
    auto tread = [&](Node3D* pivot, double R, double W) {
        auto* merged = cast<MeshInstance3D>(treads(pivot, R, W, p.rubber)->find_child("BodyAndDetails", false));
        if (!merged) return;
        if (!tread_mesh) {
            tread_mesh = merged->get_mesh();
            tread_size = Vec2(W, R);
            return;
        }
        merged->set_mesh(tread_mesh);
        merged->set_scale(Vec3(W / tread_size.x, R / tread_size.y, R / tread_size.y));
    };
    tread(spare, 0.34, 0.22);
    for (double s : {-1.0, 1.0}) p.pipe({s * 0.36, 1.11, -1.13}, {s * 0.4, 0.77, -1.54}, 0.036, p.tube);

    p.cage();

    p.solid({0, 0.8, 0.68}, {0.8, 0.12, 0.18}, p.trim, 0.03);
    // The steering wheel is placed relative to the seat, as the driver is, so the two stay
    // together when the seat moves; the foot of the column stays put.
    const Vec3 W = seat() + Vec3(0, 0.64, 0.46);
    p.pipe({0, 0.8, 0.7}, W, 0.022, p.trim);
    FleetParts::ring(root, W, glm::normalize(Vec3(0, 0.4, -1)), 0.105, 0.125, p.trim);
    p.solid({0, 0.62, -0.3}, {0.5, 0.1, 0.46}, p.trim, 0.04);
    p.solid({0, 0.95, -0.52}, {0.5, 0.62, 0.1}, p.trim, 0.05);

    for (double s : {-1.0, 1.0}) {
        FleetLamp::build(root, {s * 0.285, 0.68, 1.52}, {0.19, 0.14}, 0.075);
        FleetLamp::build(root, {s * 0.3, 0.82, -1.315}, {0.14, 0.1}, 0.05, true);
    }
    for (double x : {-0.42, -0.14, 0.14, 0.42}) FleetLamp::build(root, {x, CAGE_TOP + 0.1, 0.12}, {0.18, 0.18}, 0.1, false, true);

    std::unique_ptr<Node3D> driver = QuimoModel::build();
    driver->set_position(seat());
    root->add_child(std::move(driver));

    // The left and right tyres of an axle wear one tread mesh.
    const Color rim = Color::html("ccd3d6");
    // The steered fenders are symmetric about their wheel: the right one shows the left one's mesh.
    MeshInstance3D* steered_fender = nullptr;
    for (double s : {-1.0, 1.0}) {
        // The track constants are distances from the centre line to one wheel, so the wheels stand
        // twice that far apart. Using the radius as the height puts the bottom of the tyres at y =
        // 0.
        const Vec3 Af(FRONT_TRACK * s, FRONT_RADIUS, FRONT_AXLE), Ar(REAR_TRACK * s, REAR_RADIUS, REAR_AXLE);
        const char* side = s > 0 ? "left" : "right";
        Node3D* front = FleetParts::wheel(root, Af, std::string("wheel-front-") + side, FRONT_RADIUS, FRONT_WIDTH, rim, 4);
        front->set_meta("wheel_radius", FRONT_RADIUS);
        tread(front, FRONT_RADIUS, FRONT_WIDTH);
        // The front fender gets its own node at the wheel centre and is built round that node's
        // origin, so turning the node swings it about the wheel. The rear fender does not steer
        // and is built at its place on the root.
        Node3D* fender = root->create_child<Node3D>("VordererKotfluegel");
        fender->set_position(Af);
        fender->set_meta("vehicle_steer_fender", true);
        MeshInstance3D* steered = FleetParts::cycle_fender(fender, s, Vec3(0.0), FRONT_RADIUS + 0.014, FRONT_WIDTH, p.paint,
                                                           Vec2(40, 142), true);
        // Side -1 comes first, so that fender's mesh is kept and the +1 side takes it over.
        if (!steered_fender)
            steered_fender = steered;
        else if (steered)
            steered->set_mesh(steered_fender->get_mesh());
        Node3D* back = FleetParts::wheel(root, Ar, std::string("wheel-back-") + side, REAR_RADIUS, REAR_WIDTH, rim, 4);
        back->set_meta("wheel_radius", REAR_RADIUS);
        tread(back, REAR_RADIUS, REAR_WIDTH);
        FleetParts::cycle_fender(root, s, Ar, REAR_RADIUS + 0.014, REAR_WIDTH, p.paint, Vec2(39, 149), true);
        p.suspension(Af, s);
        p.suspension(Ar, s);
    }
    // These passes come after the last part, because a solid, wheel or lamp added later would be
    // left out of the sharing and cost a draw of its own.
    VehicleGeometry::merge_solids(root);
    // The fixed fenders share one material: one mesh.
    VehicleGeometry::merge_solids(root->get_node_or_null("Fenders"));
    FleetParts::share_wheel_sizes(root);
    FleetLamp::join_glow(root);
}
