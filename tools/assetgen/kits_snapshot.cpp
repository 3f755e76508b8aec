// Pictures a kit gallery scene: kits_snapshot --scene=demo/kits/car-kit --out=bild.png [--size=BxH]
// [--frames=N]; offscreen on llvmpipe when there is no display.
#include "engine/render/gl_renderer.h"
#include "engine/render/window.h"
#include "engine/scene/main_loop.h"
#include "engine/scene/scene_registry.h"
#include "tools/assetgen/kits_gallery.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Exit codes tell the stages apart: 1 for bad arguments or an unknown scene, 2 when the window or
// renderer cannot be made, 3 when the picture cannot be read or saved.
int main(int argc, char** argv) {
    std::string scene = "demo/kits", out = "kits.png";
    int width = 1920, height = 720, frames = 30;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--scene=", 0) == 0) {
            scene = a.substr(8);
        } else if (a.rfind("--out=", 0) == 0) {
            out = a.substr(6);
        } else if (a.rfind("--size=", 0) == 0) {
            if (std::sscanf(a.c_str() + 7, "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || width > 8192 ||
                height > 8192) {
                std::fprintf(stderr, "kits_snapshot: ungültige Größe '%s'\n", a.c_str());
                return 1;
            }
        } else if (a.rfind("--frames=", 0) == 0) {
            frames = std::atoi(a.c_str() + 9);
            // Text that is no number reads as 0, so it ends up as one frame, as does a count above
            // 10000.
            if (frames < 1 || frames > 10000) frames = 1;
        } else {
            std::fprintf(stderr, "Aufruf: kits_snapshot [--scene=demo/kits/KIT] [--out=bild.png] [--size=BxH] [--frames=N]\n");
            return 1;
        }
    }
    register_kits_gallery();
    // Must come before the window is created, because SDL reads the variable when its video part
    // starts. A driver chosen by the user is kept.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Window::Options wo;
    wo.title = "kits";
    wo.width = width;
    wo.height = height;
    wo.hidden = true;
    wo.resizable = false;
    wo.vsync = false;
    auto window = Window::create(wo);
    if (!window) return 2;
    auto renderer = GlRenderer::create();
    if (!renderer) return 2;
    // Declared after the window and renderer so that it is destroyed before them, while the GL
    // context still exists.
    MainLoop loop;
    if (!loop.tree().change_scene_to(scene)) return 1;
    loop.step(0.0);
    int frame = 0;
    loop.render = [&](double) {
        renderer->draw_world(loop.tree().get_world_3d(), window->get_drawable_size());
        // The last frame is left unswapped for read_pixels below, since the back buffer is
        // undefined after a swap. With the default 30 frames, the first 29 are swapped.
        if (++frame < frames) window->swap();
    };
    // A fixed step keeps the picture independent of machine speed: 30 frames are half a second of
    // scene time.
    for (int i = 0; i < frames; ++i) loop.step(1.0 / 60.0);
    auto img = window->read_pixels();
    if (!img || !img->save_png(out)) return 3;
    std::printf("kits_snapshot: %s\n", out.c_str());
    return 0;
}
