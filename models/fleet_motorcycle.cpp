/*
 * Builds a motorcycle with its rider out of generated shapes and one loaded suit model, and
 * recolours the result on demand. populate creates the materials, hands them with the root node to
 * a Bike, and lets its methods add the body, fork, arms and helmet before the parts are merged.
 * The material names are the link to the second half: apply_livery walks the finished tree, picks
 * surfaces by those names and lays recoloured copies over them. The mesh's own materials stay
 * unchanged, so liveries can be swapped or removed in any order. Renaming a material in one half
 * without the other silently drops it from recolouring.
 */
#include "models/fleet_motorcycle.h"

#include "engine/core/log.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/mesh.h"
#include "engine/render/shader_material.h"
#include "models/fleet_lamp.h"
#include "models/model_shapes.h"
#include "models/paint_jobs.h"
#include "models/quimo_model.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using MatPtr = std::shared_ptr<Material>;
using namespace model_shapes;


// Carries the node and materials that the building steps share. The root is borrowed, not owned,
// and the materials must be assigned before the first method that uses them runs.
struct Bike {
    Node3D* root;
    MatPtr paint, helmet, trim, steel, engine, bronze, leather, sleeves, panels, armour, stretch, skin, visor;

    void pipe(Node3D* at, const Vec3& a, const Vec3& b, double r, MatPtr m) { FleetParts::cylinder(at, a, b, r, m); }

    // A spline tube with elliptical sections; joints (z, y) on x = 0, sections (rx, ry).
    void sweep(const std::vector<Vec2>& joints, const std::vector<Vec2>& sections, MatPtr m) {
        // Position and thickness are packed into one key, so the spline smooths both together.
        // sections needs an entry for each joint, and at least two distinct joints are required,
        // or the direction below has zero length.
        std::vector<Vec4> keys;
        for (size_t i = 0; i < joints.size(); ++i) keys.emplace_back(joints[i].x, joints[i].y, sections[i].x, sections[i].y);
        std::vector<Vec4> st;
        // Each span is sampled at 0, 0.2, 0.4, 0.6 and 0.8; its end is the next span's start, so
        // only the very last key must be added by hand. Six joints give 5 * 5 + 1 = 26 rings.
        for (size_t k = 0; k + 1 < keys.size(); ++k)
            for (int i = 0; i < 5; ++i) st.push_back(catmull_at(keys, k, 0.2 * i));
        st.push_back(keys.back());
        std::vector<std::vector<Vec3>> rings;
        for (size_t i = 0; i < st.size(); ++i) {
            // The direction at a ring comes from its two neighbours. At either end the index is
            // clamped, so the ring itself stands in for the missing one.
            const Vec4 &next = st[std::min(i + 1, st.size() - 1)], &prev = st[i == 0 ? 0 : i - 1];
            const Vec3 T = glm::normalize(Vec3(0, next.y - prev.y, next.x - prev.x));
            // The curve stays in the plane x = 0, so across is always the x axis and the rings
            // can't twist against each other.
            const Vec3 across = glm::normalize(Vec3(1, 0, 0) - T * T.x);
            const Vec3 vertical = glm::cross(across, T);
            const Vec3 c(0, st[i].y, st[i].x);
            std::vector<Vec3> ring;
            for (int j = 0; j < 24; ++j) {
                const double phi = TAU * j / 24.0;
                ring.push_back(c + across * (st[i].z * std::cos(phi)) + vertical * (st[i].w * std::sin(phi)));
            }
            rings.push_back(ring);
        }
        skin_mesh(root, rings, m, true, true);
    }

