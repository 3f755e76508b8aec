/*
 * Builds roadside props in two ways: kit_scenery places model files chosen from a table, while
 * scenery assembles boxes, spheres and cylinders. Both take their variety from the caller's
 * generator, so the number and order of draws decide how later props come out. Plain colours and
 * shader looks are shared through a per-thread cache, so one prop is recoloured by an override on
 * its instance, not by editing the material. Both builders return null for a name they do not
 * know, and the caller owns the node it gets. scatter instead repeats one model many times as
 * multi-instances.
 */
#include "track/props.h"

#include "engine/core/log.h"
#include "engine/render/box_mesh.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "toolkit/asset_images.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "toolkit/special_fx.h"
#include "toolkit/surface.h"
#include "track/grazer.h"

#include <cmath>
#include <cstdio>

namespace {

bool model_exists(const std::string& path) { return AssetImages::exists(path) || GltfSceneLoader::exists(path); }

// One file drawn uniformly (a file listed twice is drawn twice as often).
std::string pick(const std::vector<std::string>& files, Rng& rng) {
    if (files.empty()) return std::string();
    return files[size_t(rng.randi_range(0, int64_t(files.size()) - 1))];
}

Basis yaw(double radians) { return basis_from_axis_angle(Vec3(0, 1, 0), radians); }

}  // namespace

const std::vector<std::string>& Props::CARGO_COLORS() {
    static const std::vector<std::string> c = {"a64838", "346c93", "5a836a", "d0964e"};
    return c;
}

const std::map<std::string, double>& Props::ANIMAL_HEIGHTS() {
    static const std::map<std::string, double> h = {
        {"Cow", 1.6}, {"Horse", 1.9}, {"Sheep", 1.1}, {"Pig", 0.9}, {"Llama", 1.9}};
    return h;
}

double Props::animal_height(const std::string& file) {
    auto it = ANIMAL_HEIGHTS().find(file);
    return it == ANIMAL_HEIGHTS().end() ? 1.5 : it->second;
}

const std::map<std::string, Props::KitRow>& Props::KIT_SCENERY() {
    // A row holds the kit, the files to draw from, the sizing rule and its amount. FIT rows ignore
    // the size asked for, HEIGHT rows multiply their amount by it, and HERD rows leave the amount
    // at 0 because _herd takes heights from ANIMAL_HEIGHTS. In farm the cow is listed twice among
    // six, so it comes up one time in three.
    static const std::map<std::string, KitRow> t = {
        {"cow", {FARM, {"Cow"}, Sizing::HERD, 0.0}},
        {"sheep", {FARM, {"Sheep"}, Sizing::HERD, 0.0}},
        {"horse", {FARM, {"Horse"}, Sizing::HERD, 0.0}},
        {"farm", {FARM, {"Cow", "Cow", "Sheep", "Sheep", "Horse", "Pig"}, Sizing::HERD, 0.0}},
        {"llama", {FARM, {"Llama"}, Sizing::HERD, 0.0}},
        {"rock",
         {NATURE,
          {"rock_largeA", "rock_largeB", "rock_largeC", "rock_largeD", "rock_tallA", "rock_tallB", "rock_tallE"},
          Sizing::FIT,
          4.5}},
        {"cactus", {NATURE, {"cactus_tall", "cactus_short"}, Sizing::HEIGHT, 5.0}},
        {"bush",
         {NATURE,
          {"plant_bushLarge", "plant_bushDetailed", "plant_bush", "grass_large", "flower_redA", "flower_yellowB"},
          Sizing::HEIGHT,
          1.8}},
        {"log",
         {NATURE,
          {"log_stack", "log_stackLarge", "stump_oldTall", "stump_roundDetailed", "mushroom_redGroup"},
          Sizing::HEIGHT,
          2.0}},
        {"ruin",
         {NATURE,
          {"statue_column", "statue_columnDamaged", "statue_block", "statue_obelisk", "statue_head", "statue_ring"},
          Sizing::HEIGHT,
          6.0}},
        {"lava_rock",
         {NATURE, {"rock_largeA", "rock_largeC", "rock_largeE", "rock_tallC", "rock_tallF"}, Sizing::FIT, 4.5}},
        {"house",
         {CITY,
          {"building-a", "building-b", "building-c", "building-d", "building-e", "building-f", "building-g",
           "building-h", "building-i", "building-j", "building-k", "building-l", "building-skyscraper-a",
           "building-skyscraper-c"},
          Sizing::FIT,
          15.0}},
        {"industry",
         {INDUSTRY,
          {"building-a", "building-c", "building-e", "building-g", "building-j", "building-m", "building-p",
           "chimney-large", "detail-tank-large", "water-tower"},
          Sizing::FIT,
          18.0}},
        {"parked", {CAR, {"hatchback-sports", "sedan", "suv", "taxi", "truck", "van"}, Sizing::FIT, 4.4}},
    };
    return t;
}

