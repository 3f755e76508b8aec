/*
 * Builds the seated figure and its head from code, and packs finished figures into fewer draw
 * calls. The height table feeds profile(), which feeds surface() and face_z(); the skull, hair
 * cap, eyes and brows take their places from these, so an edit to the table moves them together.
 * The nose, nostrils, locks and hood use fixed coordinates and need refitting by hand. build()
 * merges the body, then hangs build_head() on it. join_head() has to run before fold(), which
 * replaces the face and hood materials that join_head() looks for.
 */
#include "models/quimo_model.h"

#include "engine/core/stable_hash.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "models/model_shapes.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using MatPtr = std::shared_ptr<Material>;
using namespace model_shapes;

// Height, half width, front z, back z, chin to crown.
const Vec4 HEAD_PROFILE[11] = {{-0.265, 0.028, 0.22, 0.12}, {-0.25, 0.1, 0.27, 0.05},   {-0.21, 0.16, 0.3, 0.0},
                               {-0.15, 0.205, 0.325, -0.025}, {-0.045, 0.23, 0.347, -0.04}, {0.05, 0.23, 0.325, -0.05},
                               {0.15, 0.218, 0.31, -0.04},  {0.24, 0.205, 0.292, -0.02}, {0.3, 0.17, 0.24, 0.02},
                               {0.34, 0.08, 0.17, 0.05},    {0.36, 0.005, 0.1, 0.09}};

// hood and binding stay null on a head without a hood; only hood() reads them, and build_head()
// fills both before calling it.
struct HeadMaterials {
    MatPtr face, ink, skin, gold, gold_edge, highlight, nostril, hood, binding;
};

// The opening of the hood (and the cut of the face) at angle alpha, 0 at the top.
Vec3 opening(double alpha) {
    // An ellipse about y = 0.025, narrowed to 82 % towards the chin. alpha = 0 gives (0, 0.34,
    // 0.28) and alpha = PI gives (0, -0.29, 0.245). The minus on x sends rising angles to -X
    // first, the direction in which hood() lays its rings.
    const double y = 0.025 + 0.315 * std::cos(alpha);
    const double tau = 0.82 + 0.18 * smoothstep(-0.29, 0.06, y);
    const double z = 0.23 + 0.05 * std::max(std::cos(alpha), 0.0) + 0.015 * std::max(-std::cos(alpha), 0.0);
    return Vec3(-0.238 * std::sin(alpha) * tau, y, z);
}

// Scales the point by the outline of opening(), so a sum above 1 lies outside; the centre, radii
// and tau must match that function. The limit 1.015 keeps cells centred just past the rim. Depth
// is not tested, so the back of the head inside the outline stays too.
bool outside_opening(double cx, double cy) {
    const double tau = 0.82 + 0.18 * smoothstep(-0.29, 0.06, cy);
    const double a = cx / (0.238 * tau), b = (cy - 0.025) / 0.315;
    return a * a + b * b > 1.015;
}

// Samples surface() on 73 heights by 49 azimuths; the last column repeats the first to close the
// seam. The heights span -0.265 to 0.36, the ends of HEAD_PROFILE, and must follow them if the
// table changes.
void head_surface(Node3D* head, bool cut, MatPtr face) {
    SurfaceBuilder sb;
    sb.begin();
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i <= 72; ++i) {
        const double y = -0.265 + 0.625 * i / 72.0;
        std::vector<Vec3> row;
        for (int j = 0; j <= 48; ++j) row.push_back(QuimoModel::surface(y, TAU * j / 48.0));
        rows.push_back(row);
    }
    // The direction from this inner point to a cell's centre tells quad_out which way is outward.
    const Vec3 inside(0, 0.05, 0.14);
    for (int i = 0; i < 72; ++i) {
        for (int j = 0; j < 48; ++j) {
            const Vec3 &a = rows[i][j], &b = rows[i][j + 1], &c = rows[i + 1][j + 1], &d = rows[i + 1][j];
            const Vec3 m = (a + b + c + d) * 0.25;
            if (cut && outside_opening(m.x, m.y)) continue;
            quad_out(sb, a, b, c, d, m - inside);
        }
    }
    // Fans close chin and crown. The mean takes 48 points, as the 49th repeats the first and would
    // pull it forwards. With the cut, the chin fan stays (y = -0.265 scores 0.85) and the crown
    // fan goes (y = 0.36 scores 1.13, above 1.015).
    for (int end = 0; end < 2; ++end) {
        const auto& row = rows[end == 0 ? 0 : 72];
        Vec3 c(0.0);
        for (int j = 0; j < 48; ++j) c += row[j];
        c /= 48.0;
        if (cut && outside_opening(c.x, c.y)) continue;
        for (int j = 0; j < 48; ++j) tri_out(sb, c, row[j], row[j + 1], Vec3(0, end == 0 ? -1 : 1, 0));
    }
    sb.index();
    sb.generate_normals();
    VehicleGeometry::mesh_instance(head, sb.commit(), std::move(face), "QuimoFace");
}