    // The fork is its own node placed at the front axle, so the coordinates here are relative to
    // the axle and turning the node steers lamp, bars and fender together.
    void fork() {
        Node3D* f = root->create_child<Node3D>("fork");
        f->set_position(FleetMotorcycle::front_axle());
        f->set_meta("vehicle_steer_fender", true);
        bake_material(FleetParts::cycle_fender(f, 1.0, Vec3(0.0), 0.36, FleetMotorcycle::FRONT_TIRE_WIDTH, paint, Vec2(22, 158), true));
        // Only the outer handlebar points take this offset. The elbow B stays put, so the bar
        // stretches to a moved grip instead of shifting as a whole; sleeve and rider add the same
        // offset to wrists and hands.
        const Vec3 g = FleetMotorcycle::grip_offset();
        for (double s : {-1.0, 1.0}) {
            const double x = 0.153 * s;
            pipe(f, {x, 0, 0}, {x, 0.63, -0.21}, 0.039, steel);
            // The bronze tube lies on the steel tube's axis: at y = 0.27 the slope gives -0.21 *
            // 0.27 / 0.63 = -0.09. Change both lines together.
            pipe(f, {x, 0.27, -0.09}, {x, 0.63, -0.21}, 0.055, bronze);
            const Vec3 B(s * 0.2, 0.72, -0.31);
            pipe(f, {0, 0.665, -0.24}, B, 0.023, steel);
            pipe(f, B, Vec3(s * 0.34, 0.75, -0.33) + g, 0.023, steel);
            pipe(f, Vec3(s * 0.27, 0.73, -0.31) + g, Vec3(s * 0.36, 0.75, -0.34) + g, 0.035, trim);
            pipe(f, {s * 0.111, 0, 0}, {s * 0.126, 0, 0}, 0.135, steel);
            // The block spans 0.0985 to 0.1515 in x and so straddles the disc, which runs from
            // 0.111 to 0.126.
            VehicleGeometry::solid(f, {s * 0.125, 0.115, -0.07}, {0.053, 0.083, 0.054}, bronze, 0.016)->set_rotation(Vec3(0.45, 0, 0));
            VehicleGeometry::bar(f, Vec3(s * 0.303, 0.736, -0.309) + g, Vec3(s * 0.222, 0.73, -0.278) + g, 0.013, steel);
        }
        VehicleGeometry::solid(f, {0, 0.63, -0.16}, {0.37, 0.22, 0.17}, paint, 0.065);
        FleetLamp::build(f, {0, 0.63, 0.043}, {0.25, 0.25}, 0.164, false, true);
        // This merge comes before the join below, which looks for the fork's mesh by name, and it
        // works in the fork's own frame.
        VehicleGeometry::merge_solids(f);
        // The fender turns with the fork: it joins the fork's mesh (and its paint there).
        VehicleGeometry::join_into(f->find_child_as<MeshInstance3D>("BodyAndDetails", false), f->get_node_or_null("Fenders"));
    }

    // Skins one arm as a tube from shoulder S over elbow E to wrist W. Only the wrist follows the
    // grip offset, so the arm bends to reach a moved handlebar.
    void sleeve(double s) {
        const Vec3 S(s * 0.225, 1.365, -0.155), E(s * 0.327, 1.144, 0.102);
        const Vec3 W = Vec3(s * 0.326, 1.114, 0.528) + FleetMotorcycle::grip_offset();
        // j halves the angle between upper arm and forearm. The elbow ring is set square to it,
        // like a mitre joint, which keeps the bend from pinching; an arm folded straight back on
        // itself would leave no direction to normalise.
        const Vec3 u = glm::normalize(E - S), l = glm::normalize(W - E), j = glm::normalize(u + l);
        struct Ring {
            Vec3 c, axis;
            double r;
        };
        // Rings must run in order from shoulder to wrist, since neighbours are skinned together.
        // The first sits 0.042 behind the shoulder and is narrower (0.058 against 0.083), which
        // rounds off the end.
        const Ring RINGS[8] = {{S - 0.042 * u, u, 0.058},       {S, u, 0.083},      {S + 0.28 * (E - S), u, 0.07},
                               {E - 0.048 * u, u, 0.053},       {E, j, 0.052},      {E + 0.049 * l, l, 0.05},
                               {E + 0.51 * (W - E), l, 0.049}, {W, l, 0.035}};
        std::vector<std::vector<Vec3>> rings;
        for (const Ring& r : RINGS) {
            // The x axis is projected into each ring's plane, so point k lies at a matching place
            // on every ring and the skin doesn't twist. This fails for a limb that runs exactly
            // along x.
            const Vec3 across = glm::normalize(Vec3(1, 0, 0) - r.axis * r.axis.x);
            const Vec3 around = glm::cross(across, r.axis);
            std::vector<Vec3> ring;
            for (int k = 0; k < 24; ++k) {
                const double phi = TAU * k / 24.0;
                ring.push_back(r.c + r.r * (across * std::cos(phi) + around * std::sin(phi)));
            }
            rings.push_back(ring);
        }
        skin_mesh(root, rings, sleeves, true, true, "Sleeve");
    }

