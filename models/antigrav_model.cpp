/*
 * Builds a hover craft's geometry under one root node and animates it frame by frame. Sparse
 * stations are resampled into cross sections and lofted, and the light lines read the same
 * samples, so they follow the surface. Parts that react to the throttle get metadata tags while
 * they are built. On entering the tree the root walks its children and collects the tagged parts
 * into lists, and the per-frame step writes the eased thrust into them. The craft therefore has to
 * be populated before it enters the tree.
 */
#include "models/antigrav_model.h"

#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>
#include <functional>

namespace {

using MatPtr = std::shared_ptr<Material>;

double sgn(double v) { return v > 0.0 ? 1.0 : v < 0.0 ? -1.0 : 0.0; }

std::shared_ptr<StandardMaterial> energy(const char* hex, double strength) {
    auto m = VehicleGeometry::material(Color::html(hex), 0.28);
    m->emission_enabled = true;
    m->emission = Color::html(hex);
    m->emission_energy = strength;
    return m;
}

// Holds the root and the shared materials of one build. The root has no default and the hull,
// silver, trim, magenta and cyan materials start null, so they are filled in before a part method
// is called. The glow meshes and materials are made by the first part that needs them.
struct Builder {
    Node3D* root;
    MatPtr hull, silver, trim, magenta, cyan, glass;
    std::vector<Vec4> body;
    // What both engines and all four fields share, so that the renderer draws them together.
    std::shared_ptr<Mesh> core_mesh, glow_ring_mesh, field_quad;
    MatPtr core_glow, ring_glow, field;

    void shell(const std::vector<Vec4>& stations, double x, MatPtr m, double exponent) {
        std::vector<std::vector<Vec3>> rings;
        for (const Vec4& s : AntigravSculpted::_samples(stations, 7)) rings.push_back(AntigravSculpted::_section(s, x, 24, exponent));
        FleetParts::loft(root, rings, m, true);
    }

    // An open eight-sided tube along a polyline; each segment has its own cross frame.
    void tube(const std::vector<Vec3>& points, double radius, MatPtr m) {
        SurfaceBuilder sb;
        sb.begin();
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const Vec3 d = glm::normalize(points[i + 1] - points[i]);
            Vec3 u = glm::cross(d, Vec3(0, 1, 0));
            // A vertical segment is parallel to the up vector, so its cross product vanishes; +X
            // then serves as the first cross axis and nothing of zero length is normalised.
            u = glm::length(u) < 1e-6 ? Vec3(1, 0, 0) : glm::normalize(u);
            const Vec3 v = glm::cross(d, u);
            auto P = [&](const Vec3& c, int k) {
                const double a = 2.0 * PI * k / 8.0;
                return c + (u * std::cos(a) + v * std::sin(a)) * radius;
            };
            for (int k = 0; k < 8; ++k)
                VehicleGeometry::face(sb, P(points[i], k), P(points[i], k + 1), P(points[i + 1], k + 1), P(points[i + 1], k));
        }
        sb.index();
        sb.generate_normals();
        VehicleGeometry::mesh_instance(root, sb.commit(), m, "InsetLightOrSeam");
    }

    // Revolves a profile of (z, radius) pairs about an axis parallel to z. The order of the pairs
    // sets which way the wall faces: the silver shell runs backwards from -1.47 to -2.16, while
    // the dark lining runs forwards from -2.165 to -2.055 and narrows from 0.228 to 0.145.
    void nozzle(Node* parent, double x, double y, const std::vector<Vec2>& profile, MatPtr m) {
        std::vector<std::vector<Vec3>> rings;
        for (const Vec2& p : profile) {
            std::vector<Vec3> ring;
            // 33 points for 32 steps: the last repeats the first angle, so the ring brings its own
            // closing point, unlike the 24-point sections, which stop one step short.
            for (int i = 0; i <= 32; ++i) {
                const double a = 2.0 * PI * i / 32.0;
                ring.emplace_back(x - std::sin(a) * p.y, y + std::cos(a) * p.y, p.x);
            }
            rings.push_back(ring);
        }
        FleetParts::loft(parent, rings, m, false);
    }