// --- Shared building blocks

std::map<std::string, std::shared_ptr<Material>>& Props::_materials() {
    // Each thread fills a cache of its own, so the map needs no lock, and materials are shared
    // within a thread but not across threads. Plain colours and shader paths live in the same map
    // and are told apart by their keys.
    thread_local std::map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}

namespace {

// A plain material of one colour, glowing in it when `glow` is above 0, kept under `kind` in the
// cache so that every prop asking for the same one shares it.
std::shared_ptr<Material> cached_plain(std::map<std::string, std::shared_ptr<Material>>& cache, const char* kind,
                                       const Color& color, double glow) {
    char key[80];
    // The key joins kind, colour and glow, so a window of glow 1.8 gets a key of the form
    // window/colour/1.8.
    std::snprintf(key, sizeof key, "%s%s/%g", kind, color.to_html(true).c_str(), glow);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = color;
    m->roughness = 0.9;
    if (glow > 0.0) {
        m->emission_enabled = true;
        m->emission = color;
        m->emission_energy = glow;
    }
    cache[key] = m;
    return m;
}

}  // namespace

std::shared_ptr<Material> Props::_material(const Color& color, double glow) {
    return cached_plain(_materials(), "", color, glow);
}

std::shared_ptr<Material> Props::_window(const Color& color, double glow) {
    // The prefix gives panes entries separate from plain props of the same colour and glow.
    // Without it the mark set below would land on a shared plain material, and light_windows would
    // make those props glow too.
    auto m = cached_plain(_materials(), "window/", color, glow);
    m->set_meta("window", true);
    return m;
}

void Props::light_windows(Node* building) {
    if (!building) return;
    // Panes are swapped on the mesh instance and the shared window material is left as it is, so
    // other buildings stay dark. The lit material carries no window mark.
    const auto lit = _material(Color::html("ffcf8a"), 1.8);
    auto is_pane = [](const std::shared_ptr<Material>& m) { return m && m->has_meta("window"); };
    std::vector<Node*> stack{building};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* c : n->get_children()) stack.push_back(c);
        auto* mi = dynamic_cast<MeshInstance3D*>(n);
        if (!mi || !mi->get_mesh()) continue;
        if (is_pane(mi->get_material_override())) mi->set_material_override(lit);
        for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s)
            if (is_pane(mi->get_mesh()->surface_get_material(s))) mi->set_surface_override_material(s, lit);
    }
}

std::shared_ptr<ShaderMaterial> Props::_shader_material(const std::string& path) {
    auto& cache = _materials();
    auto it = cache.find(path);
    if (it != cache.end()) {
        if (auto s = std::dynamic_pointer_cast<ShaderMaterial>(it->second)) return s;
    }
    auto m = ShaderMaterial::create(path);
    cache[path] = m;
    return m;
}