void face_features(Node3D* head, const HeadMaterials& m) {
    for (double s : {1.0, -1.0}) {
        // The sides are not mirror images: the left eye sits 0.005 higher than the right, and the
        // right brow 0.014 higher than the left.
        const double x = 0.095 * s, y = s > 0 ? 0.06 : 0.055;
        const double z = QuimoModel::face_z(x, y);
        FleetParts::ellipsoid(head, Vec3(x, y, z + 0.002), Vec3(0.026, 0.05, 0.012), m.ink)->set_rotation(Vec3(0, 0.13 * s, 0));
        // The x offset is not multiplied by s, so both glints lie on the +X side of their eyes, as
        // if from one light.
        FleetParts::ellipsoid(head, Vec3(x + 0.006, y + 0.016, z + 0.014), Vec3(0.006, 0.008, 0.004), m.highlight);

        const double yb = s > 0 ? 0.137 : 0.151;
        // Depth is read at yb, not yb + dy, so dy moves a brow point up or down without changing
        // its z.
        auto brow = [&](double bx, double dy, double out) {
            return Vec3(bx * s, yb + dy, QuimoModel::face_z(bx * s, yb) + out);
        };
        const Vec3 A = brow(0.151, 0.003, 0.013), B = brow(0.106, 0.007, 0.015), C = brow(0.059, -0.01, 0.015);
        FleetParts::capsule(head, A, B, 0.013, m.ink);
        FleetParts::capsule(head, B, C, 0.013, m.ink);
        FleetParts::ellipsoid(head, Vec3(0.016 * s, -0.048, 0.372), Vec3(0.005, 0.0025, 0.0025), m.nostril);
    }
    static const Vec3 NOSE[5] = {{0.035, 0.013, 0.334}, {0.005, 0.018, 0.35}, {-0.025, 0.029, 0.385},
                                 {-0.048, 0.026, 0.381}, {-0.065, 0.017, 0.349}};
    std::vector<std::vector<Vec3>> rings;
    for (const Vec3& n : NOSE) {
        std::vector<Vec3> ring;
        for (int i = 0; i <= 16; ++i) {
            const double t = TAU * i / 16.0;
            // z swings from the table's front value at t = 0 to 0.316 at t = PI. The face's
            // midline is at about 0.33 to 0.35 here, so the back of each ring is sunk in the skin.
            // The third row gives 0.385 at the front and 0.3505 at the sides.
            ring.emplace_back(n.y * std::sin(t), n.x, 0.316 + (n.z - 0.316) * (0.5 + 0.5 * std::cos(t)));
        }
        rings.push_back(ring);
    }
    skin_mesh(head, rings, m.skin, true, true, "QuimoNose");
}