    void pod(double x, double z) {
        shell({{z - 0.67, 0.09, 0.42, 0.53}, {z - 0.49, 0.27, 0.32, 0.62}, {z - 0.12, 0.31, 0.3, 0.68},
               {z + 0.27, 0.285, 0.33, 0.65}, {z + 0.53, 0.2, 0.4, 0.57}, {z + 0.65, 0.055, 0.46, 0.51}},
              x, hull, 0.7);
        shell({{z - 0.44, 0.06, 0.61, 0.635}, {z - 0.24, 0.2, 0.64, 0.695}, {z + 0.08, 0.205, 0.64, 0.69},
               {z + 0.34, 0.12, 0.585, 0.625}, {z + 0.43, 0.025, 0.56, 0.58}},
              x, silver, 0.82);
        // The first shell's stations again, at the same 7 steps, so the light lines lie on that
        // shell. A change to one list has to be made in the other.
        const auto samples = AntigravSculpted::_samples(
            {{z - 0.67, 0.09, 0.42, 0.53}, {z - 0.49, 0.27, 0.32, 0.62}, {z - 0.12, 0.31, 0.3, 0.68},
             {z + 0.27, 0.285, 0.33, 0.65}, {z + 0.53, 0.2, 0.4, 0.57}, {z + 0.65, 0.055, 0.46, 0.51}},
            7);
        for (double f : {-1.0, 1.0}) {
            std::vector<Vec3> line;
            for (int i = 0; i < 28; ++i) {
                const double pz = z - 0.54 + 1.08 * i / 27.0;
                const Vec4 st = AntigravSculpted::_at(samples, pz);
                // At mid height the section has its full half width, so the point sits 0.01
                // outside the widest part. At z - 0.49 that is 0.28 from the pod's middle, at
                // height (0.32 + 0.62) / 2 = 0.47.
                line.emplace_back(x + f * (st.y + 0.01), (st.z + st.w) * 0.5, pz);
            }
            tube(line, 0.017, cyan);
            VehicleGeometry::solid(root, Vec3(x + f * 0.12, 0.638, z + 0.18), Vec3(0.026, 0.025, 0.1), trim, 0.0);
        }
        VehicleGeometry::solid(root, Vec3(x, 0.48, z + 0.64), Vec3(0.13, 0.065, 0.025), trim, 0.0);
        FleetParts::ellipsoid(root, Vec3(x, 0.3, z - 0.01), Vec3(0.2, 0.026, 0.37), cyan, "AntigravEmitter");
    }

    void force_field(const Vec3& at) {
        if (!field) {
            field = ShaderMaterial::create("materials/antigrav_field");
            field_quad = std::make_shared<QuadMesh>(Vec2(0.81, 1.22));
        }
        auto* q = VehicleGeometry::mesh_instance(root, field_quad, field,
                                                 "AntigravField_" + std::to_string(root->get_child_count()));
        q->set_position(at);
        q->set_rotation(Vec3(-PI / 2, 0, 0));
        q->set_cast_shadow(false);
    }

