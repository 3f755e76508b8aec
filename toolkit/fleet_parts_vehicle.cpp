// FleetParts: the vehicle materials, the fenders and the wheel.
#include "toolkit/fleet_parts.h"

#include "engine/render/cylinder_mesh.h"
#include "engine/render/mesh_lod.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/surface_builder.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <map>
#include <tuple>

namespace {

// Coarse lists for a surface turned about a local axis in `segments` equal steps (a tyre, a rim):
// each list keeps every `k`th step and moves the vertices between onto the kept step before them
// (the one with the same place along the axis, the same radius and a normal as steep to the axis),
// so the kept vertices stay on the surface and only the outline's polygon coarsens. A list's
// error is eight times the farthest the coarser polygon lies inside the circle: twice as the
// renderer's clustered lists count their cells, twice again as the wheel shader paints tread,
// sidewall ring and rim lip by the distance from the axle, which shrinks between the corners (a
// few steps round would band them), and twice more as a round outline shows its corners long
// before the ±3 pixels a clustered part may move. Vertices off the step pattern stay where they
// are. After them come the renderer's clustered lists that are coarser still (a far tyre is a few
// triangles).
std::vector<Mesh::Lod> turned_levels(const SurfaceArrays& a, int axis, int segments, std::initializer_list<int> keep) {
    std::vector<Mesh::Lod> out;
    const size_t n = a.positions.size();
    if (a.indices.empty() || segments < 6 || a.normals.size() != n) return out;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const double step = TAU / segments;
    // Per vertex: its step (-1 off the pattern, as the centre of a cap) and where it sits on the
    // turned section: along the axis, the radius, and the normal's share along the axis (a cap's
    // rim apart from the side's at the same place).
    std::vector<int> at(n, -1);
    std::vector<glm::dvec3> section(n);
    std::vector<std::vector<uint32_t>> on_step{size_t(segments)};
    double radius = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const glm::dvec3 p(a.positions[i]);
        const double r = std::hypot(p[u], p[v]);
        radius = std::max(radius, r);
        if (r < 1e-6) continue;
        const double exact = std::atan2(p[v], p[u]) / step;
        const int j = int(std::lround(exact));
        if (std::abs(exact - j) > 1e-3) continue;
        at[i] = ((j % segments) + segments) % segments;
        section[i] = glm::dvec3(p[axis], r, a.normals[i][axis]);
        on_step[size_t(at[i])].push_back(uint32_t(i));
    }
    const double near = 1e-4 * std::max(radius, 1e-6);
    size_t before = a.indices.size();
    for (int k : keep) {
        if (k < 2 || segments % k != 0) continue;
        std::vector<uint32_t> rep(n);
        bool whole = true;
        for (size_t i = 0; i < n && whole; ++i) {
            rep[i] = uint32_t(i);
            if (at[i] < 0 || at[i] % k == 0) continue;
            // The vertex of the kept step at the same place on the section, its normal the closest
            // (a seam's vertices lean to their own side; a cap's rim stands apart from the side's).
            double best = 0.5;
            whole = false;
            for (uint32_t c : on_step[size_t(at[i] / k * k)]) {
                const glm::dvec3 d = glm::abs(section[c] - section[i]);
                if (d.x > near || d.y > near || d.z >= best) continue;
                rep[i] = c;
                best = d.z;
                whole = true;
            }
        }
        if (!whole) break;  // a vertex with nowhere to go: the list would tear
        std::vector<uint32_t> coarse;
        for (size_t t = 0; t + 2 < a.indices.size(); t += 3) {
            uint32_t i0 = a.indices[t], i1 = a.indices[t + 1], i2 = a.indices[t + 2];
            if (i0 >= n || i1 >= n || i2 >= n) continue;
            i0 = rep[i0], i1 = rep[i1], i2 = rep[i2];
            if (i0 == i1 || i1 == i2 || i0 == i2) continue;
            coarse.insert(coarse.end(), {i0, i1, i2});
        }
        if (coarse.empty() || coarse.size() >= before) continue;
        before = coarse.size();
        out.push_back({std::move(coarse), float(8.0 * radius * (1.0 - std::cos(PI / (segments / k))))});
    }
    if (out.empty()) return out;
    for (Mesh::Lod& l : coarse_levels(a, LOD_DERIVED_LEVELS))
        if (l.error > out.back().error && l.indices.size() < out.back().indices.size()) out.push_back(std::move(l));
    if (out.size() > size_t(LOD_OWN_LEVELS)) out.resize(size_t(LOD_OWN_LEVELS));
    return out;
}