    // The asset lookup is tried first and the loader's own path search second. A missing file,
    // scene, node or mesh all end in the same warning, and the bike is then built without the
    // suit.
    void suit() {
        std::string file = AssetImages::resolve(FleetMotorcycle::SUIT_MODEL);
        if (file.empty()) file = GltfSceneLoader::resolve_path(FleetMotorcycle::SUIT_MODEL);
        std::unique_ptr<Node3D> scene = file.empty() ? nullptr : GltfSceneLoader::instantiate(file);
        auto* mesh = scene ? scene->find_child_as<MeshInstance3D>(FleetMotorcycle::SUIT_NODE) : nullptr;
        if (!mesh || !mesh->get_mesh()) {
            log_warn("Rennkombi '%s' fehlt, Fahrer ohne Anzug", FleetMotorcycle::SUIT_MODEL);
            return;
        }
        // The loaded scene is a local that dies on return, so the mesh and its transform are
        // handed to a new node under root here.
        VehicleGeometry::mesh_instance(root, mesh->get_mesh(), leather, "Lederkombi")->set_transform(mesh->get_transform());
    }

    void rider() {
        suit();
        FleetParts::ellipsoid(root, {0, 1.439, -0.171}, {0.102, 0.039, 0.094}, stretch)->set_rotation(Vec3(0.45, 0, 0));
        FleetParts::ellipsoid(root, {0, 1.475, -0.158}, {0.075, 0.079, 0.077}, skin);
        VehicleGeometry::bar(root, {0, 1.199, -0.184}, {0, 1.378, -0.071}, 0.007, stretch);
        FleetParts::ellipsoid(root, {0, 1.381, -0.068}, {0.009, 0.015, 0.006}, armour);
        const Vec3 g = FleetMotorcycle::grip_offset();
        for (double s : {-1.0, 1.0}) {
            sleeve(s);
            // Pads, boots and soles are placed relative to K and N, so moving one of these points
            // takes its parts along.
            const Vec3 K(s * 0.282, 0.846, -0.002), N(s * 0.308, 0.548, -0.178);
            FleetParts::ellipsoid(root, K + Vec3(s * 0.057, -0.01, 0.052), {0.024, 0.047, 0.054}, armour)->set_rotation(Vec3(0, s * 0.4, 0));
            FleetParts::ellipsoid(root, N + Vec3(0, 0.076, 0.04), {0.057, 0.118, 0.063}, stretch)->set_rotation(Vec3(0.44, 0, 0));
            FleetParts::ellipsoid(root, N + Vec3(0, -0.007, 0.073), {0.066, 0.057, 0.119}, stretch);
            VehicleGeometry::solid(root, N + Vec3(0, -0.041, 0.084), {0.12, 0.025, 0.203}, trim, 0.012);
            FleetParts::ellipsoid(root, Vec3(s * 0.326, 1.111, 0.554) + g, {0.052, 0.041, 0.065}, stretch);
            FleetParts::ellipsoid(root, Vec3(s * 0.328, 1.145, 0.547) + g, {0.039, 0.013, 0.034}, panels);
            FleetParts::ellipsoid(root, Vec3(s * 0.288, 1.086, 0.552) + g, {0.02, 0.026, 0.033}, stretch);
        }
        std::unique_ptr<Node3D> built = QuimoModel::build_head(false);
        built->set_position({0, 1.596, -0.205});
        built->set_rotation(Vec3(-0.025, 0, 0));
        built->set_scale(Vec3(0.74));
        // Ownership passes to root, so the returned pointer is used from here on. The helmet
        // becomes a child of the head and inherits its position, tilt and 0.74 scale: the shell's
        // half width of 0.285 ends up near 0.21.
        helmet_on(root->add_child(std::move(built)));
    }