    // Adds a hidden jet node with a plume mesh that starts at its origin and reaches one unit
    // towards -z, so the node's z scale is the plume's length. The tag on the node gets it shown
    // and scaled; the tag on the mesh gets it the thrust shader value.
    void plume(Node3D* engine, const Vec3& at) {
        Node3D* node = engine->create_child<Node3D>("ThrustJet");
        node->set_position(at);
        node->set_visible(false);
        node->set_meta("antigrav_jet", true);
        node->set_meta("exclude_vehicle_bounds", true);
        static const Vec2 PROFILE[4] = {{0, 0.13}, {0.13, 0.11}, {0.46, 0.065}, {1.0, 0.001}};
        SurfaceBuilder sb;
        sb.begin();
        auto P = [&](int i, int k) {
            const double a = 2.0 * PI * k / 24.0;
            return Vec3(std::cos(a) * PROFILE[i].y, std::sin(a) * PROFILE[i].y, -PROFILE[i].x);
        };
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 24; ++k) VehicleGeometry::face(sb, P(i, k), P(i + 1, k), P(i + 1, k + 1), P(i, k + 1));
        sb.index();
        sb.generate_normals();
        auto* mesh = VehicleGeometry::mesh_instance(node, sb.commit(), ShaderMaterial::create("materials/antigrav_jet"), "ThrustPlume");
        mesh->set_meta("antigrav_engine_glow", true);
        mesh->set_cast_shadow(false);
    }

    // +X is the left side, so the sign of x picks the name. Fixed metal goes straight onto the
    // root; the core, glow ring, plume and light, which the throttle drives, hang under the
    // engine's own node.
    void engine(double x) {
        const double y = 0.74;
        Node3D* moving = root->create_child<Node3D>(x > 0 ? "AntigravEngineLeft" : "AntigravEngineRight");
        nozzle(root, x, y, {{-1.47, 0.2}, {-1.67, 0.27}, {-1.98, 0.285}, {-2.12, 0.27}, {-2.16, 0.245}}, silver);
        nozzle(root, x, y, {{-2.165, 0.228}, {-2.12, 0.215}, {-2.055, 0.145}}, trim);
        FleetParts::ring(root, Vec3(x, y, -2.12), Vec3(0, 0, 1), 0.245, 0.269, hull);
        for (int i = 0; i < 16; ++i) {
            const double a = 2.0 * PI * i / 16.0;
            VehicleGeometry::bar(root, Vec3(x + 0.18 * std::sin(a), y + 0.18 * std::cos(a), -2.04),
                                 Vec3(x + 0.222 * std::sin(a + 0.1), y + 0.222 * std::cos(a + 0.1), -2.145), 0.013, silver);
        }
        auto glow = [](const char* tint) {
            auto m = ShaderMaterial::create("materials/antigrav_engine");
            m->set_shader_parameter("glow_tint", Color::html(tint));
            return m;
        };
        if (!core_glow) {
            core_glow = glow("91f3ff");
            ring_glow = glow("23d4ef");
        }
        MeshInstance3D* core = FleetParts::cylinder(moving, Vec3(x, y, -2.05), Vec3(x, y, -2.075), 0.143, core_glow);
        MeshInstance3D* ring = FleetParts::ring(moving, Vec3(x, y, -2.17), Vec3(0, 0, 1), 0.214, 0.235, ring_glow);
        // The shapes sit at the origin of their nodes: the second engine shows the first one's.
        if (core_mesh) {
            core->set_mesh(core_mesh);
            ring->set_mesh(glow_ring_mesh);
        } else {
            core_mesh = core->get_mesh();
            glow_ring_mesh = ring->get_mesh();
        }
        for (MeshInstance3D* m : {core, ring}) m->set_meta("antigrav_engine_glow", true);
        plume(moving, Vec3(x, y, -2.175));
        auto* light = moving->create_child<OmniLight3D>("ThrustLight");
        light->set_position(Vec3(x, y, -2.24));
        light->light_color = Color::html("40cdeb");
        light->omni_range = 1.5;
        light->light_energy = 0.0;
        light->shadow_enabled = false;
        light->set_meta("antigrav_engine_light", true);
    }

    void fin(double side) {
        const std::vector<Vec3> outline = {{side * 0.55, 0.89, -1.75}, {side * 0.78, 1.43, -1.85},
                                           {side * 0.85, 1.39, -1.63}, {side * 0.64, 0.91, -0.82}};
        for (double f : {1.0, -1.0}) {
            std::vector<Vec3> face;
            for (const Vec3& p : outline) face.push_back(p + Vec3(f * side * 0.024, 0, 0));
            VehicleGeometry::polygon(root, face, hull, Vec3(f * side, 0, 0));
        }
        for (size_t i = 0; i < outline.size(); ++i) {
            const Vec3 out(side * 0.024, 0, 0);
            VehicleGeometry::bar(root, outline[i] + out, outline[(i + 1) % outline.size()] + out, 0.018, hull);
        }
        tube({outline[1] + Vec3(0, 0.01, 0), outline[2] + Vec3(0, 0.01, 0)}, 0.022, magenta);
    }
};

}  // namespace

