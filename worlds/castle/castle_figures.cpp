/*
 * Shapes costumed figures from code alone. Meshes turns a few centre points with elliptical radii
 * into smooth tubes: sweep interpolates them, rings lays cross-sections along the path and tube
 * lofts those. Figures::build looks up the traits of a look, then gathers legs, clothes and neck
 * in a body node and face and hair in a separate head node, merging each once it is complete.
 * Local y is up, z is forward and the soles are near y = 0. Arms are left to the caller, as in
 * Courier::_arm.
 */
#include "worlds/castle/castle_figures.h"

#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

using Mat = std::shared_ptr<StandardMaterial>;

// Uniform Catmull-Rom: the curve passes p1 at t = 0 and p2 at t = 1, while p0 and p3 only shape
// the slopes. It can overshoot: the values 0, 1, 1, 0 give 1.125 at t = 0.5.
double catmull(double p0, double p1, double p2, double p3, double t) {
    const double t2 = t * t, t3 = t2 * t;
    return 0.5 * (2.0 * p1 + (p2 - p0) * t + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * t2 +
                  (3.0 * p1 - p0 - 3.0 * p2 + p3) * t3);
}

Vec3 catmull(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, double t) {
    return Vec3(catmull(a.x, b.x, c.x, d.x, t), catmull(a.y, b.y, c.y, d.y, t), catmull(a.z, b.z, c.z, d.z, t));
}

Vec2 catmull(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, double t) {
    return Vec2(catmull(a.x, b.x, c.x, d.x, t), catmull(a.y, b.y, c.y, d.y, t));
}

Mat copy_two_sided(const Mat& m) {
    // Takes over colour and roughness only. The caller's material stays as it is, and other
    // settings such as metallic are not carried along.
    auto c = Figures::cloth(m->albedo_color, m->roughness, true);
    return c;
}

// A thin tube between two points of one radius.
void strand(Node3D* p, const Vec3& a, const Vec3& b, double r, const Mat& m, int sides = 8) {
    Meshes::tube(p, {a, b}, {Vec2(r, r), Vec2(r, r)}, m, sides, 1);
}

}  // namespace

Meshes::Path Meshes::sweep(const std::vector<Vec3>& pts, const std::vector<Vec2>& radii, int subdivisions) {
    Path out;
    const int n = int(pts.size());
    // Points and radii must pair up, with two at least; otherwise the path is empty and tube adds
    // nothing.
    if (n < 2 || int(radii.size()) != n) return out;
    subdivisions = std::max(subdivisions, 1);
    // Clamping repeats an end point as its own missing neighbour, so the first and last stretches
    // have the four values the spline needs.
    auto at = [&](int i) { return pts[size_t(std::clamp(i, 0, n - 1))]; };
    auto rat = [&](int i) { return radii[size_t(std::clamp(i, 0, n - 1))]; };
    for (int i = 0; i + 1 < n; ++i)
        for (int s = 0; s < subdivisions; ++s) {
            const double t = double(s) / subdivisions;
            out.points.push_back(catmull(at(i - 1), at(i), at(i + 1), at(i + 2), t));
            const Vec2 r = catmull(rat(i - 1), rat(i), rat(i + 1), rat(i + 2), t);
            // The spline can undershoot near a sharp taper, so these radii are held at 2 mm or
            // more; a negative one would flip the ring.
            out.radii.push_back(Vec2(std::max(r.x, 0.002), std::max(r.y, 0.002)));
        }
    // The loop stops short of t = 1, so the last point is added here with its radius as given.
    // Four points with 2 subdivisions make 3 * 2 + 1 = 7.
    out.points.push_back(pts.back());
    out.radii.push_back(radii.back());
    return out;
}

