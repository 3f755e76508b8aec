/*
 * Builds the police car once as a node tree, stores it as a template and serves later calls with
 * copies. The build names its materials so that PaintJobs::apply can repaint body, cabin and door
 * marks afterwards. Shell, cabin, lamps and trim come first and are merged, then the mirror panes
 * join the cabin glass; the wheels follow on pivots of their own, and the length is measured last.
 * Front is +Z, and side is +1 on the left (+X) and -1 on the right.
 */
#include "models/police_model.h"

#include "engine/core/log.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/surface_builder.h"
#include "models/coachwork_details.h"
#include "models/fleet_cabin.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "models/model_templates.h"
#include "toolkit/vehicle_geometry.h"

#include <cassert>
#include <cmath>
#include <cstdio>

namespace {

using MatPtr = std::shared_ptr<Material>;

// Smooth step from 0 at e0 to 1 at e1, level at both ends and clamped outside; e0 and e1 must
// differ. Halfway, t = 0.5 gives 0.25 * 2 = 0.5.
double smooth_d(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

std::string picture(const char* name) {
    char path[160];
    std::snprintf(path, sizeof path, PoliceModel::PICTURES, name);
    return path;
}

// A flat picture quad facing +Z (half a turn for the rear). Lamp pictures make a lamp lens.
void panel(Node3D* root, const Vec3& at, const Vec2& size, const std::string& name, bool rear, bool flip) {
    // rfind with start 0 tests for a prefix, so headlamp_refined is a lamp and grille an ordinary
    // panel. The picture's name thus decides the material, the node name and the meta entry.
    const bool lamp = name.rfind("headlamp", 0) == 0 || name.rfind("taillamp", 0) == 0;
    auto tex = AssetImages::texture(picture(name.c_str()), "PoliceModel", 256);
    MatPtr mat;
    if (lamp) {
        auto m = ShaderMaterial::create(FleetParts::LAMP_SHADER);
        if (tex) m->set_shader_parameter("lens", tex);
        m->set_shader_parameter("rear_lamp", name.rfind("taillamp", 0) == 0);
        if (flip) m->set_shader_parameter("flip_lens", true);
        mat = m;
    } else {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo_color = Color(1, 1, 1, 1);
        m->albedo_texture = tex;
        m->roughness = 0.52;
        mat = m;
    }
    MeshInstance3D* node = VehicleGeometry::mesh_instance(root, std::make_shared<QuadMesh>(size), mat,
                                                          lamp ? (rear ? "TailLamp" : "Headlamp") : "DetailPanel");
    node->set_position(at);
    if (rear) node->set_rotation(Vec3(0, PI, 0));
    if (lamp) node->set_meta("police_lamp", true);
}

std::shared_ptr<StandardMaterial> wordmark_material() {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = Color(1, 1, 1, 1);
    m->albedo_texture = AssetImages::texture(PoliceModel::WORDMARK, "PoliceModel", 512);
    m->roughness = 0.7;
    m->transparency = StandardMaterial::Transparency::ALPHA_DEPTH_PRE_PASS;
    m->texture_filter = StandardMaterial::TextureFilter::LINEAR_MIPMAP_ANISOTROPIC;
    return m;
}

// The door wordmark follows the body side's slope and its bulges round the wheel arches.
// Both doors' marks share one material, so that they fold into one surface.
void door_mark(Node3D* root, double side, const std::shared_ptr<StandardMaterial>& m) {
    // Lays a grid of 48 by 8 cells over the door and moves each vertex out to the computed body
    // side. The formula has to match the shell: if the shell's side changes, the mark sinks in or
    // floats.
    SurfaceBuilder sb;
    sb.begin();
    const int cols = 48, rows = 8;
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= cols; ++i) {
            const double s = double(i) / cols, t = double(j) / rows;
            const double z = -0.91 + 1.26 * s, y = 0.5925 + 0.265 * t;
            // Two bell curves centred on the axles at z 1.36 and -1.36; the larger counts. At the
            // mark's rear edge, z = -0.91, the exponent is -(0.45 / 0.52)^2 = -0.75 and the zone
            // 0.47; at the front edge, z = 0.35, only 0.02 is left.
            const double zone = std::max(std::exp(-std::pow((z - 1.36) / 0.52, 2.0)), std::exp(-std::pow((z + 1.36) / 0.52, 2.0)));
            // The bulge is at full strength between y 0.62 and 0.84 and fades out above and below;
            // at the rear edge that is 0.075 * 0.47 = 0.035.
            const double flare = 0.075 * zone * smooth_d(0.34, 0.62, y) * (1.0 - smooth_d(0.84, 1.08, y));
            // The side leans inwards below y 0.78, by 0.035 for each 0.23 of height. The last
            // 0.009 holds the mark clear of the paint, which would otherwise flicker through it.
            const double x = side * (0.945 - 0.035 * (0.78 - y) / 0.23 + flare + 0.009);
            sb.set_normal(Vec3(side, 0, 0));
            // Seen from the left of the car, +Z points to the viewer's left, so u runs against z
            // there and the lettering is not mirrored. v is turned round because the picture's top
            // row is at v = 0.
            sb.set_uv(Vec2(side > 0 ? 1.0 - s : s, 1.0 - t));
            sb.add_vertex(Vec3(x, y, z));
        }
    }
    // Vertex number in the order of the loops above, 49 to a row: column 3 of row 2 is 101.
    auto at = [&](int i, int j) { return j * (cols + 1) + i; };
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < cols; ++i) {
            const int c0 = at(i, j), c1 = at(i + 1, j), c2 = at(i + 1, j + 1), c3 = at(i, j + 1);
            // Mirroring the side turns the triangles round, so the right door lists its corners in
            // the opposite order to face outwards as well.
            if (side > 0) {
                for (int k : {c0, c1, c2, c0, c2, c3}) sb.add_index(k);
            } else {
                for (int k : {c0, c2, c1, c0, c3, c2}) sb.add_index(k);
            }
        }
    }
    VehicleGeometry::mesh_instance(root, sb.commit(), m, "CurvedPoliceMark");
}

