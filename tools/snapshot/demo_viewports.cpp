/*
 * Shows three viewports inside one scene: two look at the shared world through a camera each, and
 * a third draws a small world of its own onto a screen beside the road. The builder creates the
 * views and leaves their pointers in the root node. From then on draw_overlay() fits them to the
 * window, writes their HUDs and puts the two pictures side by side. It uses both pointers
 * unchecked, so it may only run after the builder has filled them.
 */
#include "tools/snapshot/demo_viewports.h"

#include "engine/render/box_mesh.h"
#include "engine/render/camera_3d.h"
#include "engine/render/cylinder_mesh.h"
#include "engine/render/directional_light_3d.h"
#include "engine/render/font.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/plane_mesh.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/sphere_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/render/sub_viewport.h"
#include "engine/render/torus_mesh.h"
#include "engine/render/viewport_texture.h"
#include "engine/render/world_environment.h"
#include "engine/scene/scene_registry.h"
#include "tools/snapshot/scene_parts.h"
#include "tools/snapshot/snapshot_overlay.h"

#include <memory>

namespace {

// One line of text as glyph quads (top-left corner at `pos`).
void add_text(CanvasList& list, Font& font, const std::string& text, int size, glm::vec2 pos, const Color& color) {
    // `pos` is the top of the line, while glyph offsets count from the baseline, so the ascent is
    // added once here.
    float pen = pos.x, base = pos.y + font.get_ascent(size);
    // All glyphs first: a later one may grow the page and move the uvs of those before it.
    for (char32_t cp : Font::decode_utf8(text)) font.get_glyph(cp, size);
    for (char32_t cp : Font::decode_utf8(text)) {
        const Font::Glyph& g = font.get_glyph(cp, size);
        // A negative page means there is no picture to draw; the pen moves on all the same, so the
        // gap stays.
        if (g.page >= 0) {
            glm::vec4 rect(pen + g.offset.x, base + g.offset.y, g.size.x, g.size.y);
            list.add_rect(rect, color, font.get_page_texture(size, 0, g.page), glm::vec4(g.uv0, g.uv1));
        }
        pen += g.advance;
    }
}

class DemoViewports : public Node3D, public SnapshotOverlay {
public:
    DemoViewports() : Node3D("DemoViewports") {}
    // Not owned here: the views are children of this node, and the builder enters them.
    SubViewport* views[2] = {nullptr, nullptr};
    std::shared_ptr<Font> font = Font::load("assets/fonts/LilitaOne-Regular.ttf");

