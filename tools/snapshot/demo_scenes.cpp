/*
 * Builds one scene in code, a showpiece for the renderer, and enters it in the scene registry
 * together with the galleries and menu screens. Which galleries take part is settled at compile
 * time: a header that is found defines a macro, and register_demo_scenes() tests that macro before
 * it names the class. The registry gets the builder function, not a finished scene, so registering
 * "demo/render" builds nothing yet.
 */
#include "tools/snapshot/demo_scenes.h"

#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/capsule_mesh.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/font.h"
#include "engine/render/image_texture.h"
#include "engine/render/label_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/omni_light_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/torus_mesh.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "tools/snapshot/scene_parts.h"
#include "battle/arenas/arena_types.h"
#include "track/track_scene_loader.h"
#include "worlds/common/world_builders.h"
#include "tools/snapshot/galleries/models_gallery.h"
#include "menus/credits_screen.h"
#include "menus/leaderboard_screen.h"
#include "tools/snapshot/galleries/race_gallery.h"
#if __has_include("tools/snapshot/galleries/online_galerie.h")
#include "tools/snapshot/galleries/online_galerie.h"
// The macros are tested with #ifdef, so being defined is what counts, not the value. The include
// and the register call hang on the same macro; a new optional gallery needs both ends.
#define QUIMO_ONLINE_GALLERY 1
#endif
#if __has_include("tools/snapshot/galleries/ui_gallery.h")
#include "tools/snapshot/galleries/ui_gallery.h"
#define QUIMO_UI_GALLERY
#endif
#if __has_include("tools/snapshot/galleries/menus_gallery.h")
#include "tools/snapshot/galleries/menus_gallery.h"
#include "tools/snapshot/galleries/car_select_gallery.h"
#include "tools/snapshot/galleries/track_select_gallery.h"
#define QUIMO_MENUS_GALLERY
#endif
#if __has_include("tools/snapshot/galleries/toolkit_gallery.h")
#include "tools/snapshot/galleries/toolkit_gallery.h"
#define QUIMO_TOOLKIT_GALLERY
#endif
#if __has_include("tools/snapshot/galleries/props_gallery.h")
#include "tools/snapshot/galleries/props_gallery.h"
#define QUIMO_PROPS_GALLERY
#endif
#if __has_include("tools/snapshot/galleries/services_gallery.h")
#include "tools/snapshot/galleries/services_gallery.h"
#define QUIMO_WORLD_SERVICES_GALLERY
#endif
#if __has_include("vehicle/tow_drone.h")
#include "tools/snapshot/galleries/drone_gallery.h"
#define QUIMO_DRONE_GALLERY
#endif
#if __has_include("tools/snapshot/galleries/item_gallery.h")
#include "tools/snapshot/galleries/item_gallery.h"
#define QUIMO_ITEM_GALLERY
#endif
#if __has_include("tools/snapshot/galleries/car_effects_gallery.h")
#include "tools/snapshot/galleries/car_effects_gallery.h"
#define QUIMO_CAR_EFFECTS_GALLERY
#endif

#include <memory>