MeshInstance3D* Props::_part(Node* parent, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                             const Vec3& position, const Vec3& rotation_degrees, const Vec3& scale) {
    // The parent owns the new part; the returned pointer is for further changes and is null when
    // there is no parent.
    if (!parent) return nullptr;
    auto mi = std::make_unique<MeshInstance3D>();
    mi->set_mesh(std::move(mesh));
    if (material) mi->set_material_override(std::move(material));
    mi->set_position(position);
    if (rotation_degrees != Vec3(0.0)) mi->set_rotation_degrees(rotation_degrees);
    if (scale != Vec3(1.0)) mi->set_scale(scale);
    return parent->add_child(std::move(mi));
}

std::shared_ptr<Mesh> Props::_box(const Vec3& size) { return BoxMesh::create(size); }

std::shared_ptr<Mesh> Props::_cylinder(double bottom_radius, double top_radius, double height, int segments) {
    // The mesh class takes the top radius first, the reverse of this function's order. With 0.9
    // and 0 the result is a cone pointing up.
    return std::make_shared<CylinderMesh>(top_radius, bottom_radius, height, segments, 1);
}

std::shared_ptr<Mesh> Props::_sphere(double radius, int segments) {
    return std::make_shared<SphereMesh>(radius, radius * 2.0, segments, std::max(segments / 2, 3));
}

// --- Containers and bales

std::shared_ptr<Mesh> Props::cargo_mesh() {
    thread_local std::shared_ptr<Mesh> mesh;
    // Built once per thread and shared by all containers made there, so callers must not change
    // it.
    if (mesh) return mesh;
    auto paint = StandardMaterial::create(Color(1, 1, 1, 1), 0.9);
    auto metal = StandardMaterial::create(Color::html("8997a0"), 0.6);
    mesh = Mesh::create();
    auto add = [&](const Vec3& size, const Vec3& at, const std::shared_ptr<Material>& m) {
        auto box = BoxMesh::create(size);
        box->set_material(m);
        mesh->merge(*box, Transform3D(Basis(1.0), at));
    };
    // Paint has to be the first material added, because cargo_container recolours surface 0 and
    // leaves the metal as it is.
    add(Vec3(2.34, 2.44, 5.96), Vec3(0.0), paint);
    for (double s : {-1.0, 1.0}) {
        for (int i = 0; i < 20; ++i) add(Vec3(0.087, 2.4, 0.135), Vec3(s * 1.17, 0.0, -2.72 + 0.286 * i), paint);
        for (double y : {-1.24, 1.24}) add(Vec3(0.12, 0.12, 6.1), Vec3(s * 1.19, y, 0.0), paint);
        for (double z : {-2.97, 2.97}) add(Vec3(0.16, 2.6, 0.16), Vec3(s * 1.17, 0.0, z), paint);
    }
    // Door leaves at +Z, each with two locking bars and their handles.
    for (double leaf : {-0.55, 0.55}) {
        add(Vec3(1.04, 2.22, 0.05), Vec3(leaf, 0.0, 3.0), paint);
        for (double bar : {-0.25, 0.25}) {
            add(Vec3(0.042, 2.1, 0.03), Vec3(leaf + bar, 0.0, 3.04), metal);
            // Each handle is shifted 0.08 from its bar towards the nearer edge of the leaf: on the
            // leaf at 0.55 the handles sit at x = 0.22 and 0.88.
            add(Vec3(0.24, 0.048, 0.028), Vec3(leaf + bar + 0.08 * (bar < 0 ? -1 : 1), -0.52, 3.07), metal);
        }
    }
    for (double z : {-3.0, 3.0})
        for (double y : {-1.24, 1.24}) add(Vec3(2.5, 0.12, 0.12), Vec3(0.0, y, z), paint);
    return mesh;
}

MeshInstance3D* Props::cargo_container(Node* parent, const Vec3& at, const Color& color) {
    if (!parent) return nullptr;
    auto mi = std::make_unique<MeshInstance3D>("Frachtcontainer");
    mi->set_mesh(cargo_mesh());
    mi->set_surface_override_material(0, _material(color));
    mi->set_position(at);
    return parent->add_child(std::move(mi));
}