AntigravMotion::AntigravMotion(std::string name) : Node3D(std::move(name)) { set_process(true); }

// The new node starts with default motion state and empty part lists. They fill when the copy
// enters the tree, from its own children, so it never drives the parts of the craft it was copied
// from.
std::unique_ptr<Node> AntigravMotion::_copy_self() const {
    auto c = std::make_unique<AntigravMotion>(get_name());
    Node3D::_copy_into(*c);
    return c;
}

void AntigravMotion::set_throttle(double value) { target_thrust = std::clamp(value, 0.0, 1.0); }

// Clears the lists first, so that entering the tree again does not list a part twice. The pointers
// are borrowed from the child nodes: a listed part must not be freed while the craft keeps
// running, and one added later is not driven until the next entry.
void AntigravMotion::_enter_tree() {
    engine_meshes.clear();
    jets.clear();
    engine_lights.clear();
    std::function<void(Node*)> walk = [&](Node* n) {
        for (Node* c : n->get_children()) {
            if (auto* m = dynamic_cast<MeshInstance3D*>(c); m && m->get_meta("antigrav_engine_glow").as_bool(false))
                engine_meshes.push_back(m);
            if (auto* j = dynamic_cast<Node3D*>(c); j && j->get_meta("antigrav_jet").as_bool(false)) jets.push_back(j);
            if (auto* l = dynamic_cast<OmniLight3D*>(c); l && l->get_meta("antigrav_engine_light").as_bool(false))
                engine_lights.push_back(l);
            walk(c);
        }
    };
    walk(this);
}

// Overwrites y, pitch and roll each frame but keeps x, z and yaw, so a caller can move or turn
// this node, while a height offset belongs on a parent.
void AntigravMotion::_process(double delta) {
    elapsed += delta;
    const double height = 0.035 * std::sin(2.0 * elapsed) + 0.008 * std::sin(3.7 * elapsed);
    Vec3 p = get_position();
    p.y = height;
    set_position(p);
    set_rotation(Vec3(0.005 * std::sin(1.4 * elapsed), get_rotation().y, 0.008 * std::sin(1.1 * elapsed)));
    // Thrust moves by at most 5 per second, so idle to full takes 0.2 s: at a delta of 1/60 s the
    // step is 0.083 and the ramp lasts 12 frames. A gap smaller than the step is taken whole, so
    // there is no overshoot.
    const double step = 5.0 * delta;
    thrust += std::clamp(target_thrust - thrust, -step, step);
    for (MeshInstance3D* m : engine_meshes) m->set_instance_shader_parameter("thrust", ShaderParam(thrust));
    const double girth = 0.75 + 0.25 * thrust;
    for (Node3D* j : jets) {
        j->set_visible(thrust > 0.015);
        j->set_scale(Vec3(girth, girth, 0.15 + 0.7 * thrust));
    }
    for (OmniLight3D* l : engine_lights) l->light_energy = 0.8 * thrust;
}

std::unique_ptr<Node3D> AntigravModel::make_root(const std::string& name) { return std::make_unique<AntigravMotion>(name); }

// Catmull-Rom curve through the stations, applied to z, width and both heights together. Ten hull
// stations at 7 steps give 9 * 7 + 1 = 64 samples. The end stations stand in for their missing
// neighbours, and between stations the curve can swing past their values.
std::vector<Vec4> AntigravSculpted::_samples(const std::vector<Vec4>& st, int steps) {
    std::vector<Vec4> out;
    const int n = int(st.size());
    if (n == 0) return out;
    for (int k = 0; k + 1 < n; ++k) {
        const Vec4 a = st[std::max(k - 1, 0)], b = st[k], c = st[k + 1], d = st[std::min(k + 2, n - 1)];
        for (int i = 0; i < steps; ++i) {
            const double t = double(i) / steps, t2 = t * t, t3 = t2 * t;
            out.push_back(0.5 * (2.0 * b + (c - a) * t + (2.0 * a - 5.0 * b + 4.0 * c - d) * t2 + (-a + 3.0 * b - 3.0 * c + d) * t3));
        }
    }
    out.push_back(st.back());
    return out;
}