namespace {

// 128 pixels in squares of 16 give a board of 8 by 8. Pixel (20, 5) lies in square (1, 0), whose
// sum is odd, so it is light; the corner square (0, 0) is dark.
std::shared_ptr<ImageTexture> checker_texture() {
    auto img = Image::create(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            bool dark = ((x / 16) + (y / 16)) % 2 == 0;
            img->set_pixel(x, y, dark ? Color(0.15f, 0.2f, 0.45f) : Color(0.95f, 0.85f, 0.3f));
        }
    return ImageTexture::create_from_image(img);
}

// The root owns the whole tree and goes to the caller; the plain pointers below are only used to
// set the nodes up.
std::unique_ptr<Node> build_demo_render() {
    auto root = std::make_unique<Node3D>("DemoRender");

    // Evening light: a low warm sun, a blue sky, fog for depth.
    auto env = sky_environment("#2d4f8a", "#b9c9dc", "#9aa8b4", "#3a3530", 0.6);
    env->sky.sun_angle_max = 20.0;
    env->fog_enabled = true;
    env->fog_light_color = Color::html("#aebccb");
    env->fog_density = 0.006;
    env->fog_sky_affect = 0.6;
    env->glow_enabled = true;
    env->glow_intensity = 0.6;
    env->glow_hdr_threshold = 1.0;
    root->create_child<WorldEnvironment>("Umgebung")->set_environment(env);

    auto* sun = root->create_child<DirectionalLight3D>("Sonne");
    sun->light_color = Color::html("#ffd2a0");
    sun->light_energy = 1.3;
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-32), deg_to_rad(65), 0));

    auto* cam = root->create_child<Camera3D>("Kamera");
    cam->set_fov(60);
    cam->set_position(Vec3(0, 9, 30));
    cam->look_at(Vec3(0, 0.5, -2));
    cam->make_current();

    // Ground, subdivided so that the light pools fall on many small pieces.
    auto ground_mat = StandardMaterial::create(Color::html("#5f8f4a"), 0.9);
    add_mesh(root.get(), "Boden", std::make_shared<PlaneMesh>(Vec2(240, 240), 23, 23), ground_mat, Vec3(0));

    // Lit primitives in a row.
    add_mesh(root.get(), "Kiste", BoxMesh::create(Vec3(2)), StandardMaterial::create(Color::html("#d8453a"), 0.6),
             Vec3(-10, 1, 0));
    // The shapes of this row stand on the ground at y = 0, so their y is half their height: 1.1
    // for a ball of radius 1.1, 1.3 for the capsule 2.6 high. Whoever changes a size has to change
    // the y with it.
    add_mesh(root.get(), "Kugel", SphereMesh::create(1.1), StandardMaterial::create(Color::html("#3a6fd8"), 0.3),
             Vec3(-6.5, 1.1, 0));
    add_mesh(root.get(), "Walze", CylinderMesh::create(0.9, 0.9, 2.2), StandardMaterial::create(Color::html("#e8c13a"), 0.7),
             Vec3(-3, 1.1, 0));
    // A cylinder with one radius at 0 is a cone; the trees further down use the same trick.
    add_mesh(root.get(), "Kegel", CylinderMesh::create(0.0, 1.1, 2.4), StandardMaterial::create(Color::html("#ef8a2d"), 0.7),
             Vec3(0, 1.2, 0));
    add_mesh(root.get(), "Kapsel", CapsuleMesh::create(0.7, 2.6), StandardMaterial::create(Color::html("#9a4ad8"), 0.5),
             Vec3(3, 1.3, 0));
    auto* ring = add_mesh(root.get(), "Ring", TorusMesh::create(0.6, 1.2),
                          StandardMaterial::create(Color::html("#2fb5a5"), 0.4), Vec3(6.5, 1.2, 0));
    // Turned a quarter about x the ring stands upright, which is why its y equals its outer radius
    // of 1.2.
    ring->set_rotation(Vec3(deg_to_rad(90), 0, 0));
    // White, so that the colours of the picture come through untinted.
    auto tex_mat = StandardMaterial::create(Color(1, 1, 1), 0.8);
    tex_mat->albedo_texture = checker_texture();
    add_mesh(root.get(), "Schachbrett", BoxMesh::create(Vec3(2)), tex_mat, Vec3(10, 1, 0))->rotate_y(0.5);
    auto metal = StandardMaterial::create(Color::html("#c8ccd4"), 0.25);
    metal->metallic = 0.9;
    add_mesh(root.get(), "Metall", SphereMesh::create(0.8), metal, Vec3(13.5, 0.8, 1));

    // Emission: a glowing orb and a lava slab.
    auto glow_mat = StandardMaterial::create(Color::html("#ff7a20"), 0.5);
    glow_mat->emission_enabled = true;
    glow_mat->emission = Color::html("#ff6a10");
    glow_mat->emission_energy = 3.0;
    add_mesh(root.get(), "Glutkugel", SphereMesh::create(0.9), glow_mat, Vec3(-13.5, 0.9, 1));
    auto lava = StandardMaterial::create(Color::html("#3a1a10"), 0.9);
    lava->emission_enabled = true;
    lava->emission = Color::html("#ff4a00");
    lava->emission_energy = 1.5;
    // The slab is 0.2 thick and lifted by 0.1, so its underside lies level with the ground and its
    // glowing top just above.
    add_mesh(root.get(), "Lava", BoxMesh::create(Vec3(5, 0.2, 3)), lava, Vec3(-11, 0.1, 5));

    // Text.
    auto* label = root->create_child<Label3D>("Schild");
    label->set_text("Quimo Vesk Racing Team\nGrüße aus Übermaß: ÄÖÜ ß „Los!“ ★ ◀ ▶ ← → ↑ ↓ ⇄ ❚❚ ×·–");
    label->set_font(Font::load("assets/fonts/LilitaOne-Regular.ttf"));
    label->set_font_size(64);
    label->set_pixel_size(0.02);
    label->set_outline_size(12);
    label->set_modulate(Color::html("#ffe14a"));
    label->set_outline_modulate(Color::html("#2a1a40"));
    label->set_position(Vec3(0, 5.2, 0));

    // A field of trees: one mesh, 400 instances with their own colours.
    auto tree_mesh = CylinderMesh::create(0.0, 0.9, 2.8, 10);
    tree_mesh->set_material(StandardMaterial::create(Color(1, 1, 1), 0.9));
    // The cast holds because the line above has just put a StandardMaterial there. The flag lets
    // the colour of each instance tint the white material; without it the trees would not show
    // their own greens.
    std::static_pointer_cast<StandardMaterial>(tree_mesh->get_material())->vertex_color_use_as_albedo = true;
    auto field = MultiMesh::create();
    field->set_mesh(tree_mesh);
    field->set_use_colors(true);
    // Set before the loop, which writes the instances 0 to 399 by index.
    field->set_instance_count(400);
    for (int i = 0; i < 400; ++i) {
        // 40 trees a row, 10 rows going back, every second row shifted by half a gap. Tree 45 is
        // column 5 of row 1: x = -39 + 10 + 1 = -28, z = -8 - 2.2 = -10.2.
        int gx = i % 40, gz = i / 40;
        double x = -39 + gx * 2.0 + ((gz % 2) ? 1.0 : 0.0);
        double z = -8 - gz * 2.2;
        // The sine of the index scatters the sizes between 0.4 and 1.2 without a random generator,
        // so every run draws the same wood.
        double s = 0.8 + 0.4 * std::sin(i * 12.9898);
        // The mesh is 2.8 high, so its middle goes to 1.4 times the scale. A tree of scale 0.5
        // sits at 0.7 and its foot still touches the ground.
        field->set_instance_transform(i, Transform3D(basis_from_scale(Vec3(s)), Vec3(x, 1.4 * s, z)));
        // The hue swings from 0.17 to 0.33, yellowish to full green, and the brightness from 0.25
        // to 0.65.
        field->set_instance_color(i, Color::from_hsv(0.25 + 0.08 * std::sin(i * 3.7), 0.65, 0.45 + 0.2 * std::cos(i * 1.3)));
    }
    auto* fmi = root->create_child<MultiMeshInstance3D>("Wald");
    fmi->set_multimesh(field);

    // 200 coloured lamps in a grid in front of the row.
    auto bulb_mesh = SphereMesh::create(0.18, 12, 6);
    auto bulb_mat = StandardMaterial::create(Color(1, 1, 1), 1.0);
    // Unshaded, so that a bulb shows the plain colour of its lamp whatever light falls on it.
    bulb_mat->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    bulb_mat->vertex_color_use_as_albedo = true;
    bulb_mesh->set_material(bulb_mat);
    auto bulbs = MultiMesh::create();
    bulbs->set_mesh(bulb_mesh);
    bulbs->set_use_colors(true);
    bulbs->set_instance_count(200);
    auto* lamps = root->create_child<Node3D>("Lampen");
    for (int i = 0; i < 200; ++i) {
        // 20 lamps a row and 10 rows: x runs from -28.5 to 28.5, z from 4 to 27.4, which ends just
        // short of the camera at z = 30.
        int gx = i % 20, gz = i / 20;
        Vec3 p(-28.5 + gx * 3.0, 0.5, 4.0 + gz * 2.6);
        // Steps of the golden ratio, keeping the fraction: 0, 0.618, 0.236, 0.854. Lamps next to
        // each other in a row get hues far apart, and no short cycle repeats.
        Color c = Color::from_hsv(std::fmod(i * 0.618034, 1.0), 0.8, 1.0);
        auto* l = lamps->create_child<OmniLight3D>("Lampe");
        l->set_position(p);
        l->light_color = c;
        l->light_energy = 2.0;
        // Longer than half the gap of 3.0 between lamps, so neighbouring pools of light overlap on
        // the ground.
        l->omni_range = 2.6;
        l->omni_attenuation = 1.5;
        // Bulb i takes the position and colour of lamp i. The light itself has no body, so the two
        // must be changed together.
        bulbs->set_instance_transform(i, Transform3D(Basis(1.0), p));
        bulbs->set_instance_color(i, c);
    }
    // "Lampen" stays at the origin, so the bulbs' transforms and the lamps' positions mean the
    // same places.
    lamps->create_child<MultiMeshInstance3D>("Birnen")->set_multimesh(bulbs);
    return root;
}

}  // namespace