// A section point (x, r) swept to angle `a` about the wheel axis; x is taken as it is.
Vec3 swept(double side, double x, double r, double a, const Vec3& centre, bool relative_x) {
    return Vec3((relative_x ? centre.x : 0.0) + side * x, centre.y + std::sin(a) * r, centre.z + std::cos(a) * r);
}

}  // namespace

std::shared_ptr<ShaderMaterial> FleetParts::paint(const std::string& color, const std::string& accent, int style,
                                                  double split, double length) {
    auto m = ShaderMaterial::create(PAINT_SHADER);
    m->set_name("FleetPaint");
    m->set_shader_parameter("primary", Color::html(color));
    m->set_shader_parameter("secondary", Color::html(accent));
    m->set_shader_parameter("body_style", style);
    m->set_shader_parameter("lower_split", split);
    m->set_shader_parameter("unit_length", length);
    return m;
}

std::shared_ptr<ShaderMaterial> FleetParts::glass() {
    auto m = ShaderMaterial::create(GLASS_SHADER);
    m->set_name("FleetGlass");
    return m;
}

std::shared_ptr<StandardMaterial> FleetParts::trim() {
    auto m = VehicleGeometry::material(Color::html("24303b"), 0.79);
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

MeshInstance3D* FleetParts::_fender(Node* parent, double side, const std::vector<std::vector<Vec3>>& rows,
                                    std::shared_ptr<Material> material, bool caps) {
    if (!parent) return nullptr;
    SurfaceBuilder sb;
    sb.begin();
    bool plus = side >= 0.0;
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const auto& r0 = rows[i];
        const auto& r1 = rows[i + 1];
        size_t n = std::min(r0.size(), r1.size());
        for (size_t j = 0; j < n; ++j) {
            size_t k = (j + 1) % n;
            // The sections run clockwise seen from the front, so the quads are listed from k to j
            // (mirrored on the -X side) to keep the drawn side outside.
            if (plus)
                VehicleGeometry::face(sb, r0[k], r1[k], r1[j], r0[j]);
            else
                VehicleGeometry::face(sb, r0[j], r1[j], r1[k], r0[k]);
        }
    }
    if (caps && !rows.empty()) {
        sb.set_smooth_group(SurfaceBuilder::FLAT);
        for (int end = 0; end < 2; ++end) {
            const auto& row = end == 0 ? rows.front() : rows.back();
            int n = int(row.size());
            bool forward = (end == 0 && !plus) || (end == 1 && plus);
            for (int j = 0; j <= n / 2 - 2; ++j) {
                int k = n - 1 - j;
                if (forward)
                    VehicleGeometry::face(sb, row[j], row[j + 1], row[k - 1], row[k]);
                else
                    VehicleGeometry::face(sb, row[k], row[k - 1], row[j + 1], row[j]);
            }
        }
        sb.set_smooth_group(0);
    }
    sb.index();
    sb.generate_normals();
    Node* group = parent->get_node_or_null("Fenders");
    if (!group) group = parent->add_child(std::make_unique<Node3D>("Fenders"));
    std::string name = "IntegratedFender_" + std::to_string(group->get_child_count());
    MeshInstance3D* node = VehicleGeometry::mesh_instance(group, sb.commit(), std::move(material), name);
    if (node) node->set_meta("vehicle_fender", true);
    return node;
}