    // The open helmet in the head's frame; its parts fold into one mesh "Helm".
    void helmet_on(Node* head) {
        Node3D* h = static_cast<Node3D*>(head)->create_child<Node3D>("Helm");
        // The same centre is written out again as 0.105 and 0.117 in the shell and rim formulas;
        // keep them in step.
        const Vec3 centre(0, 0.105, 0.117);
        std::vector<std::vector<Vec3>> rows;
        for (int i = 0; i <= 16; ++i) {
            std::vector<Vec3> row;
            // Column 48 lands on column 0 again after a full turn, which closes the shell without
            // wrapping indices.
            for (int k = 0; k <= 48; ++k) {
                const double th = -TAU * k / 48.0;
                // f shapes the opening: it is 1 at the front and 0 at the sides and back. The
                // lower edge then starts at latitude 0.47 in front, y about 0.248, but at -0.4
                // behind, y about -0.018, so the face stays free.
                const double f = smoothstep(0.28, 0.82, std::cos(th));
                const double b = -0.4 + 0.87 * f;
                // Row 0 is the lower edge and row 16 nearly the crown. The 0.002 stops short of
                // the pole, where the whole row would shrink to a single point.
                const double lat = b + (PI / 2 - 0.002 - b) * i / 16.0;
                row.emplace_back(0.285 * std::sin(th) * std::cos(lat), 0.105 + 0.316 * std::sin(lat),
                                 0.117 + 0.341 * std::cos(th) * std::cos(lat));
            }
            rows.push_back(row);
        }
        sheet_mesh(h, rows, centre, helmet, "HelmShell");
        std::vector<Vec3> low, high;
        // The rim follows the shell's lower edge, pushed 0.008 outwards and running from 0.011
        // below to 0.012 above it. The length test avoids normalising a zero vector on the axis.
        for (const Vec3& p : rows[0]) {
            Vec3 o(p.x, 0, p.z - 0.117);
            o = glm::length(o) < 1e-9 ? Vec3(0) : 0.008 * glm::normalize(o);
            low.push_back(p + o - Vec3(0, 0.011, 0));
            high.push_back(p + o + Vec3(0, 0.012, 0));
        }
        sheet_mesh(h, {low, high}, centre, trim, "HelmRand");
        for (double s : {-1.0, 1.0}) {
            FleetParts::ellipsoid(h, {s * 0.27, -0.015, 0.2}, {0.043, 0.08, 0.07}, trim);
            VehicleGeometry::bar(h, {s * 0.242, -0.06, 0.224}, {s * 0.081, -0.244, 0.248}, 0.011, trim);
            pipe(h, {s * 0.282, 0.242, 0.25}, {s * 0.304, 0.242, 0.25}, 0.032, trim);
        }
        std::vector<Vec3> lower, upper, lip;
        for (int i = 0; i < 25; ++i) {
            // The angle sweeps 1.18 radians to each side of straight ahead. In the middle c is 1,
            // so the lower edge is at y = 0.355, well above the shell's opening at about 0.248:
            // the visor stands raised.
            const double a = -1.18 + 2.36 * i / 24.0, c = std::cos(a);
            const Vec3 L(0.307 * std::sin(a), 0.198 + 0.157 * c, 0.113 + 0.341 * c);
            lower.push_back(L);
            upper.emplace_back(0.91 * L.x, 0.28 + 0.201 * c, 0.108 + 0.265 * c);
            lip.push_back(L + Vec3(0, 0.012, 0.006));
        }
        sheet_mesh(h, {lower, upper}, centre, visor, "Visier");
        sheet_mesh(h, {lower, lip}, centre, trim, "VisierLippe");
        VehicleGeometry::merge_solids(h);
    }
};

