/*
 * Adds finished body parts to a vehicle root, working from a few dimensions or, for the body
 * shell, from a model file. The functions share one pattern: compute rings or outlines of points,
 * then hand them to the loft, polygon and solid helpers with the caller's material. The arch liner
 * depends on earlier calls, because it searches the root for a liner already there and extends
 * that mesh. A null root makes the building functions return without effect.
 */
#include "models/coachwork_details.h"

#include "engine/core/log.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/mesh_instance_3d.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace {

// Smoothstep from 0 at e0 to 1 at e1, flat at both ends; e0 and e1 must differ. Between 0.72 and
// 0.86 the middle, 0.79, gives 0.5.
double smooth_d(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

}  // namespace

// Loads the file into a temporary scene and hangs its meshes on new nodes under root. The scene is
// destroyed on return, while the meshes live on because the new nodes share them. A result of 0
// means a null root, a file that did not load or a scene without meshes.
int CoachworkDetails::shell(Node3D* root, const std::string& kind, std::shared_ptr<Material> paint) {
    if (!root) return 0;
    char path[256];
    std::snprintf(path, sizeof path, SHELL_PATH, kind.c_str());
    std::string file = AssetImages::resolve(path);
    if (file.empty()) file = GltfSceneLoader::resolve_path(path);
    std::unique_ptr<Node3D> scene = file.empty() ? nullptr : GltfSceneLoader::instantiate(file);
    if (!scene) {
        // Each thread keeps its own set, so no lock is needed and a kind can be logged once per
        // thread.
        thread_local std::set<std::string> warned;
        if (warned.insert(kind).second) log_warn("Karosserie '%s' fehlt, Fahrzeug ohne Schale", path);
        return 0;
    }
    int added = 0;
    std::function<void(Node*)> walk = [&](Node* n) {
        if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->get_mesh()) {
            MeshInstance3D* copy = VehicleGeometry::mesh_instance(root, mi->get_mesh(), paint, "ContinuousCoachwork");
            copy->set_transform(mi->get_transform());
            ++added;
        }
        for (Node* c : n->get_children()) walk(c);
    };
    walk(scene.get());
    return added;
}

std::vector<Vec2> CoachworkDetails::smooth_roof(const std::vector<Vec2>& p) {
    const size_t n = p.size();
    if (n < 2) return p;
    std::vector<double> d(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) d[i] = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x);
    // Harmonic mean of the slopes on both sides of a point, which leans to the flatter one: 1 and
    // 3 give 1.5, not 2. Slopes of opposite sign, or a zero slope, give 0, so a peak stays flat on
    // top; the same test keeps a + b from being zero in the division.
    auto t = [](double a, double b) { return a * b <= 0.0 ? 0.0 : 2.0 * a * b / (a + b); };
    std::vector<Vec2> out;
    out.reserve(8 * (n - 1) + 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        double m0 = i == 0 ? d[i] : t(d[i - 1], d[i]);
        double m1 = i + 2 == n ? d[i] : t(d[i], d[i + 1]);
        double dz = p[i + 1].x - p[i].x;
        for (int j = 0; j < 8; ++j) {
            double s = j / 8.0, s2 = s * s, s3 = s2 * s;
            double y = (2 * s3 - 3 * s2 + 1) * p[i].y + (s3 - 2 * s2 + s) * dz * m0 + (-2 * s3 + 3 * s2) * p[i + 1].y +
                       (s3 - s2) * dz * m1;
            out.emplace_back(p[i].x + s * dz, y);
        }
    }
    out.push_back(p.back());
    return out;
}

void CoachworkDetails::wheel_liner(Node3D* root, double side, const Vec3& hub, double radius, double inner_x,
                                   double outer_x) {
    if (!root) return;
    // The first liner of a model gets the group; later ones join its mesh and material, so all
    // the arches of a car are one draw.
    MeshInstance3D* first = nullptr;
    for (Node* child : root->get_children())
        if (child->get_name().rfind("InnerArch_", 0) == 0)
            if (auto* m = child->find_child_as<MeshInstance3D>("BodyAndDetails", false); m && m->get_mesh()) first = m;
    // For a later liner the group is this local node: its geometry is built, merged into the first
    // liner's mesh and then discarded with the node, so the root gains no child.
    Node3D scratch("InnerArch");
    Node3D* g = first ? &scratch : root->add_child(std::make_unique<Node3D>("InnerArch_" + std::to_string(root->get_child_count())));
    std::shared_ptr<Material> dark;
    if (first && first->get_mesh()->get_surface_count() == 1) dark = first->get_mesh()->surface_get_material(0);
    if (!dark) {
        auto fresh = VehicleGeometry::material(Color::html("18212a"), 0.95);
        fresh->cull_mode = StandardMaterial::CullMode::DISABLED;
        dark = fresh;
    }
    auto arc = [&](double x, double a) {
        return Vec3(x, hub.y + std::sin(a) * radius, hub.z + std::cos(a) * radius);
    };
    std::vector<Vec3> outer, inner;
    for (int k = 0; k <= 48; ++k) {
        double a = (15.0 + k * 150.0 / 48.0) * PI / 180.0;
        outer.push_back(arc(side * outer_x, a));
        inner.push_back(arc(side * inner_x, a));
    }
    FleetParts::loft(g, {outer, inner}, dark, false);
    std::vector<Vec3> wall;
    // The wall spans 198 degrees, from 9 below the hub's level in front to 9 below it behind,
    // while the band above covers 15 to 165. Angle 0 points forward and 90 up.
    for (int k = 0; k <= 64; ++k) wall.push_back(arc(side * inner_x, (-9.0 + k * 198.0 / 64.0) * PI / 180.0));
    VehicleGeometry::polygon(g, wall, dark, Vec3(side, 0, 0));
    // Band and wall share the material: one mesh, one draw.
    VehicleGeometry::merge_solids(g);
    if (!first) return;
    if (auto* joined = g->find_child_as<MeshInstance3D>("BodyAndDetails", false); joined && joined->get_mesh())
        first->get_mesh()->merge(*joined->get_mesh(), joined->get_transform());
}

