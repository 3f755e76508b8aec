/*
 * Lays out the toolkit's shapes, parts, materials and restyled models in rows along Z, and offers
 * the stage() set-up to other galleries. build() creates everything that stands still under plain
 * row nodes, with helpers for a house, a checker picture and a car, and finally stores an empty
 * effects node in _fx. From then on _process() counts down and _fire_effects() fills that node
 * again and again. An instance not made by build() has no effects node and fires nothing.
 */
#include "tools/snapshot/galleries/toolkit_gallery.h"

#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/kit.h"
#include "toolkit/special_fx.h"
#include "toolkit/surface.h"
#include "toolkit/vehicle_geometry.h"
#include "toolkit/world_textures.h"

namespace {

using G = VehicleGeometry;
using P = FleetParts;

std::shared_ptr<StandardMaterial> named(const std::string& name, const Color& c, double roughness = 0.8) {
    auto m = G::material(c, roughness);
    m->set_name(name);
    return m;
}

// A house the way a kit file brings it: one mesh whose surfaces carry the kit's named materials.
MeshInstance3D* kit_house(Node* parent, const std::string& name, const Vec3& at) {
    auto mesh = Mesh::create();
    auto add_box = [](SurfaceBuilder& sb, const Vec3& lo, const Vec3& hi) {
        Vec3 c[8];
        // The index bits pick the corner: bit 0 chooses x, bit 1 y and bit 2 z, high when set. So
        // c[5], binary 101, is (hi.x, lo.y, hi.z).
        for (int i = 0; i < 8; ++i) c[i] = Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
        // The corners of each face run counter-clockwise seen from outside the box. Keep that
        // order when changing a face, as the roof faces below follow it too.
        G::face(sb, c[0], c[2], c[3], c[1]);  // -Z
        G::face(sb, c[4], c[5], c[7], c[6]);  // +Z
        G::face(sb, c[0], c[4], c[6], c[2]);  // -X
        G::face(sb, c[1], c[3], c[7], c[5]);  // +X
        G::face(sb, c[2], c[6], c[7], c[3]);  // +Y
        G::face(sb, c[0], c[1], c[5], c[4]);  // -Y
    };
    // Adds one surface to the shared mesh. Normals are generated after all faces are in, and the
    // material has to be set before the commit that closes the surface.
    auto commit = [&](SurfaceBuilder& sb, std::shared_ptr<Material> m) {
        sb.set_smooth_group(SurfaceBuilder::FLAT);
        sb.generate_normals();
        sb.set_material(std::move(m));
        sb.commit(mesh);
    };
    SurfaceBuilder walls, roof, wood, stone, leaves;
    // Each builder collects the faces of one material, so the boxes may be added in whatever order
    // suits, and both stone boxes end up in one surface.
    for (SurfaceBuilder* sb : {&walls, &roof, &wood, &stone, &leaves}) {
        sb->begin();
        sb->set_smooth_group(SurfaceBuilder::FLAT);
    }
    add_box(walls, Vec3(-2, 0, -1.6), Vec3(2, 3.2, 1.6));
    // A gable roof over the long side.
    Vec3 r0(-2.3, 3.2, -1.9), r1(2.3, 3.2, -1.9), r2(2.3, 3.2, 1.9), r3(-2.3, 3.2, 1.9), t0(-2.3, 4.6, 0), t1(2.3, 4.6, 0);
    // The two slopes, the two gable ends and the underside close the roof into a solid. It
    // overhangs the walls by 0.3 on each side, which is why the underside can be seen.
    G::face(roof, r1, r0, t0, t1);
    G::face(roof, r3, r2, t1, t0);
    G::triangle(roof, r0, r3, t0);
    G::triangle(roof, r2, r1, t1);
    G::face(roof, r0, r1, r2, r3);
    add_box(wood, Vec3(-0.5, 0, 1.6), Vec3(0.5, 2.1, 1.7));
    add_box(stone, Vec3(-2.6, 0, -2.2), Vec3(2.6, 0.25, 2.2));
    add_box(stone, Vec3(1.0, 3.6, -0.6), Vec3(1.5, 5.0, -0.1));
    add_box(leaves, Vec3(2.6, 0, 0.8), Vec3(3.6, 1.1, 1.8));
    // Created on the first call and then shared by every house, so a change made to one of these
    // materials themselves would show on all the houses that use it.
    static auto m_walls = named("wall_cream", Color::html("e8dcc0"));
    static auto m_roof = named("roof_red", Color::html("b5473a"));
    static auto m_wood = named("wood_door", Color::html("7a5230"));
    static auto m_stone = named("stone_grey", Color::html("8f949a"));
    static auto m_leaves = named("leaf_bush", Color::html("4f8a3a"));
    commit(walls, m_walls);
    commit(roof, m_roof);
    commit(wood, m_wood);
    commit(stone, m_stone);
    commit(leaves, m_leaves);
    // No material is passed, since each surface brings its own.
    MeshInstance3D* node = G::mesh_instance(parent, mesh, nullptr, name);
    node->set_position(at);
    return node;
}

// Paints an 8 by 8 board of 8-pixel fields. Integer division gives the field and the parity of the
// sum picks the colour: pixel (0, 0) has sum 0 and gets b, pixel (9, 3) has sum 1 and gets a. Both
// colours cover the same area.
std::shared_ptr<ImageTexture> checker(const Color& a, const Color& b) {
    auto img = Image::create(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) img->set_pixel(x, y, ((x / 8) + (y / 8)) % 2 ? a : b);
    return ImageTexture::create_from_image(img);
}

// A small car from the part builders, merged by material, then wheels, fenders and lamps.
void build_car(Node3D* parent, const Vec3& at, const std::string& color, int style, bool lights) {
    auto* car = parent->create_child<Node3D>("Auto");
    car->set_position(at);
    auto paint = P::paint(color, "f4f1e8", style, 0.62, 4.2);
    auto glass = P::glass();
    auto trim = P::trim();
    G::solid(car, Vec3(0, 0.55, 0), Vec3(1.8, 0.5, 4.0), paint, 0.12);
    G::solid(car, Vec3(0, 1.0, -0.25), Vec3(1.55, 0.45, 2.0), glass, 0.1);
    G::solid(car, Vec3(0, 1.27, -0.25), Vec3(1.45, 0.08, 1.8), paint, 0.04);
    G::solid(car, Vec3(0, 0.34, 2.02), Vec3(1.7, 0.22, 0.12), trim, 0.04);
    G::solid(car, Vec3(0, 0.34, -2.02), Vec3(1.7, 0.22, 0.12), trim, 0.04);
    P::ellipsoid(car, Vec3(0, 0.78, 1.35), Vec3(0.85, 0.22, 0.7), paint);
    // The two bars slope from the front of the roof down to the bonnet and frame the windscreen.
    G::bar(car, Vec3(-0.75, 1.25, 0.7), Vec3(-0.78, 0.82, 0.95), 0.07, paint);
    G::bar(car, Vec3(0.75, 1.25, 0.7), Vec3(0.78, 0.82, 0.95), 0.07, paint);
    // Called while only the body parts exist. Wheels, arches and lamps come afterwards and stay
    // nodes of their own, which the lamps need for their separate lamp_power.
    G::merge_solids(car);
    for (double side : {-1.0, 1.0})
        for (double axle : {-1.3, 1.3}) {
            std::string name = std::string("wheel-") + (axle > 0 ? "front-" : "rear-") + (side > 0 ? "left" : "right");
            // Centre height and radius are both 0.36, so the tyre just touches the ground of the
            // car's frame.
            P::wheel(car, Vec3(side * 0.78, 0.36, axle), name, 0.36, 0.26, Color::html("c9ced6"), style);
            // The 0.9 matches the body's flank, half of its width of 1.8; change the two together.
            P::arch(car, side, axle, 0.9, 0.36, paint, 0.26, 0.12);
        }
    for (double side : {-1.0, 1.0}) {
        // The body ends at z = 2.0, so the lamps sit 0.01 in front of it; in the same plane the
        // two surfaces would flicker.
        MeshInstance3D* head = P::lamp(car, Vec3(side * 0.6, 0.62, 2.01), Vec2(0.32, 0.14));
        MeshInstance3D* tail = P::lamp(car, Vec3(side * 0.65, 0.62, -2.01), Vec2(0.3, 0.12), true);
        // Unlit cars leave lamp_power untouched. The value is set per instance, so lamps of the
        // other cars are not affected.
        if (lights)
            for (MeshInstance3D* l : {head, tail}) l->set_instance_shader_parameter("lamp_power", 1.8);
    }
    P::panel(car, Vec3(0, 0.5, 2.015), Vec2(0.8, 0.18), "grille");
}

}  // namespace

