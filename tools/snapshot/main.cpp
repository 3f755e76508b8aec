// Pictures a scene: renders a registered scene (or a scene file) after some frames into a PNG,
// offscreen on llvmpipe when there is no display.
//   snapshot --scene=demo/render --out=demo.png [--size=1280x720] [--frames=5]
//            [--camera=x,y,z --look-at=x,y,z] [--fov=60] [--list] [--stats]
#include "engine/render/camera_3d.h"
#include "engine/render/frame_stats.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"
#include "engine/ui/gui.h"
#include "engine/scene/scene_registry.h"
#include "tools/snapshot/demo_scenes.h"
#include "tools/snapshot/demo_viewports.h"
#include "tools/snapshot/kits_gallery.h"
#include "tools/snapshot/scene_view.h"
#include "tools/snapshot/snapshot_overlay.h"
#include "tools/options/tool_options.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool parse_vec3(const std::string& s, Vec3& out) {
    double x, y, z;
    char tail;
    if (std::sscanf(s.c_str(), "%lf,%lf,%lf%c", &x, &y, &z, &tail) != 3) return false;
    out = Vec3(x, y, z);
    return is_finite(out);
}

const char* const USAGE =
    "Aufruf: snapshot --scene=PFAD | --file=SZENENDATEI [--out=bild.png] [--size=BxH] [--frames=N]\n"
    "                 [--camera=x,y,z --look-at=x,y,z] [--fov=GRAD] [--list] [--stats]\n"
    "Ohne --camera zeigt sich eine Strecke von hinter der Startaufstellung, eine Arena von oben.\n"
    "Zeichnet das Bild nichts, meldet snapshot das und endet mit 4.\n";

}  // namespace

int main(int argc, char** argv) {
    std::string scene, out = "snapshot.png";
    int width = 1280, height = 720, frames = 5;
    double fov = 0;
    std::optional<Vec3> cam_pos, look_at;
    bool list = false, stats = false;
    ToolOptions options("snapshot", USAGE);
    options.text("scene", &scene);
    options.text("file", &scene);
    options.text("out", &out);
    options.size("size", 1, 8192, &width, &height);
    options.whole("frames", 1, 100000, &frames, "ungültige Bildzahl '%s'");
    auto point = [](std::optional<Vec3>* where) {
        return [where](const std::string& v) {
            Vec3 p;
            if (!parse_vec3(v, p)) return false;
            *where = p;
            return true;
        };
    };
    options.custom("camera", point(&cam_pos), "ungültiger Punkt '%s' (erwartet x,y,z)");
    options.custom("look-at", point(&look_at), "ungültiger Punkt '%s' (erwartet x,y,z)");
    options.real("fov", 1.0, 179.0, &fov, "ungültiger Blickwinkel '%s' (1 bis 179 Grad)");
    options.flag("list", &list);
    options.flag("stats", &stats);
    const ToolOptions::Outcome parsed = options.parse(argc, argv);
    if (parsed != ToolOptions::Outcome::RUN) return ToolOptions::exit_code(parsed);
    register_demo_scenes();
    register_viewport_demo();
    register_kits_gallery();
    if (list) {
        for (const std::string& p : SceneRegistry::get_paths()) std::printf("%s\n", p.c_str());
        return 0;
    }
    if (scene.empty()) {
        options.error("--scene=PFAD oder --file=SZENENDATEI fehlt");
        options.print_usage(true);
        return 1;
    }
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);

    Window::Options wo;
    wo.title = "snapshot";
    wo.width = width;
    wo.height = height;
    wo.hidden = true;
    wo.resizable = false;
    wo.vsync = false;
    auto window = Window::create(wo);
    if (!window) return 2;
    auto renderer = GlRenderer::create();
    if (!renderer) return 2;
    std::optional<FrameStatsMeter> meter;
    if (stats) meter.emplace(renderer.get(), true);

    MainLoop loop;
    if (!loop.tree().change_scene_to(scene)) return 1;
    loop.step(0.0);  // puts the scene in place
    if (!loop.tree().get_current_scene()) {
        std::fprintf(stderr, "snapshot: Szene '%s' ließ sich nicht bauen\n", scene.c_str());
        return 1;
    }
    if (cam_pos || look_at || fov > 0) {
        auto* cam = loop.tree().get_root()->create_child<Camera3D>("SnapshotKamera");
        Vec3 p = cam_pos.value_or(Vec3(0, 10, 20));
        cam->set_position(p);
        Vec3 target = look_at.value_or(p + Vec3(0, 0, -1));
        if (length(target - p) > 1e-9) cam->look_at(target, std::abs(normalized(target - p).y) > 0.999 ? Vec3(0, 0, -1) : Vec3(0, 1, 0));
        if (fov > 0) cam->set_fov(fov);
        cam->make_current();
    } else {
        add_default_view(loop.tree());
    }
    int frame = 0;
    loop.render = [&](double fraction) {
        glm::ivec2 size = window->get_drawable_size();
        renderer->set_physics_interpolation_fraction(fraction);
        renderer->draw_frame(loop.tree(), size);
        if (auto* overlay = dynamic_cast<SnapshotOverlay*>(loop.tree().get_current_scene()))
            overlay->draw_overlay(*renderer, size);
        if (Gui* gui = Gui::find(loop.tree())) gui->draw(*renderer, size);
        if (++frame < frames) window->swap();
        if (meter) meter->tick();
    };
    for (int i = 0; i < frames; ++i) loop.step(1.0 / 60.0);
    auto img = window->read_pixels();
    if (!img || !img->save_png(out)) return 3;
    const RenderFrame::Stats& s = renderer->get_stats();
    std::printf("snapshot: %s %dx%d, %d Zeichenaufrufe (+%d Schatten), %d Objekte sichtbar, %d Lichter, %zu Dreiecke\n",
                out.c_str(), img->get_width(), img->get_height(), s.draw_calls, s.shadow_draw_calls, s.visible, s.lights,
                s.triangles);
    if (meter) std::printf("%s\n", meter->line().c_str());
    const bool two_d = Gui::find(loop.tree()) || dynamic_cast<SnapshotOverlay*>(loop.tree().get_current_scene());
    if (s.draw_calls == 0 && !two_d) {
        std::fprintf(stderr, "snapshot: nichts gezeichnet: die Szene '%s' zeigt vor der Kamera nichts "
                             "(--camera=x,y,z --look-at=x,y,z wählt einen anderen Blick)\n", scene.c_str());
        return 4;
    }
    return 0;
}