// The door mirrors' panes join the cabin glass's surface, marked in UV2, which the police glass
// program draws as the fleet's mirror glass: one call for every pane.
void join_mirror_glass(Node3D* root, const std::shared_ptr<Material>& glass) {
    auto* body = root->find_child_as<MeshInstance3D>("BodyAndDetails", false);
    if (!body || !body->get_mesh()) return;
    const Mesh& mesh = *body->get_mesh();
    int cabin = -1, mirror = -1;
    // The cabin glass is known by its pointer, the mirror panes by name. Unless both are surfaces
    // of this mesh, it is left as it is.
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        const Material* m = mesh.surface_get_material(s).get();
        if (m == glass.get()) cabin = s;
        if (m && m->get_name() == "MirrorGlass") mirror = s;
    }
    if (cabin < 0 || mirror < 0) return;
    auto mark = [&](const Mesh::Surface& part, SurfaceArrays& j) {
        // Relies on the part's positions being at the end of j already; before is then the number
        // of vertices from earlier parts.
        const size_t before = j.positions.size() - part.arrays.positions.size();
        auto put = [&](auto& into, const auto& from, auto fill) {
            if (from.empty() && into.empty()) return;
            // Fills the gap left by parts without this attribute, as the array must match the
            // positions in length. After 100 vertices without UVs, a part of 20 with them yields
            // 100 fills and 20 values; if no part has any, the array stays empty.
            into.resize(before, fill);
            if (from.empty())
                into.resize(j.positions.size(), fill);
            else
                into.insert(into.end(), from.begin(), from.end());
        };
        put(j.uvs, part.arrays.uvs, glm::vec2(0.0f));
        put(j.colors, part.arrays.colors, glm::vec4(1.0f));
        put(j.tangents, part.arrays.tangents, glm::vec4(1, 0, 0, 1));
        // resize fills only the new vertices, so marks of earlier parts stand: 0 for cabin glass,
        // 1 for mirror glass.
        j.uv2s.resize(j.positions.size(), glm::vec2(part.material.get() == glass.get() ? 0.0f : 1.0f, 0.0f));
    };
    body->set_mesh(VehicleGeometry::join_parts(mesh, {std::min(cabin, mirror), std::max(cabin, mirror)}, glass, mark));
}

struct WheelMeshes {
    std::shared_ptr<Mesh> tyre, rim;
};