std::vector<std::vector<Vec3>> Meshes::rings(const std::vector<Vec3>& points, const std::vector<Vec2>& radii,
                                             int sides, int subdivisions) {
    std::vector<std::vector<Vec3>> out;
    const Path path = sweep(points, radii, subdivisions);
    if (path.points.size() < 2) return out;
    sides = std::max(sides, 3);
    const Vec3 overall = normalized(points.back() - points.front());
    // One reference for the whole tube keeps point e of each ring in line with its neighbours, so
    // the skin does not twist. No stretch of the path may run parallel to it, or the cross product
    // below vanishes.
    const Vec3 reference = std::abs(overall.x) < 0.75 ? Vec3(1, 0, 0) : Vec3(0, 0, -1);
    const size_t m = path.points.size();
    for (size_t i = 0; i < m; ++i) {
        const Vec3 next = path.points[std::min(i + 1, m - 1)], prev = path.points[i == 0 ? 0 : i - 1];
        const Vec3 tangent = normalized(next - prev);
        // For an upright tube (tangent +y, reference +x) up comes out as +z and side as +x, so
        // radii.x is the width and radii.y the depth. The number tables for legs and head rely on
        // this.
        const Vec3 up = normalized(glm::cross(reference, tangent));
        const Vec3 side = glm::cross(tangent, up);
        std::vector<Vec3> ring;
        ring.reserve(size_t(sides));
        for (int e = 0; e < sides; ++e) {
            const double phi = TAU * e / sides;
            ring.push_back(path.points[i] + side * (std::cos(phi) * path.radii[i].x) +
                           up * (std::sin(phi) * path.radii[i].y));
        }
        out.push_back(std::move(ring));
    }
    return out;
}

void Meshes::tube(Node3D* parent, const std::vector<Vec3>& points, const std::vector<Vec2>& radii,
                  std::shared_ptr<Material> material, int sides, int subdivisions) {
    if (!parent) return;
    auto r = rings(points, radii, sides, subdivisions);
    if (r.size() < 2) return;
    FleetParts::loft(parent, r, std::move(material), true);
}