// Linear lookup by z, which is the x component; the samples must be in rising z. Beyond either end
// the end sample is returned, and an empty list gives zeros.
Vec4 AntigravSculpted::_at(const std::vector<Vec4>& s, double z) {
    if (s.empty()) return Vec4(0.0);
    if (z <= s.front().x) return s.front();
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (z <= s[i + 1].x) {
            const double span = s[i + 1].x - s[i].x;
            const double t = span > 1e-9 ? (z - s[i].x) / span : 0.0;
            return s[i] + (s[i + 1] - s[i]) * t;
        }
    }
    return s.back();
}

// Superellipse outline that starts at the bottom and goes round by way of the -x side. Exponent 1
// is an ellipse and smaller values push the corners out: at 45 degrees, 0.7 reaches 0.78 of the
// half width where an ellipse reaches 0.71. The width has a floor of 0.003, so a ring never
// collapses or turns inside out.
std::vector<Vec3> AntigravSculpted::_section(const Vec4& st, double x, int count, double exponent) {
    std::vector<Vec3> ring;
    const double w = std::max(st.y, 0.003), mid = (st.z + st.w) * 0.5, half = (st.w - st.z) * 0.5;
    for (int i = 0; i < count; ++i) {
        const double a = (-90.0 + 360.0 * i / count) * PI / 180.0;
        const double c = std::cos(a), s = std::sin(a);
        ring.emplace_back(x - w * sgn(c) * std::pow(std::abs(c), exponent), mid + half * sgn(s) * std::pow(std::abs(s), exponent), st.x);
    }
    return ring;
}