MeshInstance3D* Props::hay_roll(Node* holder, const Vec3& position, double turn_degrees) {
    if (!holder) return nullptr;
    thread_local std::shared_ptr<Mesh> roll;
    if (!roll) roll = std::make_shared<CylinderMesh>(0.85, 0.85, 1.5, 28, 1);
    auto mi = std::make_unique<MeshInstance3D>("Strohballen");
    mi->set_mesh(roll);
    mi->set_material_override(_shader_material("materials/straw_bale"));
    // Read from the right: the cylinder is first tipped by 90 degrees onto its side, then turned
    // about the vertical. Lying down, it needs its centre 0.85 up to rest on the ground.
    mi->set_transform(Transform3D(yaw(deg_to_rad(turn_degrees)) * basis_from_axis_angle(Vec3(1, 0, 0), PI / 2), position));
    return holder->add_child(std::move(mi));
}

void Props::scatter(Node* holder, const std::string& file, double height, const std::vector<Transform3D>& plants,
                    std::optional<Color> color) {
    if (!holder) return;
    // The model serves only as a pattern and is freed on return; the multi-meshes keep its meshes
    // alive.
    auto model = Kit::spawn_height(asset_path(NATURE, file), height);
    std::shared_ptr<Material> tint = color ? _material(*color) : nullptr;
    // Depth first over the model, carrying each node's transform relative to the fitted holder.
    std::vector<std::pair<const Node*, Transform3D>> todo{{model.get(), model->get_transform()}};
    while (!todo.empty()) {
        auto [node, xf] = todo.back();
        todo.pop_back();
        if (auto* mi = dynamic_cast<const MeshInstance3D*>(node); mi && mi->get_mesh()) {
            auto mm = MultiMesh::create();
            mm->set_mesh(mi->get_mesh());
            mm->set_instance_count(int(plants.size()));
            // The plant's transform is applied on the outside, so a part keeps its offset and
            // fitted scale within the model while the whole model is moved, turned and scaled.
            for (size_t i = 0; i < plants.size(); ++i) mm->set_instance_transform(int(i), plants[i] * xf);
            auto inst = std::make_unique<MultiMeshInstance3D>(mi->get_name());
            inst->set_multimesh(mm);
            if (tint)
                inst->set_material_override(tint);
            else if (mi->get_material_override())
                inst->set_material_override(mi->get_material_override());
            holder->add_child(std::move(inst));
        }
        auto children = node->get_children();
        // The stack hands out the last entry first, so children are pushed in reverse to be
        // visited in their own order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const Node3D* c3 = dynamic_cast<const Node3D*>(*it);
            // A child without a transform of its own passes on its parent's, so meshes below it
            // stay in place.
            todo.push_back({*it, c3 ? xf * c3->get_transform() : xf});
        }
    }
}

Node3D* Props::_smoke(Node* parent, const Vec3& position, const Color& color, double spread, int amount) {
    if (!parent) return nullptr;
    Color clear = color;
    // The end colour keeps the same red, green and blue and loses only its alpha, so the smoke
    // thins out without changing hue.
    clear.a = 0.0f;
    auto p = SpecialFx::particles("smoke_07", 1.0, color, clear, amount, 8.0);
    p->set_name("Rauchsäule");
    // Eight seconds are simulated ahead, so the column already stands when it first appears.
    p->set_pre_process_time(8.0);
    p->set_emission_shape(CpuParticleSystem::EmissionShape::SPHERE);
    p->set_emission_sphere_radius(spread);
    p->set_direction(Vec3(0, 1, 0));
    p->set_spread(20.0);
    p->set_initial_velocity_min(3.0);
    p->set_initial_velocity_max(6.0);
    p->set_gravity(Vec3(1.5, 0.5, 0.0));
    p->set_scale_amount_min(6.0);
    p->set_scale_amount_max(14.0);
    p->set_position(position);
    p->set_emitting(true);
    return parent->add_child(std::move(p));
}