std::shared_ptr<StandardMaterial> Figures::cloth(const Color& color, double roughness, bool two_sided) {
    auto m = VehicleGeometry::material(color, roughness);
    // Open shells such as the coat and the hair cap show their inside, so they need both faces
    // drawn.
    if (two_sided) m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

void Figures::no_shadow(Node* node) {
    if (!node) return;
    if (auto* g = dynamic_cast<GeometryInstance3D*>(node)) g->set_cast_shadow(false);
    for (Node* c : node->get_children()) no_shadow(c);
}

const std::vector<std::pair<std::string, std::string>>& Figures::HAIR() {
    static const std::vector<std::pair<std::string, std::string>> h = {
        {"hermann", "493028"}, {"daniel", "cec5b7"},      {"karl", "65432b"},
        {"spiegelberg", "9d542e"}, {"roller", "664638"}, {"stallmann", "73503a"}};
    return h;
}

bool Figures::is_look(const std::string& look) {
    for (const auto& [k, v] : HAIR())
        if (k == look) return true;
    return false;
}

namespace {

// traits fills this by position, so the order of the fields is part of the tables there: moving
// one flag silently changes the looks.
struct LookTraits {
    Color hair;
    double jaw;
    bool light_breeches, light_waistcoat, side_parting, queue, rolls, receding, cap, satchel;
};

LookTraits traits(const std::string& look) {
    LookTraits t{Color(0.3f, 0.2f, 0.12f), 0.094, false, false, false, false, false, false, false, false};
    for (const auto& [k, v] : Figures::HAIR())
        if (k == look) t.hair = Color::html(v);
    // Each replacement passes t.hair back in, so the colour found above survives. For daniel the
    // flags that are set read light breeches, light waistcoat, queue, rolls and receding.
    if (look == "hermann") t = {t.hair, 0.094, false, false, true, false, false, false, false, true};
    if (look == "daniel") t = {t.hair, 0.081, true, true, false, true, true, true, false, false};
    if (look == "karl") t = {t.hair, 0.101, true, false, true, true, false, false, false, false};
    if (look == "spiegelberg") t.jaw = 0.087;
    if (look == "roller") t = {t.hair, 0.1, false, false, false, false, false, false, true, false};
    if (look == "stallmann") t = {t.hair, 0.094, false, false, false, false, false, false, false, true};
    return t;
}

void frock_coat(Node3D* body, const Mat& coat, const Mat& braid, const Mat& lining) {
    struct Level {
        double y, hw, hd, w;
    };
    // Per level: height, half width, half depth and w, the angle from straight ahead to the front
    // edge. At height 1.13 the edge is at 0.207 * sin(0.29) = 0.059, so the coat stands open by
    // about 0.12.
    const Level levels[7] = {{0.61, 0.259, 0.166, 0.46}, {0.76, 0.251, 0.158, 0.4},  {0.92, 0.218, 0.151, 0.3},
                             {1.13, 0.207, 0.155, 0.29}, {1.37, 0.245, 0.162, 0.46}, {1.48, 0.262, 0.154, 0.61},
                             {1.56, 0.197, 0.121, 0.73}};
    std::vector<std::vector<Vec3>> rings;
    for (const Level& l : levels) {
        std::vector<Vec3> ring;
        for (int i = 0; i < 25; ++i) {
            // Runs from one front edge round the back to the other, 25 points in 24 equal steps; a
            // = 0 would be straight ahead on +z.
            const double a = l.w + (TAU - 2.0 * l.w) * i / 24.0;
            // Five waves of 3.3 % form the folds of the skirt. They have full depth below 0.72 and
            // are gone above 1.14, so the chest stays smooth.
            const double fold = 1.0 + 0.033 * std::cos(5.0 * a) * (1.0 - smoothstep(0.72, 1.14, l.y));
            ring.push_back(Vec3(-std::sin(a) * l.hw * fold, l.y, std::cos(a) * l.hd * fold));
        }
        rings.push_back(std::move(ring));
    }
    FleetParts::loft(body, rings, copy_two_sided(coat), false);
    // Front edges: braid on the four lower bands, lining on the lapels.
    for (int end : {0, 24})
        for (int k = 0; k + 1 < 7; ++k) {
            const Vec3 a = rings[size_t(k)][size_t(end)] + Vec3(0, 0, 0.008);
            const Vec3 b = rings[size_t(k + 1)][size_t(end)] + Vec3(0, 0, 0.008);
            VehicleGeometry::bar(body, a, b, k < 4 ? 0.028 : 0.046, k < 4 ? braid : lining);
        }
    for (int i = 0; i + 2 < 25; i += 2)
        VehicleGeometry::bar(body, rings[0][size_t(i)] - Vec3(0, 0.005, 0), rings[0][size_t(i + 2)] - Vec3(0, 0.005, 0),
                             0.016, lining);
}

void face_and_hair(Node3D* head, const std::string& look, const LookTraits& t, const Mat& skin) {
    const Color s = skin->albedo_color;
    auto warm = Figures::cloth(s.lerp(Color(0.78f, 0.42f, 0.36f), 0.26), 0.8);
    auto hair = Figures::cloth(t.hair, 0.9);
    auto hair_light = Figures::cloth(t.hair.lightened(0.085), 0.9);
    auto hair_cap = Figures::cloth(t.hair, 0.9, true);
    auto white = Figures::cloth(Color(0.95f, 0.94f, 0.9f), 0.56);
    auto iris = Figures::cloth(Color(0.16f, 0.12f, 0.1f), 0.56);
    // Half the width of the face near the chin; it enters only the second ring of the tube below.
    const double jaw = t.jaw;
    Meshes::tube(head,
                 {{0, -0.016, 0.018}, {0, 0.017, 0.018}, {0, 0.067, 0.006}, {0, 0.136, -0.003}, {0, 0.201, -0.008},
                  {0, 0.253, -0.011}, {0, 0.279, -0.017}},
                 {{0.035, 0.036}, {jaw, 0.09}, {0.111, 0.113}, {0.128, 0.127}, {0.116, 0.116}, {0.077, 0.088},
                  {0.015, 0.027}},
                 skin, 24);
    for (double side : {-1.0, 1.0}) {
        FleetParts::ellipsoid(head, Vec3(side * 0.125, 0.13, -0.01), Vec3(0.02, 0.04, 0.03), skin);
        FleetParts::ellipsoid(head, Vec3(side * 0.133, 0.13, -0.005), Vec3(0.01, 0.026, 0.018), warm);
        auto* eye = FleetParts::ellipsoid(head, Vec3(side * 0.052, 0.141, 0.109), Vec3(0.021, 0.013, 0.01), white);
        eye->set_rotation(Vec3(0, side * 0.32, 0));
        FleetParts::ellipsoid(head, Vec3(side * 0.052 - 0.002, 0.141, 0.118), Vec3(0.009, 0.009, 0.004), iris);
        strand(head, Vec3(side * 0.028, 0.168, 0.116), Vec3(side * 0.078, 0.172, 0.104), 0.006, hair, 6);
    }
    FleetParts::ellipsoid(head, Vec3(0, 0.118, 0.128), Vec3(0.016, 0.03, 0.02), skin);
    FleetParts::ellipsoid(head, Vec3(0, 0.097, 0.135), Vec3(0.022, 0.012, 0.016), skin);
    strand(head, Vec3(-0.024, 0.062, 0.112), Vec3(0.024, 0.062, 0.112), 0.005, warm, 6);
    // Hair cap, high on the forehead and low at the nape.
    std::vector<std::vector<Vec3>> rows;
    for (int r = 0; r <= 10; ++r) {
        std::vector<Vec3> row;
        for (int i = 0; i < 29; ++i) {
            // 29 points over 28 steps: the last repeats the first, so the row meets itself at the
            // back of the loop.
            const double a = TAU * i / 28.0;
            // An angle from the crown down to the hairline: 1.03 in front, at y = 0.154 + 0.139 *
            // cos(1.03) = 0.226, and 2.21 at the nape, at y = 0.071. Receding takes 0.27 off in
            // front, which lifts the line to 0.255.
            double line = lerp(2.21, 1.03, smoothstep(0.12, 0.94, std::cos(a)));
            if (t.receding) line -= 0.27 * smoothstep(0.35, 0.96, std::cos(a));
            const double polar = lerp(0.025, line, r / 10.0);
            row.push_back(Vec3(0, 0.154, -0.013) + Vec3(std::sin(polar) * std::sin(a) * 0.135, std::cos(polar) * 0.139,
                                                        std::sin(polar) * std::cos(a) * 0.14));
        }
        rows.push_back(std::move(row));
    }
    auto* cap = FleetParts::loft(head, rows, hair_cap, false);
    if (cap) cap->set_name("Haaransatz");
    // Shifts the roots of the locks on both sides 37 mm towards -x, so the parting sits off
    // centre.
    const double part = t.side_parting ? -0.037 : 0.0;
    for (double side : {-1.0, 1.0})
        for (int i = 0; i < 4; ++i) {
            const Vec3 tip(side * (0.124 + 0.002 * i), 0.178 - 0.023 * i, 0.014 - 0.025 * i);
            const Vec3 root(part + side * 0.02, 0.29, 0.03 - 0.03 * i);
            // The middle point is pushed outward and up, so the lock bows over the skull instead
            // of cutting straight through it.
            Meshes::tube(head, {root, (root + tip) * 0.5 + Vec3(side * 0.05, 0.03, 0), tip},
                         {{0.02, 0.014}, {0.024, 0.016}, {0.008, 0.008}}, i % 2 == 0 ? hair : hair_light, 12, 2);
        }
    if (t.rolls)
        for (double side : {-1.0, 1.0})
            for (int k = 0; k < 3; ++k)
                FleetParts::ellipsoid(head, Vec3(side * 0.128, 0.12 + 0.041 * k, -0.03), Vec3(0.022, 0.02, 0.04),
                                      k == 1 ? hair : hair_light);
    if (t.queue) {
        Meshes::tube(head, {{0, 0.12, -0.13}, {0, 0.02, -0.15}, {0, -0.1, -0.14}},
                     {{0.022, 0.02}, {0.02, 0.018}, {0.012, 0.012}}, hair, 10, 2);
        auto bow = Figures::cloth(Color(0.08f, 0.07f, 0.08f), 0.8);
        for (double side : {-1.0, 1.0})
            FleetParts::ellipsoid(head, Vec3(side * 0.03, 0.07, -0.15), Vec3(0.03, 0.02, 0.008), bow);
    }
    if (t.cap) {
        auto red = Figures::cloth(Color(0.55f, 0.1f, 0.1f), 0.85);
        auto* c = FleetParts::ellipsoid(head, Vec3(0.0, 0.245, -0.01), Vec3(0.14, 0.07, 0.145), red);
        c->set_rotation(Vec3(0, 0, 0.22));
    }
    (void)look;
}

}  // namespace

Node3D* Figures::build(Node3D* parent, const std::string& label, const Vec3& at, double turn, const Mat& coat,
                       const Mat& skin, const Mat& leather, const std::string& look) {
    // leather may be null and is replaced by a dark brown further down; the other three are
    // required.
    if (!parent || !coat || !skin) return nullptr;
    const LookTraits t = traits(look);
    auto* figure = parent->create_child<Node3D>(label);
    figure->set_position(at);
    figure->set_rotation(Vec3(0, turn, 0));

    auto breeches = cloth(t.light_breeches ? Color(0.86f, 0.8f, 0.66f) : Color(0.2f, 0.18f, 0.17f), 0.88);
    auto linen = cloth(Color(0.95f, 0.93f, 0.87f), 0.9);
    auto waistcoat = cloth(t.light_waistcoat ? Color(0.74f, 0.6f, 0.42f) : Color(0.45f, 0.3f, 0.18f), 0.86);
    auto braid = cloth(Color(0.76f, 0.6f, 0.3f), 0.6);
    auto brass = cloth(Color(0.85f, 0.68f, 0.3f), 0.56);
    brass->metallic = 0.6;
    auto lining = cloth(coat->albedo_color.darkened(0.28), 0.9);
    const Mat boots = leather ? leather : cloth(Color(0.18f, 0.12f, 0.08f), 0.8);

    auto* body = figure->create_child<Node3D>("Koerper");
    for (double side : {-1.0, 1.0}) {
        // dz puts the +x foot 37 mm forward and the other 37 mm back, a stagger of 74 mm.
        const double x = 0.118 * side, dz = 0.037 * side;
        Meshes::tube(body, {{x, 0.37, dz}, {x, 0.7, dz}, {x * 1.05, 0.98, dz}},
                     {{0.078, 0.078}, {0.095, 0.095}, {0.11, 0.105}}, breeches, 12, 2);
        // The boots rise to 0.43 and the breeches start at 0.37, so they overlap by 6 cm and no
        // gap shows.
        Meshes::tube(body, {{x, 0.019, dz + 0.05}, {x, 0.08, dz + 0.02}, {x, 0.25, dz}, {x, 0.43, dz}},
                     {{0.062, 0.118}, {0.062, 0.11}, {0.058, 0.066}, {0.07, 0.072}}, boots, 12, 2);
        VehicleGeometry::solid(body, Vec3(x, 0.06, dz + 0.155), Vec3(0.05, 0.03, 0.012), brass, 0.004);
    }
    VehicleGeometry::solid(body, Vec3(0, 1.233, 0.033), Vec3(0.381, 0.638, 0.267), waistcoat, 0.103);
    frock_coat(body, coat, braid, lining);
    // The buttons follow the rounded waistcoat: they start at z 0.172 for y 1.22 but at 0.156 for
    // y 1.04.
    for (double y : {1.04, 1.13, 1.22, 1.31, 1.39})
        FleetParts::cylinder(body, Vec3(0.016, y, 0.172 - 0.087 * std::abs(y - 1.22)),
                             Vec3(0.016, y, 0.184 - 0.087 * std::abs(y - 1.22)), 0.015, brass);
    for (double side : {-1.0, 1.0}) {
        auto* tab = VehicleGeometry::solid(body, Vec3(0), Vec3(0.05, 0.09, 0.012), linen, 0.004);
        tab->set_transform(Transform3D(basis_from_axis_angle(Vec3(0, 0, 1), side * 0.47), Vec3(side * 0.04, 1.55, 0.1)));
        VehicleGeometry::bar(body, Vec3(side * 0.2, 0.95, 0.15), Vec3(side * 0.2, 1.02, 0.155), 0.02, braid);
    }
    for (int k = 0; k < 3; ++k)
        VehicleGeometry::solid(body, Vec3(0, 1.5 - 0.055 * k, 0.16), Vec3(0.09 - 0.02 * k, 0.06, 0.03), linen, 0.01);
    // Neck.
    FleetParts::cylinder(body, Vec3(0, 1.5, 0.0), Vec3(0, 1.64, 0.01), 0.052, skin);
    if (t.satchel) {
        VehicleGeometry::bar(body, Vec3(0.2, 1.5, 0.0), Vec3(-0.24, 0.95, 0.0), 0.035, boots);
        VehicleGeometry::solid(body, Vec3(-0.27, 0.9, 0.02), Vec3(0.08, 0.22, 0.26), boots, 0.02);
        VehicleGeometry::solid(body, Vec3(-0.315, 0.96, 0.02), Vec3(0.012, 0.1, 0.26), lining, 0.004);
    }
    // Comes after the last body part. The head stays a node of its own so that it can turn;
    // Courier::_animate finds it by HEAD for the guard's nod.
    VehicleGeometry::merge_solids(body);

    auto* head = figure->create_child<Node3D>(HEAD);
    // The neck reaches up to 1.64, 3 cm above this pivot, so the two overlap and a small nod opens
    // no gap.
    head->set_position(Vec3(0, 1.61, 0.013));
    face_and_hair(head, look, t, skin);
    VehicleGeometry::merge_solids(head);
    no_shadow(head);
    // A figure of many cloths draws in a call or two per part.
    VehicleGeometry::fold_flat_colours(figure);
    // Arms added after this point are not part of the fold above; Courier::_arm folds its own
    // pieces.
    return figure;
}