// One tyre and one rim for all four wheels, so that the renderer draws them together.
WheelMeshes wheel_meshes(const std::shared_ptr<StandardMaterial>& tyre, const std::shared_ptr<StandardMaterial>& rim) {
    // x runs across the tyre, y is the radius. The largest radius, 0.35, equals the pivot's height
    // in wheel, so the tyre just touches y = 0.
    static const Vec2 PROFILE[8] = {{-0.132, 0.24}, {-0.128, 0.3}, {-0.1, 0.342},  {-0.075, 0.35},
                                    {0.075, 0.35},  {0.1, 0.342},  {0.128, 0.3},   {0.132, 0.24}};
    SurfaceBuilder sb;
    sb.begin();
    const int steps = 40;
    auto P = [&](int k, int i) {
        const double a = 2.0 * PI * k / steps;
        return Vec3(PROFILE[i].x, std::cos(a) * PROFILE[i].y, std::sin(a) * PROFILE[i].y);
    };
    for (int k = 0; k < steps; ++k)
        for (int i = 0; i + 1 < 8; ++i) VehicleGeometry::face(sb, P(k, i), P(k + 1, i), P(k + 1, i + 1), P(k, i + 1));
    sb.index();
    sb.generate_normals();
    auto tyre_mesh = sb.commit();
    tyre_mesh->surface_set_material(0, tyre);
    // The rim fills the hole that the profile leaves inside radius 0.24. At 0.267 it is slightly
    // wider than the tyre's 0.264, so its faces are not hidden.
    auto rim_mesh = CylinderMesh::create(0.235, 0.235, 0.267, 32);
    rim_mesh->set_material(rim);
    return {tyre_mesh, rim_mesh};
}

void wheel(Node3D* root, double side, bool front, const WheelMeshes& meshes) {
    const std::string name = std::string("wheel-") + (front ? "front" : "back") + "-" + (side > 0 ? "left" : "right");
    Node3D* pivot = root->create_child<Node3D>(name);
    pivot->set_position(Vec3(side * 0.865, 0.35, front ? 1.36 : -1.36));
    MeshInstance3D* tire = VehicleGeometry::mesh_instance(pivot, meshes.tyre, nullptr, "Tire");
    MeshInstance3D* alloy = VehicleGeometry::mesh_instance(pivot, meshes.rim, nullptr, "AlloyRim");
    // The cylinder stands along Y; a quarter turn about Z lays it along the axle.
    alloy->set_rotation(Vec3(0, 0, PI / 2));
    for (MeshInstance3D* part : {tire, alloy}) part->set_meta("vehicle_wheel_shader", std::string("materials/police_wheel"));
}

}  // namespace

std::unique_ptr<Node3D> PoliceModel::build(const std::string&) {
    // A reference to the template's slot, so the assignment further down fills it for later calls.
    std::unique_ptr<Node>& packed = ModelTemplates::packed("PoliceWagon");
    if (packed) return std::unique_ptr<Node3D>(static_cast<Node3D*>(packed->duplicate().release()));
    auto root = std::make_unique<Node3D>("PoliceWagon");
    _build_model(root.get());
    // Compacting and setting owners come before duplicating, so that the template has the same
    // form as the model this first call returns.
    ModelTemplates::compact(root.get());
    VehicleGeometry::set_owner(root.get(), root.get());
    packed = root->duplicate();
    // With asserts compiled out, a failed packing still returns this car, and the next call builds
    // again.
    if (!packed) log_error("Polizei-Modell konnte nicht gepackt werden");
    assert(packed && "Polizei-Modell konnte nicht gepackt werden");
    return root;
}

FleetCabin::Measures PoliceModel::cabin_measures() {
    FleetCabin::Measures m;
    m.foot = 0.97;
    m.window_out = 0.004;
    m.pane_out = 0.006;
    m.pane_pull = 1.0 - 0.952;
    m.screen_rise = 0.011;
    m.screen_corner = 0.026;
    m.screen_out = 0.011;
    m.screen_out_pane = 0.002;
    return m;
}