    void draw_overlay(Renderer& renderer, glm::ivec2 size) override {
        // The views' HUDs for the next frame, then the two pictures side by side.
        const char* names[2] = {"Spieler 1", "Spieler 2"};
        const Color colors[2] = {Color::html("#d8453a"), Color::html("#3a6fd8")};
        for (int i = 0; i < 2; ++i) {
            SubViewport* vp = views[i];
            // Follows the window in every call, so a resized window gets sharp views again. The
            // division drops an odd pixel: 1281 gives 640.
            vp->set_size({size.x / 2, size.y});
            CanvasList& hud = vp->get_canvas();
            // The canvas keeps its rectangles from call to call; without this they would pile up.
            hud.clear();
            // The HUD is laid out in the view's 2D size, not in window pixels. At 640 x 720 the
            // lower panel starts at (490, 650) and, being 134 x 54, ends 16 short of both edges.
            glm::ivec2 u = vp->get_size_2d();
            hud.add_rect(glm::vec4(16, 16, 220, 52), Color(colors[i].r, colors[i].g, colors[i].b, 0.85f));
            add_text(hud, *font, names[i], 34, glm::vec2(30, 22), Color(1, 1, 1));
            hud.add_rect(glm::vec4(u.x - 150, u.y - 70, 134, 54), Color(0.1f, 0.1f, 0.15f, 0.7f));
            add_text(hud, *font, i == 0 ? "1./4" : "3./4", 36, glm::vec2(u.x - 136, u.y - 66), Color::html("#ffe14a"));
        }
        CanvasList screen;
        float half = float(size.x / 2);
        screen.add_rect(glm::vec4(0, 0, half, size.y), Color(1, 1, 1), views[0]->get_texture());
        // Takes the rest of the width instead of another half, so at 1281 it is 641 wide and no
        // column stays empty.
        screen.add_rect(glm::vec4(half, 0, size.x - half, size.y), Color(1, 1, 1), views[1]->get_texture());
        // Added last so that it covers the seam, 2 pixels to either side.
        screen.add_rect(glm::vec4(half - 2, 0, 4, size.y), Color(0.05f, 0.05f, 0.08f));
        renderer.draw_canvas(screen, size);
    }
};

// A small world of its own: a turning ring and a ball on a pastel background.
void build_preview(SubViewport* vp) {
    // The caller has to give `vp` its own world before this; otherwise this background and light
    // would land in the main scene.
    auto env = Environment::create();
    env->background_mode = Environment::Background::COLOR;
    env->background_color = Color::html("#e3a6dc");
    env->ambient_light_source = Environment::AmbientSource::COLOR;
    env->ambient_light_color = Color::html("#b0a0c0");
    env->ambient_light_energy = 0.6;
    vp->create_child<WorldEnvironment>("Umgebung")->set_environment(env);
    auto* sun = vp->create_child<DirectionalLight3D>("Licht");
    sun->light_energy = 1.2;
    sun->set_rotation(Vec3(deg_to_rad(-40), deg_to_rad(30), 0));
    auto* ring = add_mesh(vp, "Ring", TorusMesh::create(0.7, 1.4), StandardMaterial::create(Color::html("#ef8a2d"), 0.4),
                          Vec3(0, 0, 0));
    ring->set_rotation(Vec3(deg_to_rad(70), deg_to_rad(20), 0));
    add_mesh(vp, "Kugel", SphereMesh::create(0.55), StandardMaterial::create(Color::html("#2fb5a5"), 0.3), Vec3(0, 0, 0));
    // Upper left: shows the picture the right way up on the screen.
    add_mesh(vp, "Marke", BoxMesh::create(Vec3(0.5)), StandardMaterial::create(Color::html("#ffe14a"), 0.5),
             Vec3(-1.5, 1.2, 0));
    auto* cam = vp->create_child<Camera3D>("Kamera");
    cam->set_fov(45);
    cam->set_position(Vec3(0, 0.8, 5));
    cam->look_at(Vec3(0, 0, 0));
}

std::unique_ptr<Node> build_demo_viewports() {
    auto root = std::make_unique<DemoViewports>();
    root->create_child<WorldEnvironment>("Umgebung")->set_environment(sky_environment("#3d6fa8", "#c4d8e8", "#9fb08a", "#3a4a30", 0.7));
    auto* sun = root->create_child<DirectionalLight3D>("Sonne");
    sun->light_color = Color::html("#fff0d8");
    sun->light_energy = 1.2;
    sun->shadow_enabled = true;
    sun->set_rotation(Vec3(deg_to_rad(-45), deg_to_rad(35), 0));

    add_mesh(root.get(), "Boden", PlaneMesh::create(Vec2(120, 120)), StandardMaterial::create(Color::html("#6fa34f"), 0.9),
             Vec3(0));
    // Lifted by 0.02, because two surfaces at the same height would flicker through each other.
    add_mesh(root.get(), "Strasse", PlaneMesh::create(Vec2(8, 120)), StandardMaterial::create(Color::html("#5a5d63"), 0.8),
             Vec3(0, 0.02, 0));
    add_mesh(root.get(), "Scheune", BoxMesh::create(Vec3(6, 4, 5)), StandardMaterial::create(Color::html("#b03a2e"), 0.8),
             Vec3(-11, 2, -8));
    add_mesh(root.get(), "Strohballen", CylinderMesh::create(0.8, 0.8, 1.4),
             StandardMaterial::create(Color::html("#e8c65a"), 0.9), Vec3(8, 0.8, -3))
        ->set_rotation(Vec3(0, 0, deg_to_rad(90)));
    for (int i = 0; i < 6; ++i) {
        // Odd trees go to the right, even ones to the left, with i % 3 as a small shift: tree 2
        // stands at x = -6, z = -4, tree 5 at x = 11, z = 17. No crown reaches the road, which
        // ends at 4 to either side.
        double x = (i % 2 ? 9.0 : -8.0) + (i % 3), z = -18.0 + i * 7.0;
        add_mesh(root.get(), "Stamm", CylinderMesh::create(0.25, 0.3, 2.0),
                 StandardMaterial::create(Color::html("#7a5230"), 0.9), Vec3(x, 1.0, z));
        // The crown starts at 3.2 - 1.5 = 1.7, below the top of the trunk at 2.0, so no gap shows
        // between them.
        add_mesh(root.get(), "Krone", SphereMesh::create(1.5), StandardMaterial::create(Color::html("#3f8a3a"), 0.9),
                 Vec3(x, 3.2, z));
    }

    // The preview, drawn once into its own world, shown on a screen beside the road.
    auto* preview = root->create_child<SubViewport>("Vorschau");
    preview->set_use_own_world_3d(true);
    preview->set_size({256, 256});
    preview->set_msaa(SubViewport::Msaa::MSAA_4X);
    preview->set_update_mode(SubViewport::UpdateMode::ONCE);
    build_preview(preview);
    auto screen_mat = StandardMaterial::create(Color(1, 1, 1));
    // The picture already holds its own lighting; unshaded, the sun of this scene does not darken
    // or tint it again.
    screen_mat->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    // Fetched before the preview has been drawn, so it stands for the viewport's output and not
    // for a finished picture.
    screen_mat->albedo_texture = preview->get_texture();
    add_mesh(root.get(), "Bildschirm", QuadMesh::create(Vec2(5, 5)), screen_mat, Vec3(0, 4.2, -12));
    // The front of the box lies at -12.05, just behind the picture at -12, and shows as a border
    // of 0.3 all round.
    add_mesh(root.get(), "Rahmen", BoxMesh::create(Vec3(5.6, 5.6, 0.3)), StandardMaterial::create(Color::html("#2a2d34"), 0.6),
             Vec3(0, 4.2, -12.2));
    for (double x : {-2.2, 2.2})
        add_mesh(root.get(), "Pfosten", BoxMesh::create(Vec3(0.3, 1.6, 0.3)),
                 StandardMaterial::create(Color::html("#2a2d34"), 0.6), Vec3(x, 0.8, -12.2));

    // Split screen: two views of this world, one camera each.
    const Vec3 eyes[2] = {Vec3(-5, 2.5, 6), Vec3(6, 5, 2)};
    const char* names[2] = {"Spieler1", "Spieler2"};
    for (int i = 0; i < 2; ++i) {
        auto* vp = root->create_child<SubViewport>(names[i]);
        vp->set_size({640, 720});
        // Stays at this size while draw_overlay() changes the other one with the window, so the
        // HUD keeps its layout.
        vp->set_size_2d({640, 720});
        vp->set_update_mode(SubViewport::UpdateMode::WHEN_VISIBLE);
        vp->set_audio_listener_enabled(true);
        auto* cam = vp->create_child<Camera3D>("Kamera");
        cam->set_fov(70);
        // The 70 degrees count across the width, so a change in the window's height does not
        // narrow the view to the sides.
        cam->set_keep_aspect_mode(Camera3D::KeepAspect::KEEP_WIDTH);
        cam->set_position(eyes[i]);
        cam->look_at(Vec3(0, 3, -12));
        // The order matters: draw_overlay() puts view 0 on the left and labels it "Spieler 1".
        root->views[i] = vp;
    }
    return root;
}

}  // namespace

// Separate from register_demo_scenes(), so a program that wants this scene has to call both.
void register_viewport_demo() { SceneRegistry::register_scene("demo/viewports", build_demo_viewports); }