// A flat tapered ribbon along the spline through the control points.
void lock(Node* parent, const std::vector<Vec3>& points, const std::vector<double>& widths, MatPtr material) {
    std::vector<std::vector<Vec3>> rings;
    // points and widths need equal lengths of at least two; an empty list would wrap size() - 1
    // round. Four points give three spans and 24 rings, and the last ring of a span shares its
    // centre and width with the first of the next.
    const size_t spans = points.size() - 1;
    for (size_t k = 0; k < spans; ++k) {
        for (int i = 0; i <= 7; ++i) {
            const double t = i / 7.0;
            const Vec3 c = catmull_at(points, k, t);
            Vec3 T = catmull_at(points, k, std::min(t + 0.01, 1.0)) - catmull_at(points, k, std::max(t - 0.01, 0.0));
            Vec3 across(-T.y, T.x, 0.0);
            // A strand running straight along Z has no direction in the XY plane, and normalising
            // a zero vector would put NaN into the mesh.
            across = glm::length(across) < 1e-12 ? Vec3(1, 0, 0) : glm::normalize(across);
            const double w = lerp(widths[k], widths[k + 1], t);
            std::vector<Vec3> ring;
            for (int j = 0; j < 12; ++j) {
                const double phi = TAU * j / 12.0;
                // Half the width goes along Z, whatever the strand's direction, so the broad side
                // faces forwards.
                ring.push_back(c + across * (w * std::cos(phi)) + Vec3(0, 0, 1) * (0.5 * w * std::sin(phi)));
            }
            rings.push_back(ring);
        }
    }
    skin_mesh(parent, rings, std::move(material), true, true, "HairLock");
}

void hooded_hair(Node3D* hair, const HeadMaterials& m) {
    SurfaceBuilder sb;
    sb.begin();
    auto corner = [](double y, double phi) {
        const Vec3 p = QuimoModel::profile(y);
        const Vec3 s = QuimoModel::surface(y, phi);
        // The cap clears the skull at the front by shifting everything forwards, not along the
        // normal; at the back the same shift moves it towards the skull, under the hood.
        return Vec3((p.x + 0.008) * std::sin(phi), y + 0.004, s.z + 0.009);
    };
    const Vec3 inside(0, 0.05, 0.14);
    for (int b = 0; b < 28; ++b) {
        const double y0 = 0.155 + 0.205 * b / 28.0, y1 = 0.155 + 0.205 * (b + 1) / 28.0;
        for (int a = 0; a < 72; ++a) {
            const double p0 = -PI + TAU * a / 72.0, p1 = -PI + TAU * (a + 1) / 72.0;
            // The hair line slopes: 0.22 on the left (phi = PI / 2), 0.195 straight ahead and 0.17
            // on the right. The grid starts at 0.155, below its lowest point; lowering the line
            // further means lowering that start as well.
            if ((y0 + y1) * 0.5 < 0.195 + 0.025 * std::sin((p0 + p1) * 0.5)) continue;
            const Vec3 A = corner(y0, p0), B = corner(y0, p1), C = corner(y1, p1), D = corner(y1, p0);
            quad_out(sb, A, B, C, D, (A + B + C + D) * 0.25 - inside);
        }
    }
    sb.index();
    sb.generate_normals();
    VehicleGeometry::mesh_instance(hair, sb.commit(), m.gold, "HairCap");

    lock(hair, {{-0.17, 0.245, 0.285}, {-0.1, 0.34, 0.31}, {0.0, 0.39, 0.34}, {0.04, 0.47, 0.365}}, {0.095, 0.085, 0.055, 0.001}, m.gold);
    lock(hair, {{-0.04, 0.24, 0.31}, {0.07, 0.3, 0.35}, {0.18, 0.34, 0.37}, {0.255, 0.405, 0.38}}, {0.1, 0.09, 0.05, 0.001}, m.gold);
    lock(hair, {{0.02, 0.21, 0.34}, {0.14, 0.235, 0.39}, {0.24, 0.265, 0.41}, {0.285, 0.315, 0.4}}, {0.075, 0.065, 0.035, 0.001}, m.gold);
    lock(hair, {{-0.2, 0.25, 0.28}, {-0.21, 0.17, 0.31}, {-0.2, 0.08, 0.31}}, {0.048, 0.04, 0.002}, m.gold);
    lock(hair, {{-0.19, 0.23, 0.3}, {-0.11, 0.26, 0.35}, {-0.035, 0.205, 0.37}}, {0.05, 0.063, 0.002}, m.gold);
    VehicleGeometry::bar(hair, Vec3(-0.17, 0.26, 0.359), Vec3(-0.045, 0.215, 0.391), 0.004, m.gold_edge);
    VehicleGeometry::merge_solids(hair);
}