void FleetParts::arch(Node* parent, double side, double axle, double body_half_width, double radius,
                      std::shared_ptr<Material> material, double tire_width, double inset) {
    const double R = radius;
    Vec3 centre(side * (body_half_width - inset), R, axle);
    double inner = body_half_width - 0.045;
    double outer = std::abs(centre.x) + tire_width / 2.0 + 0.018;
    const Vec2 section[6] = {{inner, R + 0.045},
                             {inner + 0.35 * (outer - inner), R + 0.055},
                             {outer - 0.015, R + 0.044},
                             {outer + 0.004, R + 0.018},
                             {outer + 0.004, R - 0.018},
                             {outer - 0.012, R - 0.026}};
    const Vec2 root(inner, R + 0.045);
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i <= 48; ++i) {
        double t = i / 48.0;
        double a = deg_to_rad(lerp(18.0, 162.0, t));
        double taper = smoothstep(0.0, 0.14, t) * smoothstep(0.0, 0.14, 1.0 - t);
        std::vector<Vec3> row;
        for (const Vec2& s : section) {
            Vec2 p = glm::mix(root, s, taper);
            row.push_back(swept(side, p.x, p.y, a, centre, false));
        }
        rows.push_back(std::move(row));
    }
    _fender(parent, side, rows, std::move(material), false);
}

MeshInstance3D* FleetParts::road_fender(Node* parent, double side, const Vec3& center, double radius,
                                        double tire_width, double body_half_width,
                                        std::shared_ptr<Material> material, double sill) {
    const double R = radius;
    double inner = body_half_width - 0.045;
    double outer = std::abs(center.x) + tire_width / 2.0 + 0.024;
    const Vec2 section[8] = {{inner, R + 0.145},         {inner + 0.42 * (outer - inner), R + 0.105},
                             {outer - 0.012, R + 0.054}, {outer, R + 0.02},
                             {outer, R - 0.016},         {outer - 0.014, R - 0.012},
                             {outer - 0.02, R + 0.03},   {inner, R + 0.125}};
    double c = clampd((sill - center.y) / (R + 0.145), -0.9, 0.0);
    double start = std::asin(c), end = PI - start;
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i <= 64; ++i) {
        double t = i / 64.0;
        double a = lerp(start, end, t);
        double blend = smoothstep(sill, center.y + 0.85 * R, center.y + std::sin(a) * R);
        std::vector<Vec3> row;
        for (const Vec2& s : section) {
            double x = lerp(body_half_width - 0.006, s.x, blend);
            Vec3 p = swept(side, x, s.y, a, center, false);
            p.y = std::max(p.y, sill);
            row.push_back(p);
        }
        rows.push_back(std::move(row));
    }
    MeshInstance3D* node = _fender(parent, side, rows, std::move(material), false);
    if (node) node->set_meta("full_height_radlauf", true);
    return node;
}

MeshInstance3D* FleetParts::cycle_fender(Node* parent, double side, const Vec3& center, double radius,
                                         double tire_width, std::shared_ptr<Material> material, const Vec2& angles,
                                         bool rounded_ends) {
    const double R = radius;
    double half = tire_width / 2.0;
    double span = half + 0.025;
    std::vector<Vec2> section;
    if (rounded_ends) {
        for (int layer = 0; layer < 2; ++layer) {
            double lift = layer == 0 ? 0.012 : 0.0;
            for (int i = 0; i <= 16; ++i) {
                double u = (i - 8) / 8.0;
                if (layer == 1) u = -u;
                section.push_back({u * span, R + 0.025 + 0.03 * std::sqrt(std::max(0.0, 1.0 - u * u)) + lift});
            }
        }
    } else {
        section = {{-half - 0.026, R + 0.025}, {-half - 0.026, R + 0.06}, {-half + 0.015, R + 0.073},
                   {half - 0.015, R + 0.073},  {half + 0.026, R + 0.06},  {half + 0.026, R + 0.025},
                   {half + 0.012, R + 0.025},  {half + 0.008, R + 0.05},  {-half - 0.008, R + 0.05},
                   {-half - 0.012, R + 0.025}};
    }
    std::vector<std::vector<Vec3>> rows;
    for (int i = 0; i <= 48; ++i) {
        double p = i / 48.0;
        std::vector<Vec3> row;
        for (const Vec2& s : section) {
            double inset = 0.0;
            if (rounded_ends) {
                double q = s.x / span;
                inset = rad_to_deg(span / R) * (1.0 - std::sqrt(std::max(0.0, 1.0 - q * q)));
            }
            double a = deg_to_rad(lerp(angles.x + inset, angles.y - inset, p));
            row.push_back(swept(side, s.x, s.y, a, center, true));
        }
        rows.push_back(std::move(row));
    }
    return _fender(parent, side, rows, std::move(material), true);
}