// --- Kit scenery

std::unique_ptr<Node3D> Props::_container_stack(Rng& rng) {
    auto stack = std::make_unique<Node3D>("container");
    const auto& colors = CARGO_COLORS();
    Color base = Color::html(pick(colors, rng));
    double scale = rng.randf_range(0.85, 1.15);
    // The box is scaled about its centre, so the centre is lifted by half the scaled height to set
    // the foot on the ground.
    MeshInstance3D* first = cargo_container(stack.get(), Vec3(0.0, CARGO_SIZE.y * scale * 0.5, 0.0), base);
    first->set_scale(Vec3(scale));
    int64_t levels = rng.randi_range(0, 2);
    double top = CARGO_SIZE.y * scale;
    for (int64_t k = 0; k < levels; ++k) {
        Color c = Color::html(pick(colors, rng));
        double turn = rng.randf_range(-0.05, 0.05);
        // Upper boxes are not scaled and take 2.6 each: their centres lie 1.3 and 3.9 above the
        // top of the lowest box.
        MeshInstance3D* box = cargo_container(stack.get(), Vec3(0.0, top + 2.6 * (double(k) + 0.5), 0.0), c);
        box->set_basis(yaw(turn));
    }
    return stack;
}

void Props::_embers(Node* parent, int count, double spread, double lift, double radius, Rng& rng) {
    // One mesh and one material serve all the embers. The parent must not be null, as _part would
    // then return no ember to name.
    auto mesh = _sphere(radius, 5);
    auto glow = _material(Color(1.0f, 0.4f, 0.05f), 4.0);
    for (int i = 0; i < count; ++i) {
        double x = rng.randf_range(-spread, spread);
        double z = rng.randf_range(-spread, spread);
        MeshInstance3D* e = _part(parent, mesh, glow, Vec3(x, lift, z));
        e->set_name("Glut");
        e->set_cast_shadow(false);
    }
}

std::unique_ptr<Node3D> Props::_herd(const KitRow& row, Rng& rng) {
    auto herd = std::make_unique<Node3D>("herd");
    int64_t count = rng.randi_range(1, 3);
    for (int64_t i = 0; i < count; ++i) {
        std::string file = pick(row.files, rng);
        double factor = rng.randf_range(0.9, 1.1);
        Vec3 at(0.0);
        if (i > 0) {
            at.x = rng.randf_range(-3.5, 3.5);
            at.z = rng.randf_range(-3.5, 3.5);
        }
        double turn = rng.randf_range(0.0, TAU);
        uint32_t seed = rng.randi();
        // Each animal's file is checked on its own: a missing one leaves its place empty (the
        // draws are made all the same, so the rest of the world does not shift).
        std::string path = asset_path(row.kit, file);
        if (!model_exists(path)) continue;
        auto animal = Kit::spawn_height(path, animal_height(file) * factor);
        animal->set_position(at);
        // The new turn is multiplied onto the existing basis, because replacing it would lose the
        // scale that fits the animal to its height.
        animal->set_basis(yaw(turn) * animal->get_basis());
        // Coat, legs, snout and hooves in one material of the coat's roughness (snouts and hooves,
        // small, show no highlight of their own: 0.6-0.7 before); eyes and horns keep their sheen.
        for (Node* n : animal->find_children("*"))
            if (auto* skeleton = dynamic_cast<Skeleton3D*>(n)) skeleton->show_in_one_material(0.85, 0.55);
        Grazer::attach(animal.get(), int64_t(seed));
        herd->add_child(std::move(animal));
    }
    return herd;
}