// No cap is made here, only two locks across the forehead and a darker one at each temple; the
// helmet covers the scalp above them.
void fringe(Node3D* hair, const HeadMaterials& m) {
    lock(hair, {{-0.185, 0.205, 0.267}, {-0.103, 0.205, 0.338}, {0.045, 0.168, 0.403}, {0.162, 0.188, 0.447}},
         {0.052, 0.072, 0.059, 0.005}, m.gold);
    lock(hair, {{-0.119, 0.242, 0.288}, {-0.008, 0.231, 0.346}, {0.118, 0.225, 0.413}, {0.217, 0.257, 0.42}},
         {0.061, 0.061, 0.043, 0.004}, m.gold);
    lock(hair, {{-0.189, 0.209, 0.264}, {-0.202, 0.159, 0.297}, {-0.192, 0.105, 0.321}}, {0.041, 0.037, 0.004}, m.gold_edge);
    lock(hair, {{0.145, 0.215, 0.262}, {0.187, 0.172, 0.303}, {0.197, 0.109, 0.318}}, {0.045, 0.033, 0.004}, m.gold_edge);
}

void hood(Node3D* head, const HeadMaterials& m) {
    // u, half width, height radius, z from the opening to the back tip.
    const std::vector<Vec4> PROFILE = {{0.0, 0.238, 0.315, 0.3},   {0.12, 0.27, 0.35, 0.245}, {0.34, 0.315, 0.38, 0.095},
                                       {0.6, 0.302, 0.365, -0.075}, {0.82, 0.235, 0.3, -0.2},  {0.95, 0.12, 0.17, -0.255},
                                       {1.0, 0.005, 0.008, -0.275}};
    std::vector<std::vector<Vec3>> rings;
    for (const Vec4& p : catmull_samples(PROFILE, 6)) {
        // Six spans of six samples make 36 rings. The tip ring repeats the last PROFILE row, so a
        // further row in the table needs this limit raised by 6.
        if (rings.size() == 36) break;  // the tip ring follows on its own
        std::vector<Vec3> ring;
        for (int i = 0; i <= 72; ++i) {
            const double a = TAU * i / 72.0;
            const double y = 0.025 + p.z * std::cos(a);
            // The floor of 0.003 keeps a ring from turning inside out if the spline undershoots
            // near the tip. The taper differs a little from that in opening(), by about 0.005 in x
            // at the front, which the binding of radius 0.01 covers.
            const double x = -std::max(p.y, 0.003) * std::sin(a) * (0.84 + 0.16 * smoothstep(-0.3, 0.03, y));
            // The rim's depth curve fades out with u: at u = 0 the 0.3 cancels and the ring lies
            // at opening(a).z, while towards u = 1 the rings become flat.
            ring.emplace_back(x, y, p.w + (opening(a).z - 0.3) * (1.0 - p.x));
        }
        rings.push_back(ring);
    }
    std::vector<Vec3> tip;
    for (int i = 0; i <= 72; ++i) {
        const double a = TAU * i / 72.0;
        tip.emplace_back(-0.005 * std::sin(a), 0.025 + 0.008 * std::cos(a), -0.275);
    }
    rings.push_back(tip);
    skin_mesh(head, rings, m.hood, false, false, "QuimoHood");

    std::vector<Vec3> outer, inner;
    for (int i = 0; i <= 72; ++i) {
        const Vec3 o = opening(TAU * i / 72.0) + Vec3(0, 0, 0.004);
        outer.push_back(o);
        // Drawn in towards the ellipse's centre and set further forward, so the thin dark line
        // shows on the inner edge of the binding.
        inner.emplace_back(0.975 * o.x, 0.025 + 0.98 * (o.y - 0.025), o.z + 0.009);
    }
    pipe_mesh(head, outer, 0.01, 8, m.binding);
    pipe_mesh(head, inner, 0.004, 8, m.ink);
}

// The look a figure part wears in FIGURE_SHADER, -1 for a part that stays apart.
float figure_part(const Material* m) {
    // Callers rely on the order of these values: from 2 up the material is a ShaderMaterial, below
    // that a StandardMaterial, and above 2.5 it is face or hood. FIGURE_SHADER itself gives -1, so
    // a second fold() leaves packed surfaces alone.
    if (!m) return -1.0f;
    if (m->kind() == Material::Kind::SHADER) {
        const std::string& shader = static_cast<const ShaderMaterial*>(m)->get_shader();
        if (shader == QuimoModel::CLOTHES_SHADER) return 2.0f;
        if (shader == QuimoModel::FACE_SHADER) return 3.0f;
        if (shader == QuimoModel::HOOD_SHADER) return 4.0f;
        return -1.0f;
    }
    if (!VehicleGeometry::is_plain_colour(m)) return -1.0f;
    return static_cast<const StandardMaterial*>(m)->cull_mode == StandardMaterial::CullMode::DISABLED ? 1.0f : 0.0f;
}

}  // namespace