// The copy uses the same shader but has its own parameter list, so setting a parameter on it
// leaves the source alone. Keeping the name matters, because liveries find materials by it.
std::shared_ptr<ShaderMaterial> copy_shader(const ShaderMaterial& m) {
    auto c = ShaderMaterial::create(m.get_shader());
    c->set_name(m.get_name());
    c->render_priority = m.render_priority;
    for (const auto& [k, v] : m.get_shader_parameters()) c->set_shader_parameter(k, v);
    return c;
}


}  // namespace

// A surface is recoloured only if its material name is in this list. A new entry also needs its
// own branch in apply_livery, or it merely gets an unchanged copy.
const std::array<const char*, 5> FleetMotorcycle::LIVERY_MATERIALS = {"FleetPaint", "HelmetPaint", "MotorcycleSuit", "SuitPanel",
                                                                      "SuitArmor"};

// Each row holds leather, panel and armour colour, read by index in that order. A paint without a
// row means the rider keeps the built-in colours.
const std::map<std::string, std::array<const char*, 3>> FleetMotorcycle::RIDER_COLORS = {
    {"zweite", {"34313a", "bd5b42", "e7d9c8"}},
    {"sonder", {"332d39", "934632", "efbc69"}},
    {"gold", {"252b34", "48444a", GOLD_RIDER_SILVER}},
};