std::unique_ptr<Node3D> Props::kit_scenery(const std::string& model, double size, Rng& rng) {
    if (model == "container") return _container_stack(rng);
    auto it = KIT_SCENERY().find(model);
    if (it == KIT_SCENERY().end()) return nullptr;
    const KitRow& row = it->second;
    // For a herd this file only tests whether a model is there, since _herd draws one for each
    // animal. The draw still advances the generator, so dropping it would change everything placed
    // after it.
    std::string file = pick(row.files, rng);
    std::string path = asset_path(row.kit, file);
    if (!model_exists(path)) return nullptr;
    if (row.sizing == Sizing::HERD) {
        auto herd = _herd(row, rng);
        if (herd->get_child_count() == 0) return nullptr;
        return herd;
    }
    std::unique_ptr<Node3D> node;
    // A FIT model varies by 15 % either way, so a rock of 4.5 comes out between 3.83 and 5.18, at
    // the cost of one draw. A HEIGHT model makes no draw here: a cactus at size 1.2 is 6 high.
    if (row.sizing == Sizing::FIT)
        node = Kit::spawn_fitted(path, row.amount * rng.randf_range(0.85, 1.15));
    else
        node = Kit::spawn_height(path, row.amount * size);
    if (model == "lava_rock") {
        Dictionary style;
        style.set("tint", Color(0.13f, 0.11f, 0.1f));
        style.set("tint_strength", 0.8);
        style.set("glow", 1.0);
        // The dark tint goes on before the embers exist, so it cannot reach them.
        Surface::apply(node.get(), style);
        // The holder is scaled by the fit: embers keep their size in metres.
        double s = std::max(node->get_scale().x, 1e-6);
        // Lengths are divided by the holder's scale because the holder multiplies them again: at
        // scale 0.5 the radius 0.35 is stored as 0.7. The lower bound on s prevents a division by
        // zero.
        auto mesh = _sphere(0.35 / s, 5);
        auto glow = _material(Color(1.0f, 0.4f, 0.05f), 4.0);
        for (int i = 0; i < 3; ++i) {
            double x = rng.randf_range(-1.0, 1.0);
            double z = rng.randf_range(-1.0, 1.0);
            MeshInstance3D* e = _part(node.get(), mesh, glow, Vec3(x, 0.05, z) / s);
            e->set_name("Glut");
            e->set_cast_shadow(false);
        }
    }
    return node;
}

// --- Primitive props