void QuimoModel::fold(Node* root) {
    if (!root) return;
    std::shared_ptr<ShaderMaterial> figure;
    // Nodes that share a mesh get the same joined mesh, so copies of a figure go on sharing after
    // the fold.
    std::map<const Mesh*, std::shared_ptr<Mesh>> done;
    std::vector<Node*> todo = {root};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        for (Node* c : n->get_children()) todo.push_back(c);
        auto* mi = dynamic_cast<MeshInstance3D*>(n);
        // An override hides the surface materials, so figure_part() would judge a look that is not
        // the one drawn.
        if (!mi || !mi->get_mesh() || dynamic_cast<QuadMesh*>(mi->get_mesh().get()) || mi->get_material_override() ||
            mi->get_surface_override_material_count() > 0)
            continue;
        const Mesh& mesh = *mi->get_mesh();
        if (auto it = done.find(&mesh); it != done.end()) {
            mi->set_mesh(it->second);
            continue;
        }
        std::vector<int> parts;
        bool figure_look = false;
        for (int s = 0; s < mesh.get_surface_count(); ++s) {
            const Mesh::Surface* surf = mesh.get_surface(s);
            const float part = figure_part(surf->material.get());
            if (part < 0.0f || surf->primitive != PrimitiveType::TRIANGLES ||
                surf->arrays.normals.size() != surf->arrays.positions.size())
                continue;
            parts.push_back(s);
            figure_look = figure_look || part >= 2.0f;
        }
        // A face with its ink and skin surfaces is joined; a mesh of plain colours alone, or a
        // lone cloth surface, is left as it is.
        if (!figure_look || parts.size() < 2) continue;
        // The parts in the order the renderer drew their programs apart (by the programs' keys),
        // so that touching parts (the eyes on the face) win their shared pixels as before.
        auto former_key = [&](int s) {
            const Material* m = mesh.surface_get_material(s).get();
            const float part = figure_part(m);
            const std::string program = part >= 2.0f ? static_cast<const ShaderMaterial*>(m)->get_program_name()
                                                     : ShaderMaterial(part > 0.5f ? VehicleGeometry::FLAT_SHADER_TWO_SIDED
                                                                                  : VehicleGeometry::FLAT_SHADER)
                                                           .get_program_name();
            return stable_hash64(program) | 1ull;
        };
        // All one-sided plain colours have the same key, and the stable sort keeps such ties in
        // surface order.
        std::stable_sort(parts.begin(), parts.end(), [&](int a, int b) { return former_key(a) < former_key(b); });
        // One material serves every mesh folded in this call, so a parameter name set by several
        // parts ends with the value copied last.
        if (!figure) figure = ShaderMaterial::create(FIGURE_SHADER);
        for (int s : parts)
            if (auto* m = dynamic_cast<const ShaderMaterial*>(mesh.surface_get_material(s).get()))
                for (const auto& [name, value] : m->get_shader_parameters()) figure->set_shader_parameter(name, value);
        // Moves what a plain material held into the vertices: albedo to the colour, roughness and
        // metallic to UV, the look to UV2.x. resize() fills only entries beyond the current
        // length, so vertices of parts already joined keep their values; the call has to come
        // after each part's positions are added.
        auto mark = [](const Mesh::Surface& surf, SurfaceArrays& j) {
            const float part = figure_part(surf.material.get());
            glm::vec4 colour(1.0f);
            glm::vec2 uv(0.0f);
            if (part < 2.0f) {
                const auto& m = static_cast<const StandardMaterial&>(*surf.material);
                colour = glm::vec4(m.albedo_color.r, m.albedo_color.g, m.albedo_color.b, 1.0f);
                uv = glm::vec2(float(m.roughness), float(m.metallic));
            }
            j.colors.resize(j.positions.size(), colour);
            j.uvs.resize(j.positions.size(), uv);
            j.uv2s.resize(j.positions.size(), glm::vec2(part, 0.0f));
        };
        std::shared_ptr<Mesh> out = VehicleGeometry::join_parts(mesh, parts, figure, mark);
        done[&mesh] = out;
        mi->set_mesh(out);
    }
}