Node3D* FleetParts::wheel(Node* parent, const Vec3& position, const std::string& name, double radius, double width,
                          const Color& rim_color, int style) {
    if (!parent) return nullptr;
    Node3D* pivot = parent->add_child(std::make_unique<Node3D>(name));
    pivot->set_position(position);
    const WheelMeshes& meshes = _wheel_meshes(radius, width, rim_color);
    MeshInstance3D* tire = VehicleGeometry::mesh_instance(pivot, meshes.tire, nullptr, "Tire");
    MeshInstance3D* rim = VehicleGeometry::mesh_instance(pivot, meshes.rim, nullptr, "Rim");
    rim->set_rotation(Vec3(0.0, 0.0, PI * 0.5));
    Dictionary params;
    params.set("rim_color", rim_color);
    params.set("wheel_style", style);
    for (MeshInstance3D* part : {tire, rim}) {
        part->set_meta("vehicle_wheel_shader", std::string(WHEEL_SHADER));
        part->set_meta("wheel_parameters", params);
    }
    return pivot;
}

const FleetParts::WheelMeshes& FleetParts::_wheel_meshes(double radius, double width, const Color& rim_color) {
    // Wheels of one size and rim colour share their tyre and rim meshes (the four of a car, and
    // every car of a kind), so that the renderer can draw them together.
    thread_local std::map<std::tuple<double, double, float, float, float>, WheelMeshes> built;
    WheelMeshes& meshes = built[{radius, width, rim_color.r, rim_color.g, rim_color.b}];
    if (meshes.tire) return meshes;
    static const Vec2 PROFILE[8] = {{-0.5, 0.67}, {-0.48, 0.85}, {-0.37, 0.98}, {-0.26, 1.0},
                                    {0.26, 1.0},  {0.37, 0.98},  {0.48, 0.85},  {0.5, 0.67}};
    SurfaceBuilder sb;
    sb.begin();
    auto at = [&](const Vec2& p, double a) {
        return Vec3(p.x * width, std::cos(a) * p.y * radius, std::sin(a) * p.y * radius);
    };
    constexpr int TIRE_STEPS = 36, RIM_STEPS = 32;
    for (int band = 0; band < 7; ++band) {
        const Vec2& p = PROFILE[band];
        const Vec2& q = PROFILE[band + 1];
        for (int i = 0; i < TIRE_STEPS; ++i) {
            double a = TAU * i / TIRE_STEPS, a2 = TAU * (i + 1) / TIRE_STEPS;
            VehicleGeometry::face(sb, at(p, a), at(p, a2), at(q, a2), at(q, a));
        }
    }
    sb.index();
    sb.generate_normals();
    auto tire_mat = VehicleGeometry::material(TIRE_COLOR, 0.9);
    tire_mat->set_name("carTire");
    sb.set_material(tire_mat);
    meshes.tire = sb.commit();
    // Round parts seen from afar need fewer steps round: a far car's wheels keep their outline.
    meshes.tire->surface_set_lods(0, turned_levels(meshes.tire->surface_get_arrays(0), 0, TIRE_STEPS, {2, 3}));
    auto rim_mat = VehicleGeometry::material(rim_color, 0.53);
    rim_mat->set_name("carRim");
    auto rim = std::make_shared<CylinderMesh>(RIM_SHARE * radius, RIM_SHARE * radius, 1.015 * width, RIM_STEPS, 1, true, true);
    rim->set_material(rim_mat);
    rim->surface_set_lods(0, turned_levels(rim->surface_get_arrays(0), 1, RIM_STEPS, {2, 4}));
    meshes.rim = rim;
    return meshes;
}