std::unique_ptr<Node3D> Props::scenery(const std::string& model, double size, Rng& rng) {
    // The models are assembled around an origin at ground level. Cow, house and hay are built in
    // fixed metres and clear the scaled flag, so size has no effect on them; the others are
    // multiplied by it as a whole at the end.
    auto node = std::make_unique<Node3D>(model);
    Node3D* n = node.get();
    bool scaled = true;
    if (model == "cow") {
        scaled = false;
        auto white = _material(Color::html("f2efe8"));
        auto black = _material(Color::html("25221f"));
        auto pink = _material(Color::html("e8a5a0"));
        _part(n, _box(Vec3(1.0, 1.0, 2.2)), white, Vec3(0, 1.3, 0));
        // Patches are 1.02 wide on a body 1.0 wide, so they stand out by 0.01 and do not flicker
        // against its sides.
        _part(n, _box(Vec3(1.02, 0.55, 0.7)), black, Vec3(0, 1.45, 0.35));
        _part(n, _box(Vec3(1.02, 0.45, 0.5)), black, Vec3(0, 1.25, -0.55));
        _part(n, _box(Vec3(0.6, 0.6, 0.7)), white, Vec3(0, 1.75, -1.35));
        _part(n, _box(Vec3(0.5, 0.3, 0.2)), pink, Vec3(0, 1.6, -1.75));
        for (double x : {-0.35, 0.35})
            for (double z : {-0.85, 0.85}) _part(n, _box(Vec3(0.22, 0.9, 0.22)), white, Vec3(x, 0.45, z));
    } else if (model == "house") {
        scaled = false;
        double w = rng.randf_range(10.0, 16.0);
        double d = rng.randf_range(10.0, 16.0);
        double h = rng.randf_range(10.0, 28.0);
        _part(n, _box(Vec3(w, h, d)), _building_material(), Vec3(0, h / 2, 0));
        _part(n, _box(Vec3(0.4 * w, 2.0, 0.4 * d)), _material(Color::html("3b3f45")), Vec3(0, h + 1.0, 0));
    } else if (model == "ruin") {
        auto stone = _material(Color::html("9a968a"));
        _part(n, _box(Vec3(6.0, 0.8, 6.0)), _material(Color::html("6f8057")), Vec3(0, 0.4, 0));
        int64_t pillars = rng.randi_range(2, 4);
        for (int64_t i = 0; i < pillars; ++i) {
            double h = rng.randf_range(1.5, 6.0);
            double x = rng.randf_range(-2.2, 2.2);
            double z = rng.randf_range(-2.2, 2.2);
            // Pillars stand on the slab, whose top is at 0.8: a height of 3 puts the centre at 2.3
            // and the top at 3.8.
            _part(n, _box(Vec3(1.0, h, 1.0)), stone, Vec3(x, 0.8 + h / 2, z));
        }
        double shift = rng.randf_range(-1.0, 1.0);
        double turn = rng.randf_range(0.0, 90.0);
        _part(n, _box(Vec3(1.0, 1.0, 4.0)), stone, Vec3(shift, 1.3, 0), Vec3(0, turn, 0));
    } else if (model == "lava_rock") {
        // The three draws go into variables first, because C++ does not fix the order in which
        // function arguments are evaluated, and the same seed must give the same rock.
        double sx = rng.randf_range(1.5, 4.0);
        double sy = rng.randf_range(1.0, 3.0);
        double sz = rng.randf_range(1.5, 4.0);
        // The centre sits at 0.3 of the vertical radius, so the rest is buried: with sy = 2 the
        // rock reaches from -1.4 to 2.6.
        _part(n, _sphere(1.0, 6), _material(Color::html("2a2320")), Vec3(0, 0.3 * sy, 0), Vec3(0.0), Vec3(sx, sy, sz));
        _embers(n, 3, 1.5, 0.15, 0.35, rng);
    } else if (model == "crystal") {
        double hue = rng.randf();
        auto glow = _material(Color::from_hsv(hue, 0.6, 1.0), 2.5);
        double tx = rng.randf_range(-20.0, 20.0);
        double tz = rng.randf_range(-20.0, 20.0);
        // Both cones hang from one node with its pivot on the ground, so they lean together and
        // stay joined.
        Node3D* tilt = n->create_child<Node3D>("Neigung");
        tilt->set_rotation_degrees(Vec3(tx, 0, tz));
        // The cones meet at y = 0 with the same radius of 0.9; this one rises to 3, the other goes
        // 1.6 below the ground.
        _part(tilt, _cylinder(0.9, 0.0, 3.0, 6), glow, Vec3(0, 1.5, 0));
        _part(tilt, _cylinder(0.0, 0.9, 1.6, 6), glow, Vec3(0, -0.8, 0));
    } else if (model == "hay") {
        scaled = false;
        double turn = rng.randf_range(0.0, 180.0);
        hay_roll(n, Vec3(0, 0.85, 0), turn);
        if (rng.randf() < 0.6) hay_roll(n, Vec3(2.0, 0.85, 0.6), turn + rng.randf_range(-20.0, 20.0));
        if (rng.randf() < 0.3) hay_roll(n, Vec3(1.0, 2.3, 0.3), turn);
    } else {
        return nullptr;
    }
    if (scaled) node->set_scale(Vec3(size));
    return node;
}

std::shared_ptr<ShaderMaterial> Props::_building_material() {
    // The shared building look is set up once, when it is made: a house never changes a material
    // other props draw with.
    bool fresh = _materials().count("materials/building") == 0;
    // Whether the material is new has to be known before this call, which enters it in the cache.
    auto m = _shader_material("materials/building");
    if (fresh) m->set_shader_parameter("lit_share", 0.4);
    return m;
}