void QuimoModel::join_head(Node* root) {
    if (!root) return;
    // Heads are gathered first, so the walk is over before any mesh is moved; it does not search
    // below a head for another.
    std::vector<Node*> heads;
    std::vector<Node*> todo = {root};
    while (!todo.empty()) {
        Node* n = todo.back();
        todo.pop_back();
        if (n->get_name() == "QuimoHead") {
            heads.push_back(n);
            continue;
        }
        for (Node* c : n->get_children()) todo.push_back(c);
    }
    // Only parts in the head's own frame join it: the figure's programs read positions in the
    // frame of the mesh they are drawn with.
    for (Node* head : heads) {
        auto* own = head->find_child_as<MeshInstance3D>("BodyAndDetails", false);
        if (!own) continue;
        for (Node* c : head->get_children()) {
            auto* part = cast<Node3D>(c);
            if (c == own || !part || !(part->get_transform() == Transform3D())) continue;
            VehicleGeometry::join_into(own, c);
        }
        // A head only moved from the body joins it too; its face and hood then read their
        // positions from where the head sits.
        Node* figure = head->get_parent();
        auto* body = figure && figure->get_name() == "MainCharacterQuimo"
                         ? figure->find_child_as<MeshInstance3D>("BodyAndDetails", false)
                         : nullptr;
        // The basis must be exactly the identity, so a turned or scaled head stays a mesh of its
        // own. build() only moves the head, which lets it pass.
        if (!body || !own->get_mesh() || !(VehicleGeometry::placement(own, body).basis == Basis(1.0))) continue;
        const Vec3 origin = VehicleGeometry::placement(own, body).origin;
        // Set before the join, while the surfaces can still be reached through own; face (3) and
        // hood (4) pass the test, cloth (2) does not.
        for (int s = 0; s < own->get_mesh()->get_surface_count(); ++s)
            if (auto m = std::dynamic_pointer_cast<ShaderMaterial>(own->get_active_material(s)); m && figure_part(m.get()) > 2.5f)
                m->set_shader_parameter("head_origin", origin);
        VehicleGeometry::join_into(body, head);
    }
}

Vec3 QuimoModel::profile(double y) {
    const Vec4* rows = HEAD_PROFILE;
    const int n = 11;
    Vec4 r = rows[0];
    if (y <= rows[0].x) {
        r = rows[0];
    } else if (y >= rows[n - 1].x) {
        r = rows[n - 1];
    } else {
        for (int i = 0; i + 1 < n; ++i) {
            if (y < rows[i].x || y > rows[i + 1].x) continue;
            const double t = (y - rows[i].x) / (rows[i + 1].x - rows[i].x);
            // At y = 0.1 the rows at 0.05 and 0.15 enclose the height, t is 0.5, and the rows at
            // -0.045 and 0.24 shape the curve. At either end of the table the end row stands in
            // for the missing neighbour.
            r = catmull(rows[std::max(i - 1, 0)], rows[i], rows[i + 1], rows[std::min(i + 2, n - 1)], t);
            break;
        }
    }
    // The floor on the half width also keeps the division in face_z() finite.
    return Vec3(std::max(r.y, 0.005), r.z, r.w);
}

Vec3 QuimoModel::surface(double y, double phi) {
    const Vec3 p = profile(y);
    const double w = p.x, zf = p.y, zb = p.z, c = std::cos(phi), depth = zf - zb;
    // Both branches give zf - 0.48 * depth at the sides, so front and back meet without a step. At
    // y = -0.045 z runs from 0.347 in front through 0.161 at the side to -0.04 behind. The power
    // 1.35 makes the front flatter than an ellipse.
    const double z = c >= 0.0 ? zf - 0.48 * depth * std::pow(1.0 - c, 1.35) : zf - 0.48 * depth + 0.52 * depth * c;
    return Vec3(w * std::sin(phi), y, z);
}