ToolkitGallery::ToolkitGallery() : Node3D("ToolkitGallery") {}

void ToolkitGallery::register_scene() { SceneRegistry::register_scene("demo/toolkit", &ToolkitGallery::build); }

// Adds the nodes to r without clearing anything, so call it once for a scene. The ground is a mesh
// without a collision shape; a gallery with physics has to add its own body.
Node3D* ToolkitGallery::stage(Node3D* r, const Vec3& eye, const Vec3& target, double fov, const Stage& look) {
    auto env = Environment::create();
    env->background_mode = Environment::Background::SKY;
    env->sky.sky_top_color = Color::html("#3b6db3");
    env->sky.sky_horizon_color = Color::html("#c4d6e8");
    env->sky.ground_horizon_color = Color::html("#a4b0a0");
    env->sky.ground_bottom_color = Color::html("#4a5040");
    env->ambient_light_source = Environment::AmbientSource::SKY;
    env->ambient_light_energy = 0.7;
    env->tonemap_mode = Environment::Tonemap::ACES;
    if (look.glow) {
        env->glow_enabled = true;
        env->glow_intensity = 0.5;
    }
    r->create_child<WorldEnvironment>("Umgebung")->set_environment(env);
    auto* sun = r->create_child<DirectionalLight3D>("Sonne");
    sun->light_color = Color::html("#fff0d8");
    sun->light_energy = 1.25;
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(look.sun_degrees.x), deg_to_rad(look.sun_degrees.y), 0));
    auto* cam = r->create_child<Camera3D>("Kamera");
    cam->set_fov(fov);
    cam->set_position(eye);
    // The camera must have its position first, since the aim is worked out from where it stands.
    cam->look_at(target);
    cam->make_current();
    // Zero or a negative size leaves the ground out.
    if (look.ground > 0.0)
        VehicleGeometry::mesh_instance(r, std::make_shared<PlaneMesh>(Vec2(look.ground, look.ground)),
                                       VehicleGeometry::material(look.ground_color, 0.95), "Boden");
    return cam;
}