namespace {

// Standard materials that look alike on a wheel (the wheel look reads these).
bool same_wheel_material(const Material* a, const Material* b) {
    if (a == b) return true;
    auto* x = dynamic_cast<const StandardMaterial*>(a);
    auto* y = dynamic_cast<const StandardMaterial*>(b);
    return x && y && x->get_name() == y->get_name() && x->albedo_color == y->albedo_color &&
           x->albedo_texture == y->albedo_texture && x->roughness == y->roughness && x->metallic == y->metallic;
}

// The per-axis factor that takes `from` onto `to`, if `to` is `from` scaled along its axes.
bool scaled_copy(const Mesh& from, const Mesh& to, Vec3& factor) {
    if (from.get_surface_count() != to.get_surface_count()) return false;
    const Aabb a = from.get_aabb(), b = to.get_aabb();
    for (int i = 0; i < 3; ++i) {
        if (a.size[i] <= 1e-9) return false;
        factor[i] = b.size[i] / a.size[i];
    }
    for (int s = 0; s < from.get_surface_count(); ++s) {
        const SurfaceArrays& p = from.surface_get_arrays(s);
        const SurfaceArrays& q = to.surface_get_arrays(s);
        if (p.positions.size() != q.positions.size() || p.indices != q.indices || p.uvs.size() != q.uvs.size() ||
            !same_wheel_material(from.surface_get_material(s).get(), to.surface_get_material(s).get()))
            return false;
        for (size_t i = 0; i < p.positions.size(); ++i)
            if (glm::length(Vec3(p.positions[i]) * factor - Vec3(q.positions[i])) > 1e-5 * glm::length(b.size)) return false;
    }
    return true;
}

bool wheel_pivot(const Node* n) {
    std::string head = n->get_name().substr(0, 5);
    for (char& c : head) c = char(std::tolower(static_cast<unsigned char>(c)));
    return head == "wheel";
}

}  // namespace

void FleetParts::share_wheel_sizes(Node* root) {
    if (!root) return;
    std::vector<MeshInstance3D*> firsts;
    std::vector<Node*> todo;
    for (Node* c : root->get_children())
        if (wheel_pivot(c)) todo.push_back(c);
    std::vector<MeshInstance3D*> parts;
    while (!todo.empty()) {
        Node* n = todo.front();
        todo.erase(todo.begin());
        for (Node* c : n->get_children()) todo.push_back(c);
        if (auto* m = cast<MeshInstance3D>(n); m && m->get_mesh() && m->get_mesh()->get_surface_count() > 0 &&
                                              !m->get_material_override() && m->get_surface_override_material_count() == 0)
            parts.push_back(m);
    }
    for (MeshInstance3D* part : parts) {
        for (MeshInstance3D* first : firsts) {
            Vec3 factor;
            if (first->get_mesh() == part->get_mesh() ||
                first->get_meta("vehicle_wheel_shader").as_string() != part->get_meta("vehicle_wheel_shader").as_string() ||
                !scaled_copy(*first->get_mesh(), *part->get_mesh(), factor))
                continue;
            const bool tyre = part->get_name() == "Tire";
            if (!tyre && !(first->get_meta("wheel_parameters") == part->get_meta("wheel_parameters"))) continue;
            Basis b = part->get_basis();
            for (int i = 0; i < 3; ++i) b[i] *= factor[i];
            part->set_basis(b);
            part->set_mesh(first->get_mesh());
            if (tyre && first->has_meta("wheel_parameters")) part->set_meta("wheel_parameters", first->get_meta("wheel_parameters"));
            break;
        }
        if (std::find(firsts.begin(), firsts.end(), part) == firsts.end() &&
            std::none_of(firsts.begin(), firsts.end(), [&](MeshInstance3D* f) { return f->get_mesh() == part->get_mesh(); }))
            firsts.push_back(part);
    }
}