// Solves the front branch of surface() for x instead of phi, so the two formulas must change
// together. At x = 0.115, y = -0.045, q is 0.5 and z is 0.347 - 0.012 = 0.335. Clamping q gives
// the side's z beyond the edge instead of the root of a negative number.
double QuimoModel::face_z(double x, double y) {
    const Vec3 p = profile(y);
    const double q = std::min(std::abs(x) / p.x, 1.0);
    const double c = std::sqrt(1.0 - q * q);
    return p.y - 0.48 * (p.y - p.z) * std::pow(1.0 - c, 1.35);
}

std::unique_ptr<Node3D> QuimoModel::build_head(bool with_hood) {
    auto head = std::make_unique<Node3D>("QuimoHead");
    HeadMaterials m;
    auto face = ShaderMaterial::create(FACE_SHADER);
    if (auto art = AssetImages::texture(FACE_ART, "QuimoModel", 512)) face->set_shader_parameter("face_art", art);
    // The same skin colour is written again for the nose below and for the hands in build();
    // change all three together.
    face->set_shader_parameter("skin", Color::html("f5b57b"));
    m.face = face;
    m.ink = standard("172335", 0.9);
    m.skin = standard("f5b57b", 0.84);
    m.gold = standard("efb638", 0.79);
    m.gold_edge = standard("875026", 0.88);
    m.highlight = standard("fff4dc", 0.6);
    m.nostril = standard("be7b52", 0.9);
    if (with_hood) {
        auto hood_mat = ShaderMaterial::create(HOOD_SHADER);
        if (auto dino = AssetImages::texture(DINO_ART, "QuimoModel", 256)) hood_mat->set_shader_parameter("dino", dino);
        m.hood = hood_mat;
        m.binding = standard("3a5282", 0.82);
        hood(head.get(), m);
    }
    // The face is cut only when a hood is there to surround the gap.
    head_surface(head.get(), with_hood, m.face);
    face_features(head.get(), m);
    Node3D* hair = head->create_child<Node3D>("QuimoHair");
    if (with_hood)
        hooded_hair(hair, m);
    else
        fringe(hair, m);
    VehicleGeometry::merge_solids(head.get());
    return head;
}

std::unique_ptr<Node3D> QuimoModel::build() {
    auto root = std::make_unique<Node3D>("MainCharacterQuimo");
    auto clothes = ShaderMaterial::create(CLOTHES_SHADER);
    clothes->set_shader_parameter("jacket", Color::html("203b68"));
    clothes->set_shader_parameter("lime", Color::html("a4d82d"));
    const MatPtr ink = standard("172335", 0.9), pants = standard("27394d", 0.88), skin = standard("f5b57b", 0.84);
    Node3D* r = root.get();
    FleetParts::ellipsoid(r, Vec3(0, 0.66, -0.16), Vec3(0.235, 0.23, 0.205), clothes);
    FleetParts::ellipsoid(r, Vec3(0, 0.47, -0.12), Vec3(0.22, 0.13, 0.2), pants);
    for (double s : {-1.0, 1.0}) {
        // Thigh and shin share the knee point, as the two arm capsules share the elbow, so the
        // limbs bend without a gap.
        FleetParts::capsule(r, Vec3(s * 0.14, 0.43, -0.13), Vec3(s * 0.17, 0.32, 0.29), 0.085, pants);
        FleetParts::capsule(r, Vec3(s * 0.17, 0.32, 0.29), Vec3(s * 0.17, 0.24, 0.53), 0.067, pants);
        FleetParts::ellipsoid(r, Vec3(s * 0.17, 0.22, 0.57), Vec3(0.085, 0.065, 0.14), ink);
        FleetParts::capsule(r, Vec3(s * 0.2, 0.76, -0.07), Vec3(s * 0.27, 0.62, 0.17), 0.071, clothes);
        FleetParts::capsule(r, Vec3(s * 0.27, 0.62, 0.17), Vec3(s * 0.14, 0.64, 0.43), 0.067, clothes);
        FleetParts::ellipsoid(r, Vec3(s * 0.13, 0.65, 0.46), Vec3(0.067, 0.07, 0.062), skin);
    }
    // Merged before the head is added, so the head stays a separate "QuimoHead" node that
    // join_head() can find.
    VehicleGeometry::merge_solids(r);
    std::unique_ptr<Node3D> head = build_head(true);
    head->set_position(Vec3(0, 1.13, -0.2));
    root->add_child(std::move(head));
    return root;
}