// Order matters here: materials come first because the parts take the pointers, then the hull,
// whose samples the flank lights need, and the joining passes last, once the solids and lamps
// exist.
void AntigravSculpted::populate(Node3D* root) {
    if (!root) return;
    root->set_meta("antigrav", true);
    root->set_meta("headlight_height", 0.57);
    Builder b;
    b.root = root;
    auto hull = ShaderMaterial::create("materials/antigrav_hull");
    hull->set_name("FleetPaint");
    b.hull = hull;
    auto silver = VehicleGeometry::material(Color::html("b8c8db"), 0.31);
    silver->metallic = 0.35;
    b.silver = silver;
    b.trim = FleetParts::trim();
    b.magenta = energy("ed4daf", 0.55);
    b.cyan = energy("2bd4ef", 1.15);
    auto glass = ShaderMaterial::create("materials/antigrav_canopy");
    glass->set_name("FleetGlass");
    b.glass = glass;

    const std::vector<Vec4> HULL = {{-2.0, 0.53, 0.5, 0.86},   {-1.76, 0.72, 0.42, 0.99}, {-1.1, 0.77, 0.4, 1.045},
                                    {-0.42, 0.72, 0.41, 1.025}, {0.2, 0.66, 0.43, 0.96},   {0.78, 0.62, 0.45, 0.86},
                                    {1.3, 0.52, 0.47, 0.73},    {1.72, 0.34, 0.49, 0.61},  {2.02, 0.14, 0.51, 0.55},
                                    {2.1, 0.018, 0.52, 0.54}};
    b.shell(HULL, 0.0, b.hull, 0.82);
    b.body = _samples(HULL, 7);

    const auto canopy = _samples({{-1.43, 0.025, 1.015, 1.04}, {-1.25, 0.3, 1.01, 1.18}, {-0.94, 0.47, 1.005, 1.39},
                                  {-0.53, 0.48, 0.99, 1.45}, {-0.1, 0.42, 0.96, 1.37}, {0.29, 0.28, 0.91, 1.15},
                                  {0.64, 0.025, 0.855, 0.89}},
                                 9);
    std::vector<std::vector<Vec3>> inner, outer, collar;
    // A canopy sample gives three rings: a painted inner skin, a glass skin 0.009 wider and 0.012
    // higher so that the two surfaces do not coincide, and a closed collar from 0.17 below the
    // sill to 0.005 above it.
    for (const Vec4& s : canopy) {
        std::vector<Vec3> a, o;
        for (int i = 0; i <= 24; ++i) {
            const double ang = (-90.0 + 7.5 * i) * PI / 180.0;
            const double w = std::max(s.y, 0.005);
            a.emplace_back(w * std::sin(ang), s.z + (s.w - s.z) * std::cos(ang), s.x);
            o.emplace_back((w + 0.009) * std::sin(ang), s.z + (s.w - s.z + 0.012) * std::cos(ang) + 0.0, s.x);
        }
        inner.push_back(a);
        outer.push_back(o);
        collar.push_back(_section(Vec4(s.x, s.y + 0.025, s.z - 0.17, s.z + 0.005), 0.0, 24, 0.82));
    }
    FleetParts::loft(root, inner, b.hull, false);
    FleetParts::loft(root, outer, b.glass, false);
    FleetParts::loft(root, collar, b.hull, true);

    for (double side : {-1.0, 1.0}) {
        auto rim = VehicleGeometry::material(Color::html("31486c"), 0.35);
        std::vector<Vec3> rim_line;
        for (const Vec4& s : canopy) rim_line.emplace_back(side * (s.y + 0.012), s.z + 0.012, s.x);
        b.tube(rim_line, 0.01, rim);

        // Runs a light line along the hull at a fixed angle round its section, 0 being the side
        // and pi/2 the top. The 0.82 has to match the exponent of the hull shell, or the line
        // leaves the surface. The angle must stay between 0 and pi/2, since a negative base has no
        // real result for this power. At 0.57 the line lies at 87 % of the half width and 60 % of
        // the half height above the middle.
        auto flank = [&](double from, double to, double angle, double radius, MatPtr m) {
            std::vector<Vec3> line;
            for (int i = 0; i < 38; ++i) {
                const double z = from + (to - from) * i / 37.0;
                const Vec4 st = _at(b.body, z);
                const double mid = (st.z + st.w) * 0.5, half = (st.w - st.z) * 0.5;
                line.emplace_back(side * (st.y * std::pow(std::cos(angle), 0.82) + 0.014),
                                  mid + half * std::pow(std::sin(angle), 0.82) + 0.004, z);
            }
            b.tube(line, radius, m);
        };
        flank(-1.68, 1.19, 0.08, 0.012, b.cyan);
        flank(-1.57, -0.35, 0.57, 0.016, b.magenta);

        for (double z : {1.03, -1.25}) {
            VehicleGeometry::bar(root, Vec3(side * 0.47, 0.57, z - 0.06), Vec3(side * 1.02, 0.52, z), 0.115, b.silver);
            VehicleGeometry::bar(root, Vec3(side * 0.51, 0.61, z - 0.17), Vec3(side * 1.02, 0.56, z - 0.1), 0.055, b.hull);
            VehicleGeometry::bar(root, Vec3(side * 0.58, 0.62, z - 0.05), Vec3(side * 0.88, 0.58, z - 0.02), 0.018, b.trim);
            b.pod(side * 1.1, z);
            b.force_field(Vec3(side * 1.1, 0.22, z));
        }
        if (MeshInstance3D* lamp = FleetParts::lamp(root, Vec3(side * 1.1, 0.57, 1.6), Vec2(0.16, 0.04)))
            lamp->set_rotation(Vec3(-0.45, 0, 0));
        FleetParts::lamp(root, Vec3(side * 1.1, 0.49, -1.9), Vec2(0.17, 0.045), true);
        // The loop begins with side -1, so the right engine makes the shared glow meshes and the
        // left one borrows them.
        b.engine(side * 0.43);
        b.fin(side);
        for (int i = 0; i < 5; ++i) {
            const double z = -1.38 + 0.075 * i;
            VehicleGeometry::bar(root, Vec3(side * 0.54, 1.005, z), Vec3(side * 0.69, 0.94, z + 0.025), 0.018, b.trim);
        }
    }
    VehicleGeometry::solid(root, Vec3(0, 0.43, -0.15), Vec3(0.39, 0.07, 2.54), b.trim, 0.03);
    VehicleGeometry::merge_solids(root);
    FleetParts::join_lamps(root);
}