void register_demo_scenes() {
#ifdef QUIMO_UI_GALLERY
    UiGallery::register_scene();
#endif
    SceneRegistry::register_scene("demo/render", build_demo_render);
    // Track and arena scene files (--scene=scenes/tracks/teststrecke).
    TrackSceneLoader::install();
    ArenaTypes::install();
    WorldBuilders::install();
#ifdef QUIMO_MENUS_GALLERY
    // One macro covers all three, because their headers are included together.
    MenusGallery::register_scene();
    TrackSelectGallery::register_scenes();
    CarSelectGallery::register_scenes();
#endif
#ifdef QUIMO_TOOLKIT_GALLERY
    ToolkitGallery::register_scene();
#endif
#ifdef QUIMO_PROPS_GALLERY
    PropsGallery::register_scenes();
#endif
#ifdef QUIMO_WORLD_SERVICES_GALLERY
    ServicesGallery::register_scene();
#endif
#ifdef QUIMO_DRONE_GALLERY
    // This one hangs on the header of the drone itself, vehicle/tow_drone.h, not on that of its
    // gallery.
    DroneGallery::register_scene();
#endif
#ifdef QUIMO_CAR_EFFECTS_GALLERY
    CarEffectsGallery::register_scene();
#endif
#ifdef QUIMO_ITEM_GALLERY
    ItemGallery::register_scenes();
#endif
    // No macro from here on except for the online gallery: these headers are included
    // unconditionally, so a build without them fails.
    ModelsGallery::register_scenes();
    RaceGallery::register_scenes();
#ifdef QUIMO_ONLINE_GALLERY
    OnlineGalerie::register_scenes();
#endif
    LeaderboardScreen::register_scene();
    CreditsScreen::register_scene();
}