std::unique_ptr<Node> ToolkitGallery::build() {
    // The root has to be a ToolkitGallery and not a plain Node3D, because its _process() drives
    // the effects.
    auto root = std::make_unique<ToolkitGallery>();
    Node3D* r = root.get();

    ToolkitGallery::Stage look;
    look.ground = 400.0;
    look.glow = true;
    look.sun_degrees = Vec2(-48, 35);
    stage(r, Vec3(0, 13.5, 19.5), Vec3(0, 0.2, -2.5), 55, look);

    // Row 1: bevelled boxes, bars, flat polygons, signs, lamps.
    auto* row1 = r->create_child<Node3D>("Grundformen");
    row1->set_position(Vec3(0, 0, 4.5));
    auto red = G::material(Color::html("d8453a"), 0.5);
    auto blue = G::material(Color::html("3a6fd8"), 0.4);
    auto yellow = G::material(Color::html("e8c13a"), 0.6);
    // Three equal cubes with edge widths 0, 0.12 and 0.4 show the range from sharp to strongly
    // bevelled. Their centre height is half the edge length, so they stand on the ground.
    G::solid(row1, Vec3(-11.5, 0.6, 0), Vec3(1.2, 1.2, 1.2), red, 0.0);
    G::solid(row1, Vec3(-9.9, 0.6, 0), Vec3(1.2, 1.2, 1.2), red, 0.12);
    G::solid(row1, Vec3(-8.3, 0.6, 0), Vec3(1.2, 1.2, 1.2), red, 0.4);
    // The chamfer of 0.4 is wider than half the thickness, 0.1, which makes this the case where
    // the bevel cannot be cut in full.
    G::solid(row1, Vec3(-6.7, 0.1, 0), Vec3(1.3, 0.2, 1.3), blue, 0.4);  // thin plate, wide chamfer
    // A bar frame with a diagonal and a post straight down.
    Vec3 f0(-5.4, 0.1, 0), f1(-3.4, 0.1, 0), f2(-3.4, 2.1, 0), f3(-5.4, 2.1, 0);
    // The first entry spells out the pair type so that the others can be bare braces. The first
    // four bars close the square, the last is the diagonal.
    for (auto [a, b] : {std::pair{f0, f1}, {f1, f2}, {f2, f3}, {f3, f0}, {f0, f2}}) G::bar(row1, a, b, 0.16, yellow);
    G::bar(row1, Vec3(-2.8, 2.1, 0), Vec3(-2.8, 0.0, 0), 0.2, blue);
    // A rounded window pane in each winding order, both facing the camera.
    std::vector<Vec3> pane = {Vec3(-2.2, 0.3, 0), Vec3(-0.8, 0.3, 0), Vec3(-0.8, 1.7, 0), Vec3(-2.2, 1.7, 0)};
    G::polygon(row1, G::rounded_points(pane, 0.35), G::material(Color::html("5fb8d8"), 0.2), Vec3(0, 0, 1));
    std::vector<Vec3> tri = {Vec3(0.2, 0.3, 0), Vec3(-0.5, 1.7, 0), Vec3(0.9, 1.7, 0)};
    // Seen from +Z the pane above runs counter-clockwise and this triangle clockwise. Both pass
    // the same facing direction, so neither should vanish or turn dark.
    G::polygon(row1, tri, G::material(Color::html("f08a3a"), 0.6), Vec3(0, 0, 1));
    P::sign_text(row1, "TAXI", Vec3(9.7, 2.1, 0.2), 0.4, 0.0, Color::html("202020"));
    // Lamp quads on a plate, the right pair lit.
    G::solid(row1, Vec3(9.7, 1.0, -0.05), Vec3(3.2, 1.6, 0.1), G::material(Color::html("3b3f46"), 0.5), 0.04);
    // The columns lie at x = 8.5, 9.3, 10.1 and 10.9, centred on the plate at 9.7. The plate's
    // front is at z = 0 and the quads at 0.01, just clear of it.
    for (int i = 0; i < 4; ++i) {
        MeshInstance3D* l = P::lamp(row1, Vec3(8.5 + i * 0.8, 1.3, 0.01), Vec2(0.5, 0.24), false, i == 1);
        MeshInstance3D* t = P::lamp(row1, Vec3(8.5 + i * 0.8, 0.7, 0.01), Vec2(0.5, 0.18), true);
        t->set_rotation(Vec3(0.0));  // shown from the front here
        if (i >= 2)
            for (MeshInstance3D* n : {l, t}) n->set_instance_shader_parameter("lamp_power", 1.8);
    }
    // Textured materials made from generated pictures: the concrete and fade programs.
    auto concrete = ShaderMaterial::create(WorldTextures::CONCRETE_SHADER);
    concrete->set_shader_parameter("base_color", Color::html("b8b2a8"));
    concrete->set_shader_parameter("tex", checker(Color(0.75f, 0.75f, 0.75f), Color(0.45f, 0.45f, 0.45f)));
    // This is the average of the two greys in the checker, (0.75 + 0.45) / 2, as both cover equal
    // areas. Adjust it when the greys change.
    concrete->set_shader_parameter("tex_mean", 0.6);
    concrete->set_shader_parameter("tex_scale", 1.0);
    concrete->set_shader_parameter("tex_strength", 0.6);
    G::solid(row1, Vec3(2.3, 0.8, 0), Vec3(1.8, 1.6, 1.0), concrete, 0.08);
    auto fade = ShaderMaterial::create(WorldTextures::FADE_SHADER);
    fade->set_shader_parameter("tint", Color::html("d8c8a0"));
    fade->set_shader_parameter("tex", checker(Color(0.8f, 0.7f, 0.5f), Color(0.5f, 0.45f, 0.35f)));
    fade->set_shader_parameter("tex_scale", 0.8);
    {
        SurfaceBuilder sb;
        sb.begin();
        // A square patch, opaque in the middle, fading out at its rim.
        const int n = 8;
        // The patch is a grid of 8 by 8 quads with no shared vertices. Neighbouring quads compute
        // the same position and fade for a common corner, so no seam shows.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // Emit one quad, each corner with its own fade.
                int ci[4][2] = {{i, j}, {i, j + 1}, {i + 1, j + 1}, {i + 1, j}};
                Vec3 p[4];
                Color col[4];
                for (int k = 0; k < 4; ++k) {
                    // Maps the grid index to -1 to 1: index 0 gives -1, 4 gives 0 and 8 gives 1.
                    // Scaled by 1.6 below, the patch is 3.2 wide.
                    double u = double(ci[k][0]) / n * 2 - 1, v = double(ci[k][1]) / n * 2 - 1;
                    // The fade follows the larger of the two distances, which gives square
                    // contours. At 0.25 the result is 1.05 and is cut to 1, at 0.5 it is 0.7, at
                    // 0.75 it is 0.35 and at the rim 0.
                    double a = clampd(1.4 - std::max(std::abs(u), std::abs(v)) * 1.4, 0.0, 1.0);
                    p[k] = Vec3(u * 1.6, 0.0, v * 1.6);
                    col[k] = Color(1, 1, 1, float(a));
                }
                int order[6] = {0, 2, 1, 0, 3, 2};  // renderer order of (0,1,2) and (0,2,3) seen from above
                for (int k : order) {
                    // Colour and normal apply to the vertex added next, so they have to be set
                    // before add_vertex().
                    sb.set_color(col[k]);
                    sb.set_normal(Vec3(0, 1, 0));
                    sb.add_vertex(p[k]);
                }
            }
        MeshInstance3D* patch = G::mesh_instance(row1, sb.commit(), fade, "Pflaster");
        // Raised by 0.03 so that the patch does not fight with the ground plane for the same
        // depth.
        patch->set_position(Vec3(5.0, 0.03, 0));
    }

    // Row 2: curved parts, a loft, fenders and wheels.
    auto* row2 = r->create_child<Node3D>("Teile");
    row2->set_position(Vec3(0, 0, 1.0));
    auto teal = G::material(Color::html("2fb5a5"), 0.4);
    auto purple = G::material(Color::html("9a4ad8"), 0.5);
    P::ellipsoid(row2, Vec3(-11.5, 0.6, 0), Vec3(0.9, 0.6, 0.6), teal);
    P::cylinder(row2, Vec3(-9.6, 0.1, -0.4), Vec3(-9.1, 1.5, 0.4), 0.3, purple);
    P::capsule(row2, Vec3(-8.0, 0.35, 0), Vec3(-7.0, 1.4, 0), 0.28, yellow);
    P::ring(row2, Vec3(-5.4, 0.85, 0), Vec3(0, 0, 1), 0.4, 0.7, teal);
    // A loft: a rounded pod along +Z, each ring from -X over the top to +X, closed below.
    std::vector<std::vector<Vec3>> rings;
    for (int i = 0; i <= 8; ++i) {
        double z = -1.2 + i * 0.3;
        // The sine swells the pod in the middle: k is about 0.45 at both ends and 1 at i = 4. The
        // half width therefore goes from about 0.5 to 0.8 and back, so the ends stay open rings
        // and do not shrink to a point.
        double k = std::sin((0.15 + 0.7 * i / 8.0) * PI);
        double w = 0.25 + 0.55 * k, h = 0.2 + 0.6 * k;
        std::vector<Vec3> ring;
        for (int j = 0; j <= 10; ++j) {
            // The angle runs from PI down to 0, so j = 0 lies at -X, j = 5 on top and j = 10 at
            // +X. Each ring has 11 points in the same order, so that point j of one ring matches
            // point j of the next.
            double a = PI - j / 10.0 * PI;
            ring.push_back(Vec3(-2.6 + std::cos(a) * w, 0.1 + std::sin(a) * h, z));
        }
        rings.push_back(ring);
    }
    P::loft(row2, rings, red, true);
    P::sign_text(row2, "Quimo Vesk", Vec3(0.9, 1.6, 0.2), 0.7, 0.0, Color::html("ffd23a"));
    P::sign_text(row2, "Zielgerade ★", Vec3(0.9, 0.7, 0.2), 0.45, 0.0, Color::html("ffffff"));
    // The board behind both signs: its front is at z = -0.1 + 0.15 = 0.05, and the texts at 0.2
    // stand clear of it.
    G::solid(row2, Vec3(0.9, 1.15, -0.1), Vec3(4.2, 2.0, 0.3), G::material(Color::html("2a3442"), 0.6), 0.06);
    auto* rowc = r->create_child<Node3D>("Kotfluegel");
    rowc->set_position(Vec3(0, 0, -2.6));
    // Fenders round wheels: flared arch, road car arch, cycle guards plain and rounded.
    auto body = G::material(Color::html("e0e4ea"), 0.5);
    // Each demo stands in its own frame, the wheel 0.8 m to the right of the body's centre line.
    auto demo = [&](double x) {
        auto* d = rowc->create_child<Node3D>("Rad");
        d->set_position(Vec3(x, 0, 0));
        d->set_rotation(Vec3(0, -0.5, 0));
        return d;
    };
    Node3D* d1 = demo(-11.0);
    G::solid(d1, Vec3(0.15, 0.75, 0), Vec3(1.5, 0.5, 2.0), body, 0.08);
    P::wheel(d1, Vec3(0.78, 0.4, 0), "wheel-arch", 0.4, 0.28, Color::html("c0c4cc"), 0);
    // The flank of the body above is at x = 0.15 + 1.5 / 2 = 0.9, the same value that is passed
    // here and to the road fender of the next demo.
    P::arch(d1, 1.0, 0.0, 0.9, 0.4, red, 0.28, 0.12);
    Node3D* d2 = demo(-8.3);
    G::solid(d2, Vec3(0.15, 0.75, 0), Vec3(1.5, 0.7, 2.0), body, 0.08);
    P::wheel(d2, Vec3(0.78, 0.4, 0), "wheel-road", 0.4, 0.28, Color::html("2a2f38"), 1);
    P::road_fender(d2, 1.0, Vec3(0.78, 0.4, 0), 0.4, 0.28, 0.9, blue, 0.12);
    Node3D* d3 = demo(-5.6);
    // The cycle guards need no body, so here the wheel sits on the axis of its frame.
    P::wheel(d3, Vec3(0.0, 0.4, 0), "wheel-cycle", 0.4, 0.18, Color::html("d8b040"), 2);
    P::cycle_fender(d3, 1.0, Vec3(0.0, 0.4, 0), 0.4, 0.18, yellow);
    Node3D* d4 = demo(-3.4);
    P::wheel(d4, Vec3(0.0, 0.4, 0), "wheel-rounded", 0.4, 0.18, Color::html("c0c4cc"), 3);
    P::cycle_fender(d4, 1.0, Vec3(0.0, 0.4, 0), 0.4, 0.18, teal, Vec2(10, 170), true);
    // Wheels turned towards the camera with the wheel program on, as the vehicle look sets it.
    for (int s = 0; s < 4; ++s) {
        Node3D* w = P::wheel(row2, Vec3(4.6 + s * 1.7, 0.5, 0), "wheel-shader", 0.5, 0.3, Color::from_hsv(s * 0.22, 0.3, 0.85), s);
        // A quarter turn about Y brings the axle from X to Z, so the face of the wheel points
        // along the view.
        w->set_rotation(Vec3(0, PI * 0.5, 0));
        for (const char* part : {"Tire", "Rim"}) {
            // Relies on P::wheel() naming its children Tire and Rim and on both being mesh
            // instances; the cast does not check the type.
            auto* mi = static_cast<MeshInstance3D*>(w->get_node(part));
            // Each part gets a material of its own, since part, axis and radius differ between
            // tyre and rim.
            auto wm = ShaderMaterial::create(FleetParts::WHEEL_SHADER);
            wm->set_shader_parameter("albedo", std::string(part) == "Tire" ? Color::html("26313c") : Color::from_hsv(s * 0.22, 0.3, 0.85));
            // In each mesh's own frame: the tyre is lathed about X, the rim is a cylinder along Y.
            bool tire = std::string(part) == "Tire";
            wm->set_shader_parameter("part", tire ? 1 : 2);
            wm->set_shader_parameter("axis", tire ? 0 : 1);
            wm->set_shader_parameter("center", Vec3(0.0));
            // The rim takes 0.665 of the wheel radius, which is 0.3325 here. The 0.5 repeats the
            // radius given to P::wheel() above and has to change with it.
            wm->set_shader_parameter("radius", tire ? 0.5 : 0.5 * 0.665);
            Dictionary params = mi->get_meta("wheel_parameters").as_dictionary();
            // The metadata is copied after the fixed values, so an entry with the same name
            // replaces the one set above.
            for (const auto& [k, v] : params.items()) wm->set_shader_parameter(k, ShaderParam(v));
            // Set after the loop so that the whole-number form is the one that stays; a wheel
            // without this entry gets style 0.
            wm->set_shader_parameter("wheel_style", int(params.get("wheel_style", 0).as_int()));
            // An override on the instance leaves the material stored in the mesh as it is.
            mi->set_surface_override_material(0, wm);
            if (s == 3) mi->set_instance_shader_parameter("blur", 0.8);
        }
    }

    // Row 3: merged cars and kit-like houses, restyled.
    auto* row3 = r->create_child<Node3D>("Modelle");
    row3->set_position(Vec3(0, 0, -8.5));
    // The cars hang in the fender row, not in row3: the wheel demos take its left part up to x =
    // -3.4, and the cars fill the right part.
    build_car(rowc, Vec3(2.0, 0, -0.3), "e3a13a", 1, true);
    build_car(rowc, Vec3(5.6, 0, -0.3), "2f6fd0", 2, false);
    build_car(rowc, Vec3(9.2, 0, -0.3), "d8453a", 3, true);
    const char* looks[] = {"plain", "snow", "moss", "wet", "night"};
    // Five columns 5.5 apart run from x = -11 to 11, centred on the view. Each shows one look on a
    // built house in front and on kit models 5.5 behind it.
    for (int i = 0; i < 5; ++i) {
        MeshInstance3D* house = kit_house(row3, std::string("Haus_") + looks[i], Vec3(-11 + i * 5.5, 0, 0));
        house->set_scale(Vec3(0.9));
        // A new style for each column, so no look carries over into the next. Column 0 sets
        // nothing but textures and serves as the plain comparison.
        Dictionary style;
        style.set("textures", 1.0);
        if (i == 1) style.set("snow", 0.85);
        if (i == 2) style.set("moss", 0.9);
        if (i == 3) style.set("wet", 0.9);
        if (i == 4) {
            style.set("windows", 1.0);
            style.set("tint", Color(0.35f, 0.4f, 0.6f));
            style.set("tint_strength", 0.55);
        }
        Surface::apply(house, style);
        // The same looks on real kit models, where the kits are there.
        auto* group = row3->create_child<Node3D>(std::string("Kit_") + looks[i]);
        group->set_position(Vec3(-11 + i * 5.5, 0, -5.5));
        auto building = Kit::spawn_fitted("assets/city-kit-commercial/models/building-a.glb", 4.2);
        auto rock = Kit::spawn_height("assets/nature-kit/models/rock_largeA.glb", 1.4);
        auto bush = Kit::spawn_height("assets/nature-kit/models/plant_bushLarge.glb", 1.1);
        rock->set_position(Vec3(-2.2, 0, 2.2));
        bush->set_position(Vec3(2.2, 0, 2.2));
        // The positions above are set while the nodes are still held here. add_child() takes them
        // over and returns plain pointers, and those receive the same style as the house.
        for (auto* n : {group->add_child(std::move(building)), group->add_child(std::move(rock)),
                        group->add_child(std::move(bush))})
            Surface::apply(n, style);
    }

    // Kept so that the later calls can find the node; the root owns it, so the pointer lives as
    // long as the gallery.
    root->_fx = r->create_child<Node3D>("Effekte");
    return root;
}