void FleetMotorcycle::populate(Node3D* root) {
    if (!root) return;
    root->set_meta("headlight_height", 0.99);
    Bike b;
    b.root = root;
    b.paint = FleetParts::paint("204c60", STRIPE_COLOR, 16);
    auto helmet = FleetParts::paint("243c6b", STRIPE_COLOR, 15);
    // The helmet uses the same kind of paint as the body; its own name lets the gold livery
    // recolour it while leaving the body alone.
    helmet->set_name("HelmetPaint");
    if (auto dino = AssetImages::texture(QuimoModel::DINO_ART, "FleetMotorcycle", 256)) helmet->set_shader_parameter("helmet_dino", dino);
    b.helmet = helmet;
    b.trim = FleetParts::trim();
    b.steel = standard("adbec7", 0.39, 0.38);
    b.engine = standard("495866", 0.58, 0.25);
    b.bronze = standard("cf9c4f", 0.47);
    auto leather = ShaderMaterial::create(LEATHERS_SHADER);
    leather->set_name("MotorcycleSuit");
    leather->set_shader_parameter("panel", Color::html("548f99"));
    leather->set_shader_parameter("armor", Color::html("dfd6bd"));
    b.leather = leather;
    // Copied only after panel and armour colours are set, so the sleeves match the suit. They keep
    // the name "MotorcycleSuit" and are recoloured with it.
    auto sleeves = copy_shader(*leather);
    sleeves->set_shader_parameter("separate_sleeve", true);
    b.sleeves = sleeves;
    auto panels = standard("548f99", 0.6);
    panels->set_name("SuitPanel");
    b.panels = panels;
    auto armour = standard("dfd6bd", 0.48);
    armour->set_name("SuitArmor");
    b.armour = armour;
    b.stretch = standard("17222e", 0.81);
    b.skin = standard("f5b57b", 0.84);
    b.visor = ShaderMaterial::create(VISOR_SHADER);

    b.sweep({{-0.31, 0.942}, {-0.15, 0.959}, {0.08, 0.975}, {0.312, 0.973}, {0.555, 0.944}, {0.699, 0.922}},
            {{0.06, 0.068}, {0.161, 0.127}, {0.256, 0.167}, {0.292, 0.183}, {0.199, 0.12}, {0.046, 0.041}}, b.paint);
    b.sweep({{-0.943, 0.91}, {-0.807, 0.891}, {-0.531, 0.851}, {-0.257, 0.856}, {-0.107, 0.881}},
            {{0.119, 0.056}, {0.194, 0.068}, {0.223, 0.09}, {0.177, 0.077}, {0.111, 0.057}}, b.paint);
    b.sweep({{-0.835, 0.975}, {-0.74, 0.988}, {-0.536, 0.968}, {-0.319, 0.965}, {-0.183, 0.97}},
            {{0.09, 0.029}, {0.165, 0.049}, {0.19, 0.059}, {0.161, 0.057}, {0.083, 0.032}}, b.trim);
    // The body's top is at about 0.973 + 0.183 = 1.156 here, so the cap starts 0.011 inside it and
    // leaves no gap.
    b.pipe(root, {0, 1.145, 0.315}, {0, 1.169, 0.315}, 0.051, b.steel);
    b.pipe(root, {0, 1.168, 0.315}, {0, 1.175, 0.315}, 0.029, b.trim);

    VehicleGeometry::solid(root, {0, 0.62, -0.02}, {0.48, 0.37, 0.58}, b.engine, 0.085);
    VehicleGeometry::solid(root, {0, 0.41, 0.11}, {0.47, 0.16, 0.57}, b.trim, 0.045);
    FleetLamp::build(root, {0, 0.89, -0.948}, {0.23, 0.09}, 0.075, true);
    bake_material(FleetParts::cycle_fender(root, 1.0, rear_axle(), 0.38, REAR_TIRE_WIDTH, b.paint, Vec2(22, 158), true));
    for (double s : {-1.0, 1.0}) {
        b.pipe(root, {s * 0.19, 0.5, 0.25}, {s * 0.19, 0.96, 0.61}, 0.045, b.trim);
        b.pipe(root, {s * 0.19, 0.56, -0.14}, {s * 0.19, 0.39, -0.87}, 0.044, b.engine);
        b.pipe(root, {s * 0.19, 0.46, -0.68}, {s * 0.19, 0.83, -0.34}, 0.044, b.bronze);
        // Six fins rise from y = 0.52 to 0.745 and lengthen from 0.29 to 0.355. They reach x =
        // 0.252 and so stand 0.012 proud of the engine block's side.
        for (int k = 0; k < 6; ++k)
            VehicleGeometry::solid(root, {s * 0.226, 0.52 + 0.045 * k, 0.04}, {0.052, 0.017, 0.29 + 0.013 * k}, b.steel, 0.007);
        const Vec3 S(s * 0.27, 0.48, -0.3), E(s * 0.27, 0.53, -0.99);
        const Vec3 a = glm::normalize(E - S);
        // The steel pipe runs to 36 % of the way and the wider one begins at 33 %, so the joint is
        // hidden by overlap. The dark disc ends 0.002 beyond the wide pipe and shows through the
        // ring at E.
        b.pipe(root, S, S + 0.36 * (E - S), 0.034, b.steel);
        b.pipe(root, S + 0.33 * (E - S), E - 0.012 * a, 0.057, b.engine);
        b.pipe(root, E - 0.017 * a, E - 0.01 * a, 0.041, b.trim);
        FleetParts::ring(root, E, a, 0.039, 0.058, b.steel);
        b.pipe(root, {s * 0.2, 0.52, -0.18}, {s * 0.34, 0.52, -0.18}, 0.031, b.trim);
    }
    b.fork();
    const Color rim = Color::html("d0a462");
    // The radii 0.36 and 0.38 are repeated in the fender calls, so wheel and fender must be
    // changed together.
    FleetParts::wheel(root, front_axle(), "wheel-front-left", 0.36, FRONT_TIRE_WIDTH, rim, 2)->set_meta("wheel_radius", 0.36);
    FleetParts::wheel(root, rear_axle(), "wheel-back-left", 0.38, REAR_TIRE_WIDTH, rim, 2)->set_meta("wheel_radius", 0.38);
    b.rider();
    // The closing passes run once fork, wheels and rider exist, since parts added later would be
    // left out.
    VehicleGeometry::merge_solids(root);
    FleetParts::share_wheel_sizes(root);
    FleetLamp::join_glow(root);
}