void CoachworkDetails::mirror(Node3D* root, double side, double anchor_x, const Vec3& at,
                              std::shared_ptr<Material> paint, std::shared_ptr<Material> trim) {
    if (!root) return;
    VehicleGeometry::bar(root, Vec3(side * anchor_x, at.y - 0.025, at.z), Vec3(side * (at.x - 0.06), at.y - 0.01, at.z),
                         0.04, trim);
    // Octagon in unit coordinates, scaled by each ring's half width and half height; a ring entry
    // is (z offset, half width, half height).
    static const Vec2 OCT[8] = {{-0.7, -1}, {0.7, -1}, {1, -0.6}, {1, 0.6}, {0.7, 1}, {-0.7, 1}, {-1, 0.6}, {-1, -0.6}};
    static const Vec3 RINGS[4] = {{-0.115, 0.111, 0.052}, {-0.09, 0.125, 0.06}, {0.045, 0.112, 0.053},
                                  {0.11, 0.067, 0.032}};
    std::vector<std::vector<Vec3>> rings;
    for (const Vec3& r : RINGS) {
        std::vector<Vec3> ring;
        for (const Vec2& o : OCT) ring.emplace_back(side * (at.x + o.x * r.y), at.y + o.y * r.z, at.z + r.x);
        // Multiplying x by side mirrors the outline and with it the point order; reversing one
        // side makes the faces of both mirrors point the same way, outwards.
        if (side > 0) std::reverse(ring.begin(), ring.end());
        rings.push_back(ring);
    }
    FleetParts::loft(root, rings, paint, true);
    VehicleGeometry::solid(root, Vec3(side * at.x, at.y, at.z - 0.122), Vec3(0.212, 0.1, 0.015), trim, 0.022);
    // One glass for every mirror of every vehicle (nothing repaints it), so a car's two mirror
    // panes merge into one draw.
    static const std::shared_ptr<Material> glass = [] {
        auto g = FleetParts::glass();
        g->set_name("MirrorGlass");
        return g;
    }();
    std::vector<Vec3> pane;
    // The corner offsets are not multiplied by side: the pane is symmetric, and this way both
    // sides keep the same point order for a face towards the rear.
    for (const Vec2& c : {Vec2(-0.093, -0.036), Vec2(0.093, -0.036), Vec2(0.093, 0.036), Vec2(-0.093, 0.036)})
        pane.emplace_back(side * at.x + c.x, at.y + c.y, at.z - 0.133);
    VehicleGeometry::polygon(root, VehicleGeometry::rounded_points(pane, 0.013), glass, Vec3(0, 0, -1));
}

void CoachworkDetails::touring_spoiler(Node3D* root, std::shared_ptr<Material> paint, std::shared_ptr<Material> trim) {
    if (!root) return;
    for (double side : {-1.0, 1.0}) {
        VehicleGeometry::solid(root, Vec3(side * 0.55, 0.998, -2.07), Vec3(0.13, 0.035, 0.2), paint, 0.017);
        MeshInstance3D* ped =
            VehicleGeometry::solid(root, Vec3(side * 0.55, 1.045, -2.08), Vec3(0.055, 0.1, 0.11), trim, 0.012);
        ped->set_rotation(Vec3(-12.0 * PI / 180.0, 0, 0));
    }
    static const Vec2 SECTION[6] = {{1.083, -1.95}, {1.11, -1.98}, {1.128, -2.17},
                                    {1.111, -2.2},  {1.083, -2.16}, {1.067, -1.98}};
    std::vector<std::vector<Vec3>> rings;
    for (int k = 0; k <= 48; ++k) {
        double x = -0.86 + k * 1.72 / 48.0;
        // The wing is uniform up to 0.72 from the middle and changes over the last 0.14. At the
        // very tip the section shrinks to 0.73 of its depth around z = -2.08 and rises by 0.008,
        // so the rear edge moves from -2.2 to about -2.168.
        double tip = smooth_d(0.72, 0.86, std::abs(x));
        double pull = 1.0 + (0.73 - 1.0) * tip;
        std::vector<Vec3> ring;
        for (const Vec2& s : SECTION) ring.emplace_back(x, s.x + 0.008 * tip, -2.08 + (s.y + 2.08) * pull);
        rings.push_back(ring);
    }
    FleetParts::loft(root, rings, paint, true);
}