void ToolkitGallery::_process(double delta) {
    // The counter starts at 0, so the first frame fires at once. It is then set to 1.2 and not
    // increased by it, so a late frame shifts the following shots: with steps of 0.5 s they come
    // every 1.5 s, and one long frame still fires only once.
    _until_next -= delta;
    if (_until_next > 0.0) return;
    _until_next = 1.2;
    _fire_effects();
}

void ToolkitGallery::_fire_effects() {
    Node3D* fx = _fx;
    if (!fx) return;
    // In front of row 1, which stands at z = 4.5, and well before the camera at 19.5, so the
    // effects are not hidden by the shapes.
    const double z = 7.3;
    SpecialFx::burst(fx, Vec3(-10, 1.2, z), "smoke_04", 1.8, Color(0.92f, 0.92f, 0.92f, 0.9f), Color(0.8f, 0.8f, 0.8f, 0.0f), 14, 1.1, 4.0);
    SpecialFx::burst(fx, Vec3(-6, 1.0, z), "spark_02", 0.4, Color(1.0f, 0.8f, 0.3f, 1), Color(1.0f, 0.3f, 0.1f, 0), 40, 1.0, 7.0, true, -6.0);
    SpecialFx::glow(fx, Vec3(-2.5, 1.4, z), "star_06", 2.4, Color(1, 0.7f, 0.3f), 1.1);
    SpecialFx::ground_ring(fx, Vec3(1, 0.65, z), Color(0.4f, 0.8f, 1.0f), 2.0, 1.0);
    SpecialFx::light_flash(fx, Vec3(1, 1.0, z), Color(1, 0.6f, 0.25f), 5.0, 9.0, 1.1);
    SpecialFx::flash_cone(fx, Vec3(3.5, 1.4, z), Vec3(1, -0.1, 0.2), 3.5, 1.1);
    SpecialFx::energy_wave(fx, Vec3(10.5, 0.2, z - 0.5), 3.5);
    // The smoke source and the small car are lasting nodes and are made on the first call only.
    // The one name stands for both, so keep creating them together.
    if (!fx->get_node_or_null("Rauch")) {
        auto smoke = SpecialFx::particles("smoke_07", 1.2, Color(0.5f, 0.5f, 0.55f, 0.7f), Color(0.7f, 0.7f, 0.7f, 0.0f), 24, 2.0);
        // The check above looks for this name; without it every firing would add another source
        // and another car.
        smoke->set_name("Rauch");
        smoke->set_direction(Vec3(0, 1, 0));
        smoke->set_spread(15);
        smoke->set_gravity(Vec3(0, 0.6, 0));
        smoke->set_initial_velocity_min(0.8);
        smoke->set_initial_velocity_max(1.6);
        smoke->set_pre_process_time(2.0);
        Node3D* s = fx->add_child(std::move(smoke));
        s->set_position(Vec3(-13, 0.5, z - 1));
        auto* car = fx->create_child<Node3D>("Blitzauto");
        car->set_position(Vec3(8.0, 0, z));
        G::solid(car->create_child<Node3D>("CarMesh"), Vec3(0, 0.4, 0), Vec3(1.2, 0.6, 2.4), G::material(Color::html("5a6070")), 0.1);
    }
    // Looked up on each call, as the crackle has to be started again with every firing while the
    // car stays.
    if (Node* car = fx->get_node_or_null("Blitzauto")) SpecialFx::crackle(car, 1.0);
}
