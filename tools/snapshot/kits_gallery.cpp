#include "tools/snapshot/kits_gallery.h"

#include "engine/render/animation_player.h"
#include "engine/render/camera_3d.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "toolkit/asset_paths/all_assets.h"
#include "tools/snapshot/scene_parts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Box of the meshes below a node in its own frame (bind pose for skinned meshes).
void measure(Node* n, const Transform3D& t, Aabb& box, bool& any) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(n)) {
        if (mi->get_mesh()) {
            Aabb b = mi->get_mesh()->get_aabb();
            for (int i = 0; i < 8; ++i) {
                Vec3 c = b.position + Vec3((i & 1) ? b.size.x : 0, (i & 2) ? b.size.y : 0, (i & 4) ? b.size.z : 0);
                Vec3 w = t.xform(c);
                if (!any) {
                    box = Aabb(w, Vec3(0));
                    any = true;
                } else {
                    box = box.expand(w);
                }
            }
        }
    }
    for (Node* c : n->get_children()) {
        auto* c3 = dynamic_cast<Node3D*>(c);
        measure(c, c3 ? t * c3->get_transform() : t, box, any);
    }
}

// Plays the first of the clips that the model has, looping; the reference figure keeps its idle.
void play_clip(Node* n, const std::vector<std::string>& clips) {
    for (Node* c : n->get_children()) {
        if (auto* ap = dynamic_cast<AnimationPlayer*>(c)) {
            for (const std::string& clip : clips)
                if (ap->has_animation(clip)) {
                    ap->set_animation_loop(clip, true);
                    ap->play(clip);
                    break;
                }
        }
        play_clip(c, clips);
    }
}

std::unique_ptr<Node> build_kit(const std::string& kit_name, const std::vector<ModelAsset>& models,
                                const std::vector<std::string>& clips = {"idle", "Armature|Idle"}) {
    auto root = std::make_unique<Node3D>("Galerie");
    root->create_child<WorldEnvironment>("Umgebung")->set_environment(
        sky_environment("#4f7fc0", "#cfdceb", "#b8c2b0", "#8a9480", 0.7));
    auto* sun = root->create_child<DirectionalLight3D>("Sonne");
    sun->light_energy = 1.2;
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-50), deg_to_rad(35), 0));

    std::vector<std::pair<std::string, double>> row;  // path, scale
    row.push_back({MiniCharacterAssets::path("male-a"), -1.8});  // negative: fit to that height
    for (const ModelAsset& m : models) {
        bool furniture = m.path.find("racing-kit") != std::string::npos && m.path.find("raceCar") == std::string::npos;
        row.push_back({m.path, furniture ? 8.0 : 1.0});
    }
    double x = 0, top = 0;
    for (const auto& [path, scale] : row) {
        std::unique_ptr<Node3D> model = GltfSceneLoader::instantiate(path);
        if (!model) continue;
        Aabb box;
        bool any = false;
        measure(model.get(), Transform3D(), box, any);
        if (!any) continue;
        double s = scale < 0 ? -scale / std::max(box.size.y, 1e-3) : scale;
        double w = std::max(box.size.x, box.size.z) * s;
        auto* holder = root->create_child<Node3D>(model->get_name());
        Vec3 centre = box.position + box.size * 0.5;
        model->set_position(Vec3(-centre.x, -box.position.y, -centre.z));
        play_clip(model.get(), scale < 0 ? std::vector<std::string>{"idle"} : clips);
        holder->add_child(std::move(model));
        holder->set_scale(Vec3(s));
        holder->set_position(Vec3(x + w * 0.5, 0, 0));
        holder->rotate_y(deg_to_rad(-35));
        x += w + std::max(0.8, w * 0.2);
        top = std::max(top, box.size.y * s);
    }
    auto ground = StandardMaterial::create(Color::html("#9aa58f"), 0.95);
    auto* plane = root->create_child<MeshInstance3D>("Boden");
    plane->set_mesh(std::make_shared<PlaneMesh>(Vec2(x * 3 + 200, x * 3 + 200), 1, 1));
    plane->set_material_override(ground);
    plane->set_position(Vec3(x * 0.5, 0, 0));

    auto* cam = root->create_child<Camera3D>("Kamera");
    cam->set_fov(40);
    Vec3 target(x * 0.5, top * 0.4, 0);
    // Framed for a wide picture (about 8:3).
    double dist = std::max(x * 0.56, top * 1.8) + 2.0;
    cam->set_position(target + Vec3(0, dist * 0.28, dist));
    cam->look_at(target);
    cam->make_current();
    std::printf("Galerie %s: %zu Modelle, %.1f m breit\n", kit_name.c_str(), row.size() - 1, x);
    return root;
}

}  // namespace

void register_kits_gallery() {
    for (const auto& kit : AllAssets::model_kits()) {
        const std::vector<ModelAsset>* models = kit.models;
        std::string name = kit.name;
        SceneRegistry::register_scene("demo/kits/" + name, [name, models] { return build_kit(name, *models); });
    }
    // The other clips: cheering spectators, walking animals.
    SceneRegistry::register_scene("demo/kits/mini-characters/emote-yes", [] {
        return build_kit("mini-characters", MiniCharacterAssets::models(), {"emote-yes"});
    });
    SceneRegistry::register_scene("demo/kits/mini-characters/jump", [] {
        return build_kit("mini-characters", MiniCharacterAssets::models(), {"jump"});
    });
    SceneRegistry::register_scene("demo/kits/farm-animals/walk", [] {
        return build_kit("farm-animals", FarmAnimalAssets::models(), {"Armature|Walk"});
    });
    SceneRegistry::register_scene("demo/kits", [] {
        std::vector<ModelAsset> all;
        for (const auto& kit : AllAssets::model_kits())
            if (kit.name != "city-kits") all.insert(all.end(), kit.models->begin(), kit.models->end());
        return build_kit("alle", all);
    });
}