// Recolours a built bike in place. Gold ignores both colours passed in, "sonder" replaces only the
// second, and a paint without a rider row removes the overrides and brings the built-in look back.
void FleetMotorcycle::apply_livery(Node3D* root, const std::string& paint, const Color& primary_in, const Color& secondary) {
    if (!root) return;
    auto row = RIDER_COLORS.find(paint);
    const bool dressed = row != RIDER_COLORS.end();
    const bool gold = paint == "gold";
    std::shared_ptr<ImageTexture> flames;
    if (paint == "sonder") flames = AssetImages::texture(FLAMES_ART, "FleetMotorcycle", 512);
    const bool flame_livery = paint == "sonder";
    Color primary = primary_in;
    Color stripe = flame_livery ? Color::html(FLAME_STRIPE_COLOR) : secondary;
    if (gold) {
        primary = Color::html("242932");
        stripe = Color::html(GOLD_RIDER_COPPER);
    }
    // One copy is made per source material and call, so surfaces that shared a material still
    // share one afterwards.
    std::map<const Material*, std::shared_ptr<Material>> made;
    auto replacement = [&](const std::shared_ptr<Material>& source) -> std::shared_ptr<Material> {
        if (auto it = made.find(source.get()); it != made.end()) return it->second;
        const std::string& tag = source->get_name();
        // The row is dereferenced unchecked; visit calls this only when a row was found.
        const auto& colours = row->second;
        std::shared_ptr<Material> out;
        if (auto sm = std::dynamic_pointer_cast<ShaderMaterial>(source)) {
            auto c = copy_shader(*sm);
            if (tag == "FleetPaint" || tag == "HelmetPaint") {
                c->set_shader_parameter("primary", primary);
                c->set_shader_parameter("secondary", stripe);
                if (gold) c->set_shader_parameter("helmet_pinstripe", Color::html(GOLD_RIDER_SILVER));
            } else if (tag == "MotorcycleSuit") {
                c->set_shader_parameter("leather", Color::html(colours[0]));
                c->set_shader_parameter("panel", Color::html(colours[1]));
                c->set_shader_parameter("armor", Color::html(colours[2]));
                if (gold) c->set_shader_parameter("copper_trim", Color::html(GOLD_RIDER_COPPER));
            }
            // Under "sonder" the flag goes to every shader copy, suit included. If the picture
            // failed to load, the flag is still set and only the texture is left out.
            if (flame_livery) {
                if (flames) c->set_shader_parameter("motorcycle_flames", flames);
                c->set_shader_parameter("flame_livery", true);
            }
            out = c;
        } else if (auto st = std::dynamic_pointer_cast<StandardMaterial>(source)) {
            auto c = PaintJobs::copy_material(*st);
            // Gold gives these separate panels copper, while the suit shader above keeps the row's
            // panel colour and gets copper as trim.
            if (tag == "SuitPanel") c->albedo_color = Color::html(gold ? GOLD_RIDER_COPPER : colours[1]);
            if (tag == "SuitArmor") {
                c->albedo_color = Color::html(colours[2]);
                if (gold) c->metallic = 0.3;
            }
            out = c;
        }
        made[source.get()] = out;
        return out;
    };
    std::function<void(Node*)> visit = [&](Node* n) {
        if (auto* mi = dynamic_cast<MeshInstance3D*>(n); mi && mi->get_mesh()) {
            for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s) {
                // Reads the mesh's own material, not the override, so a second livery starts from
                // the original colours and not from an earlier copy.
                const std::shared_ptr<Material> own = mi->get_mesh()->surface_get_material(s);
                if (!own) continue;
                const std::string& tag = own->get_name();
                if (std::find_if(LIVERY_MATERIALS.begin(), LIVERY_MATERIALS.end(), [&](const char* t) { return tag == t; }) ==
                    LIVERY_MATERIALS.end())
                    continue;
                // Clearing the override uncovers the mesh's material. Gold does this for the body
                // paint, which also removes what an earlier livery left there.
                if (!dressed || (gold && tag == "FleetPaint"))
                    mi->set_surface_override_material(s, nullptr);
                else
                    mi->set_surface_override_material(s, replacement(own));
            }
        }
        for (Node* c : n->get_children()) visit(c);
    };
    visit(root);
}
