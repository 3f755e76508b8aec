/*
 * Builds short-lived visual effects from code. Each effect creates its nodes, hangs them under the
 * given parent, animates them and has them free themselves, so callers get no handle back.
 * `material` and `particles` supply the common look, with a generated dot replacing an image that
 * cannot be had. Burst ends on the particles' own finished signal; the other effects end on a
 * tween, which exists only inside a tree. A null parent or car makes an effect do nothing.
 */
#include "toolkit/special_fx.h"

#include "engine/core/features.h"
#include "engine/core/rng.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gradient.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/shader_material.h"
#include "engine/render/sphere_mesh.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/tween.h"
#include "toolkit/asset_images.h"
#include "toolkit/fleet_parts.h"
#include "toolkit/vehicle_geometry.h"

namespace {

// Stands in for a missing effect image: a soft white dot.
std::shared_ptr<Texture> soft_dot() {
    // Built on the first call and shared by every later one, since a local static is initialised
    // once.
    static std::shared_ptr<Texture> dot = [] {
        const int n = 64;
        auto img = Image::create(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Samples pixel centres on a scale from -1 to 1, so with n = 64 the first column
                // lies at -0.984 and the last at 0.984, and the dot is symmetric.
                double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
                double a = clampd(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
                // Smoothstep softens the linear falloff at the centre and the rim: 0.5 stays 0.5,
                // but 0.25 drops to about 0.16. The corners lie beyond radius 1 and were clamped
                // to 0.
                img->set_pixel(x, y, Color(1, 1, 1, float(a * a * (3 - 2 * a))));
            }
        return std::static_pointer_cast<Texture>(ImageTexture::create_from_image(img));
    }();
    return dot;
}

// Puts a new node under the parent, then at the global position.
template <class T>
T* add_at(Node* parent, std::unique_ptr<T> node, const Vec3& position) {
    T* raw = parent->add_child(std::move(node));
    // A global position is resolved through the parent's transform, so the node must already hang
    // under its parent here.
    if (raw) raw->set_global_position(position);
    return raw;
}

// A tween bound to the effect node, or null when the node is outside any tree (nothing would
// drive it; the node then stays until its parent goes).
std::shared_ptr<Tween> tween_of(Node* n) { return n && n->is_inside_tree() ? n->create_tween() : nullptr; }

}  // namespace

std::shared_ptr<Texture> SpecialFx::texture(const std::string& name) {
    std::string path = name == "water_drop" ? "assets/vfx/water_drop.svg" : "assets/vfx/" + name + ".png";
    std::shared_ptr<Texture> tex = AssetImages::texture(path, "SpecialFx", name == "water_drop" ? 128 : 0);
    return tex ? tex : soft_dot();
}

std::shared_ptr<StandardMaterial> SpecialFx::material(const std::string& image, bool additive, bool facing_camera) {
    // A new material on each call: glow and ground_ring fade by changing its albedo colour, which
    // would dim other effects too if they shared it.
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_texture = texture(image);
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->vertex_color_use_as_albedo = true;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    if (additive) m->blend_mode = StandardMaterial::BlendMode::ADD;
    if (facing_camera) {
        m->billboard_mode = StandardMaterial::BillboardMode::ENABLED;
        // Glow grows by scaling its node, so the billboard has to keep that scale instead of
        // dropping it.
        m->billboard_keep_scale = true;
    }
    return m;
}

// On mobile the amount is halved but never goes below 4: 40 becomes 20, 9 becomes 4 and 6 also
// becomes 4. A request under 4 is therefore raised there.
int SpecialFx::particle_amount(int amount) { return Features::mobile() ? std::max(amount / 2, 4) : amount; }

std::unique_ptr<CpuParticles3D> SpecialFx::particles(const std::string& image, double size, const Color& start,
                                                     const Color& end, int amount, double lifetime, bool additive) {
    auto p = std::make_unique<CpuParticles3D>();
    auto quad = std::make_shared<QuadMesh>(Vec2(size, size));
    p->set_mesh(quad);
    p->set_material_override(material(image, additive, true));
    p->set_cast_shadow(false);
    // particle_amount has already reduced the number for mobile; the emitter's own halving would
    // reduce it a second time.
    p->set_halve_on_mobile(false);
    p->set_amount(particle_amount(amount));
    p->set_lifetime(lifetime);
    p->set_color_ramp(Gradient::create(start, end));
    p->set_angle_min(-180.0);
    p->set_angle_max(180.0);
    return p;
}

void SpecialFx::burst(Node* parent, const Vec3& position, const std::string& image, double size, const Color& start,
                      const Color& end, int amount, double lifetime, double speed, bool additive, double gravity) {
    if (!parent) return;
    auto p = particles(image, size, start, end, amount, lifetime, additive);
    p->set_one_shot(true);
    p->set_explosiveness_ratio(0.95);
    p->set_direction(Vec3(0, 1, 0));
    // 180 degrees around the up direction covers the whole sphere, so the particles fly out to all
    // sides.
    p->set_spread(180.0);
    // With speed 5 the particles start at between 2 and 5, which fills the burst instead of
    // forming a thin shell.
    p->set_initial_velocity_min(0.4 * speed);
    p->set_initial_velocity_max(speed);
    // The value is the acceleration along +Y, so a negative gravity makes the particles fall.
    p->set_gravity(Vec3(0, gravity, 0));
    p->set_scale_amount_min(0.6);
    p->set_scale_amount_max(1.3);
    CpuParticles3D* raw = add_at(parent, std::move(p), position);
    if (!raw) return;
    // Connected before the restart, so the end of this one run cannot be missed. The signal is
    // what removes the node; no tween is involved.
    raw->finished.connect(raw, [raw] { raw->queue_free(); });
    raw->restart();
}

void SpecialFx::glow(Node* parent, const Vec3& position, const std::string& image, double size, const Color& color,
                     double duration) {
    if (!parent) return;
    auto m = material(image, true, true);
    m->albedo_color = color;
    auto node = std::make_unique<MeshInstance3D>("Glow");
    node->set_mesh(std::make_shared<QuadMesh>(Vec2(size, size)));
    node->set_material_override(m);
    node->set_cast_shadow(false);
    MeshInstance3D* g = add_at(parent, std::move(node), position);
    g->set_scale(Vec3(0.5));
    auto tw = tween_of(g);
    if (!tw) return;
    tw->set_parallel(true);
    tw->tween_property<Vec3>(g, [g](const Vec3& s) { g->set_scale(s); }, Vec3(0.5), Vec3(1.0), duration)
        .set_trans(Tween::TRANS_CUBIC)
        .set_ease(Tween::EASE_OUT);
    // The factor runs from 1 to 0 and multiplies the colour's own alpha: 0.8 is down to 0.4 at
    // half time. Capturing `m` by value shares ownership of the material with the tween.
    tw->tween_property<double>(
           g, [m, color](double a) { m->albedo_color = Color(color.r, color.g, color.b, float(color.a * a)); }, 1.0,
           0.0, duration)
        .set_trans(Tween::TRANS_LINEAR);
    // In a parallel tween the next step would start together with the others; chain() makes the
    // removal wait for both growth and fade.
    tw->chain().tween_callback(g, [g] { g->queue_free(); });
}

void SpecialFx::ground_ring(Node* parent, const Vec3& position, const Color& color, double radius, double duration,
                            double delay) {
    if (!parent) return;
    auto m = material("circle_02", true, false);
    m->albedo_color = color;
    m->no_depth_test = true;
    auto node = std::make_unique<MeshInstance3D>("GroundRing");
    // The plane reaches 1 to each side of its centre, so the final scale is directly the radius: 6
    // gives a square 12 wide.
    node->set_mesh(std::make_shared<PlaneMesh>(Vec2(2.0, 2.0)));
    node->set_material_override(m);
    node->set_cast_shadow(false);
    MeshInstance3D* ring = add_at(parent, std::move(node), position - Vec3(0, 0.6, 0));
    ring->set_scale(Vec3(0.4));
    auto tw = tween_of(ring);
    if (!tw) return;
    // Hidden only once a tween is known to exist, because the tween is what shows the ring again.
    // With delay 0.5 and duration 1 it appears at 0.5 s and is freed at 1.5 s.
    if (delay > 0.0) {
        ring->hide();
        tw->tween_interval(delay);
        tw->tween_callback(ring, [ring] { ring->show(); });
    }
    tw->tween_property<Vec3>(ring, [ring](const Vec3& s) { ring->set_scale(s); }, Vec3(0.4), Vec3(radius, 1.0, radius),
                             duration)
        .set_trans(Tween::TRANS_CUBIC)
        .set_ease(Tween::EASE_OUT);
    // This tween is sequential by default; parallel() joins just the fade to the growth before it,
    // and the removal still follows both.
    tw->parallel()
        .tween_property<double>(
            ring, [m, color](double a) { m->albedo_color = Color(color.r, color.g, color.b, float(color.a * a)); },
            1.0, 0.0, duration)
        .set_trans(Tween::TRANS_LINEAR);
    tw->tween_callback(ring, [ring] { ring->queue_free(); });
}

void SpecialFx::light_flash(Node* parent, const Vec3& position, const Color& color, double energy, double reach,
                            double duration) {
    if (!parent) return;
    auto node = std::make_unique<OmniLight3D>("LightFlash");
    node->light_color = color;
    node->light_energy = energy;
    node->omni_range = reach;
    OmniLight3D* light = add_at(parent, std::move(node), position);
    auto tw = tween_of(light);
    if (!tw) return;
    tw->tween_property<double>(light, [light](double e) { light->light_energy = e; }, energy, 0.0, duration)
        .set_trans(Tween::TRANS_LINEAR);
    tw->tween_callback(light, [light] { light->queue_free(); });
}

void SpecialFx::crackle(Node* car, double duration) {
    if (!car) return;
    Node* frame = car->get_node_or_null("CarMesh");
    if (!frame) frame = car;
    auto p = particles("spark_02", 0.5, Color(0.55f, 0.85f, 1.0f, 1.0f), Color(0.3f, 0.6f, 1.0f, 0.0f), 8, 0.28, true);
    p->set_name("Funken");
    // Local coordinates make sparks already in flight move along with the car instead of trailing
    // behind it.
    p->set_use_local_coordinates(true);
    p->set_gravity(Vec3(0.0));
    CpuParticles3D* sparks = frame->add_child(std::move(p));
    sparks->set_position(Vec3(0, 0.9, 0));
    auto tw = tween_of(sparks);
    if (!tw) return;
    tw->tween_interval(duration);
    tw->tween_callback(sparks, [sparks] { sparks->set_emitting(false); });
    // Sparks live 0.28 s, so waiting 0.3 s after the emission stops lets the last ones die out
    // before the node goes. A longer lifetime needs a longer wait.
    tw->tween_interval(0.3);
    tw->tween_callback(sparks, [sparks] { sparks->queue_free(); });
}

void SpecialFx::flash_cone(Node* parent, const Vec3& origin, const Vec3& forward, double reach, double duration) {
    if (!parent) return;
    auto holder_node = std::make_unique<Node3D>("FlashCone");
    Node3D* holder = add_at(parent, std::move(holder_node), origin);
    holder->set_global_basis(basis_looking_at(forward, Vec3(0, 1, 0)));
    auto m = std::make_shared<StandardMaterial>();
    m->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    m->transparency = StandardMaterial::Transparency::ALPHA;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    const Color base(0.88f, 0.95f, 1.0f, 0.14f);
    m->albedo_color = base;
    // The wide end is the mesh's top (+Y); a quarter turn about X lays it along -Z.
    auto mesh = std::make_shared<CylinderMesh>(0.48 * reach, 0.06, reach, 40, 1, true, true);
    MeshInstance3D* cone = VehicleGeometry::mesh_instance(holder, mesh, m, "Kegel");
    cone->set_cast_shadow(false);
    cone->set_rotation(Vec3(-PI * 0.5, 0, 0));
    // The mesh is centred on its own origin, so half the length forward puts the narrow end at the
    // holder. With reach 10 it spans z = 0 to -10 and opens to a radius of 4.8.
    cone->set_position(Vec3(0, 0, -reach * 0.5));
    auto tw = tween_of(holder);
    if (!tw) return;
    // Here the tween carries the alpha itself, starting at 0.14, and not a factor as in glow. The
    // holder is the node to free, since the cone hangs below it.
    tw->tween_property<double>(
          holder, [m, base](double a) { m->albedo_color = Color(base.r, base.g, base.b, float(a)); }, base.a, 0.0,
          duration)
        .set_trans(Tween::TRANS_LINEAR);
    tw->tween_callback(holder, [holder] { holder->queue_free(); });
}

void SpecialFx::energy_wave(Node* parent, const Vec3& origin, double reach) {
    if (!parent) return;
    // 1. The shell.
    auto shell_mat = ShaderMaterial::create("materials/emp_wave");
    shell_mat->set_shader_parameter("strength", 1.0);
    auto shell_node = std::make_unique<MeshInstance3D>("EnergyWave");
    // With radius 1 and height 2, the node's scale equals the shell's half axes: reach 10 ends 10
    // wide and 5.8 high to each side of the origin.
    shell_node->set_mesh(std::make_shared<SphereMesh>(1.0, 2.0, 48, 24));
    shell_node->set_material_override(shell_mat);
    shell_node->set_cast_shadow(false);
    MeshInstance3D* shell = add_at(parent, std::move(shell_node), origin);
    shell->set_scale(Vec3(0.5));
    if (auto tw = tween_of(shell)) {
        tw->set_parallel(true);
        tw->tween_property<Vec3>(shell, [shell](const Vec3& s) { shell->set_scale(s); }, Vec3(0.5),
                                 Vec3(reach, 0.58 * reach, reach), 0.65)
            .set_trans(Tween::TRANS_QUAD)
            .set_ease(Tween::EASE_OUT);
        tw->tween_property<double>(
              shell, [shell_mat](double s) { shell_mat->set_shader_parameter("strength", s); }, 1.0, 0.0, 0.65)
            .set_trans(Tween::TRANS_LINEAR);
        tw->chain().tween_callback(shell, [shell] { shell->queue_free(); });
    }

    // 2. Seven lightning arcs of one material, different on every wave.
    auto arcs = std::make_unique<Node3D>("Blitze");
    auto mat = VehicleGeometry::material(Color(0.6f, 0.9f, 1.0f));
    mat->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    mat->emission_enabled = true;
    mat->emission = Color(0.25f, 0.6f, 1.0f);
    mat->emission_energy = 1.2;
    Rng& rng = SceneTree::rng_of(parent);
    for (int b = 0; b < 7; ++b) {
        // Spreads the arcs evenly, about 51.4 degrees apart; the division must stay in floating
        // point, or every angle would be 0.
        double angle = b / 7.0 * TAU;
        Vec3 prev(0, 0.5, 0);
        for (int s = 0; s < 7; ++s) {
            double t = (s + 1) / 7.0;
            double dist = t * 0.48 * reach;
            // Each draw gets its own statement because C++ leaves the evaluation order of function
            // arguments open. The generator is held by reference, so the 147 draws of one wave
            // also advance it for its next user.
            const double rise = rng.randf_range(-0.3, 0.3);
            const double jitter_x = rng.randf_range(-0.25, 0.25);
            const double jitter_z = rng.randf_range(-0.25, 0.25);
            // The sine lifts the arc to about 3.4 near the middle and back to 0 at t = 1, before
            // the random rise. With reach 10 the tip lands about 4.8 out, plus jitter.
            const Vec3 next(std::cos(angle) * dist + jitter_x, std::sin(t * PI) * 3.5 + rise,
                            std::sin(angle) * dist + jitter_z);
            // Segments taper outwards, from about 0.040 at the first to 0.025 at the last, and
            // each starts where the previous one ended.
            FleetParts::cylinder(arcs.get(), prev, next, 0.025 + 0.018 * (1.0 - t), mat);
            prev = next;
        }
    }
    // 3. Merged into one mesh, then placed; it collapses after a moment.
    VehicleGeometry::merge_solids(arcs.get());
    Node3D* group = add_at(parent, std::move(arcs), origin);
    if (auto tw = tween_of(group)) {
        tw->tween_interval(0.22);
        // Shrinks towards the wave's origin and stops at 0.01, as a scale of zero would leave a
        // transform that cannot be inverted. The arcs are gone after 0.42 s, before the shell's
        // 0.65 s are over.
        tw->tween_property<Vec3>(group, [group](const Vec3& s) { group->set_scale(s); }, Vec3(1.0), Vec3(0.01), 0.2);
        tw->tween_callback(group, [group] { group->queue_free(); });
    }
}