void PoliceModel::_build_model(Node3D* root) {
    auto silver = VehicleGeometry::material(Color::html("9dabb4"), 0.56);
    silver->set_name("PoliceSilver");
    // Same colour as silver, but a material of its own: PaintJobs knows PoliceCabinPaint and may
    // recolour the cabin, while mirrors and fittings in PoliceSilver stay silver.
    auto cabin_paint = VehicleGeometry::material(Color::html("9dabb4"), 0.56);
    cabin_paint->set_name("PoliceCabinPaint");
    auto trim = VehicleGeometry::material(Color::html("202c38"), 0.82);
    trim->cull_mode = StandardMaterial::CullMode::DISABLED;
    auto blue = VehicleGeometry::material(Color::html("145bb3"), 0.4);
    auto pale = VehicleGeometry::material(Color::html("d2e3e6"), 0.45);
    auto red = VehicleGeometry::material(Color::html("b93641"), 0.5);
    // One material for both doors; its name is the one PaintJobs::apply looks for when it puts in
    // a design's ink.
    auto wordmark = wordmark_material();
    wordmark->set_name("ServiceWordmark");
    auto body = ShaderMaterial::create("materials/police_body");
    body->set_name("PoliceBodyPaint");
    auto glass = ShaderMaterial::create("materials/police_glass");
    glass->set_name("PoliceGlass");
    auto tyre = VehicleGeometry::material(Color::html("20242b"), 0.9);
    tyre->set_name("carTire");
    auto rim = VehicleGeometry::material(Color::html("b8bec3"), 0.5);
    rim->set_name("carRim");

    CoachworkDetails::shell(root, "police", body);
    static const std::vector<Vec2> PROFILE = {{-2.16, 0.975}, {-2.1, 1.17}, {-1.85, 1.48}, {-1.73, 1.54}, {-1.56, 1.56},
                                              {0.08, 1.56},   {0.2, 1.545}, {0.31, 1.5},   {0.77, 1.075}, {0.83, 0.98}};
    static const std::vector<Vec2> ROOF = CoachworkDetails::smooth_roof(PROFILE);
    // The cabin's sides lean in from its foot at 0.97, its windows are the police glass.
    FleetCabin cab(root, ROOF, 0.975, 0.855, 0.28, cabin_paint, trim, true, cabin_measures());
    // Set before the first window is made and kept as one object, since join_mirror_glass later
    // finds the cabin's surface by this pointer.
    cab.glass = glass;
    cab.windscreen(true, 1.055, 1.475, 0.765, 0.665);
    cab.windscreen(false, 1.055, 1.475, 0.765, 0.665);

    for (double side : {-1.0, 1.0}) {
        // Corners as z and y. The three windows leave gaps of 0.07 (z -0.23 to -0.3) and 0.08 (z
        // -1.1 to -1.18) for the pillars.
        cab.side_window(side, {{0.67, 1.04}, {-0.23, 1.04}, {-0.23, 1.48}, {0.16, 1.465}});
        cab.side_window(side, {{-0.3, 1.04}, {-1.1, 1.04}, {-1.1, 1.48}, {-0.3, 1.48}});
        cab.side_window(side, {{-1.18, 1.04}, {-1.99, 1.04}, {-1.77, 1.435}, {-1.61, 1.48}, {-1.18, 1.48}});
        for (double z : {-0.1, -0.91})
            VehicleGeometry::solid(root, Vec3(side * 0.947, 0.81, z), Vec3(0.024, 0.035, 0.145), silver, 0.01);
        CoachworkDetails::mirror(root, side, cabin_x(1.08), Vec3(1.025, 1.08, 0.47), silver, silver);
        door_mark(root, side, wordmark);
        // Each lamp is a backing block with a picture just outside it: the block's face lies at
        // 2.133 + 0.0225 = 2.1555, the picture at 2.159. At equal depth the two would flicker.
        // Tail lamps and grille keep the same 0.0035.
        VehicleGeometry::solid(root, Vec3(side * 0.65, 0.785, 2.133), Vec3(0.45, 0.19, 0.045), trim, 0.025);
        panel(root, Vec3(side * 0.65, 0.785, 2.159), Vec2(0.42, 0.16), "headlamp_refined", false, side < 0);
        VehicleGeometry::solid(root, Vec3(side * 0.67, 0.855, -2.132), Vec3(0.37, 0.22, 0.045), trim, 0.025);
        panel(root, Vec3(side * 0.67, 0.855, -2.158), Vec2(0.35, 0.19), "taillamp_refined", true, false);
        VehicleGeometry::solid(root, Vec3(side * 0.405, 1.645, -0.28), Vec3(0.3, 0.1, 0.24), blue, 0.035);
        VehicleGeometry::solid(root, Vec3(side * 0.405, 1.644, -0.151), Vec3(0.235, 0.045, 0.008), pale, 0.003);
    }

    VehicleGeometry::solid(root, Vec3(0, 1.555, -0.28), Vec3(0.85, 0.05, 0.17), trim, 0.02);
    VehicleGeometry::solid(root, Vec3(0, 1.59, -0.28), Vec3(1.18, 0.045, 0.27), silver, 0.02);
    VehicleGeometry::solid(root, Vec3(0, 1.636, -0.28), Vec3(0.5, 0.075, 0.235), pale, 0.025);
    VehicleGeometry::solid(root, Vec3(0, 0.785, 2.118), Vec3(0.78, 0.19, 0.045), trim, 0.025);
    panel(root, Vec3(0, 0.785, 2.144), Vec2(0.72, 0.14), "grille", false, false);
    VehicleGeometry::solid(root, Vec3(0, 0.435, 2.142), Vec3(1.09, 0.11, 0.025), trim, 0.02);
    for (double side : {-1.0, 1.0})
        VehicleGeometry::solid(root, Vec3(side * 0.73, 0.435, 2.146), Vec3(0.2, 0.1, 0.025), trim, 0.022);
    for (double side : {-1.0, 1.0})
        VehicleGeometry::solid(root, Vec3(side * 0.73, 0.44, 2.163), Vec3(0.12, 0.045, 0.012), pale, 0.012);
    VehicleGeometry::solid(root, Vec3(0, 0.6, 2.255), Vec3(0.43, 0.09, 0.015), pale, 0.009);
    VehicleGeometry::solid(root, Vec3(-0.185, 0.6, 2.266), Vec3(0.035, 0.072, 0.008), blue, 0.003);
    VehicleGeometry::solid(root, Vec3(0, 0.595, -2.183), Vec3(0.51, 0.14, 0.023), trim, 0.018);
    VehicleGeometry::solid(root, Vec3(0, 0.595, -2.198), Vec3(0.43, 0.09, 0.015), pale, 0.009);
    VehicleGeometry::solid(root, Vec3(-0.184, 0.595, -2.208), Vec3(0.032, 0.072, 0.006), blue, 0.002);
    MeshInstance3D* rear_mark =
        VehicleGeometry::mesh_instance(root, std::make_shared<QuadMesh>(Vec2(0.67, 0.13)), wordmark_material(), "RearPoliceMark");
    rear_mark->set_position(Vec3(0, 0.865, -2.237));
    rear_mark->set_rotation(Vec3(0, PI, 0));
    rear_mark->set_cast_shadow(false);
    for (double side : {-1.0, 1.0})
        VehicleGeometry::bar(root, Vec3(side * 0.47, 0.53, -2.228), Vec3(side * 0.47, 0.965, -2.228), 0.007, trim);
    VehicleGeometry::bar(root, Vec3(-0.47, 0.53, -2.228), Vec3(0.47, 0.53, -2.228), 0.007, trim);
    VehicleGeometry::solid(root, Vec3(0, 1.505, -1.848), Vec3(0.56, 0.026, 0.026), red, 0.008);
    VehicleGeometry::solid(root, Vec3(0, 1.587, -1.02), Vec3(0.065, 0.055, 0.16), trim, 0.018);
    // Repeats the four numbers of the windscreen calls so that u and v land on those panes; change
    // them together. The 0.01 lifts the wiper off the glass, forwards at the front and backwards
    // at the rear.
    auto wiper_at = [&](double u, double v, bool front) {
        return cab._point(u, v, front, 1, 1.055, 1.475, 0.765, 0.665) + Vec3(0, 0, front ? 0.01 : -0.01);
    };
    for (double side : {-1.0, 1.0})
        VehicleGeometry::bar(root, wiper_at(side * 0.5, 0.045, true), wiper_at(side * 0.12, 0.13, true), 0.012, trim);
    VehicleGeometry::bar(root, wiper_at(-0.3, 0.09, false), wiper_at(0.28, 0.09, false), 0.012, trim);
    VehicleGeometry::solid(root, Vec3(0, 0.405, -2.161), Vec3(1.48, 0.12, 0.035), trim, 0.022);
    VehicleGeometry::solid(root, Vec3(0, 0.3, 0), Vec3(1.38, 0.15, 3.7), trim, 0.05);
    // Merging comes before join_mirror_glass, which needs both kinds of glass as surfaces of
    // BodyAndDetails. The wheels are added only after these steps, so they are not drawn into the
    // merge.
    VehicleGeometry::merge_solids(root);
    join_mirror_glass(root, glass);
    FleetParts::join_lamps(root);

    const WheelMeshes meshes = wheel_meshes(tyre, rim);
    for (double side : {-1.0, 1.0})
        for (bool front : {true, false}) wheel(root, side, front, meshes);
    // Measured after the wheels are on, so the length covers the whole car.
    root->set_meta("model_length", Kit::_bounds(root, Transform3D()).size.z);
    root->set_meta("headlight_height", HEADLIGHT_HEIGHT);
}
