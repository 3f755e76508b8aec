// Paints the test livery sheet: five views of a kit model's body (left and right above; top,
// front and back below) in the sheet layout the game cuts, each view the body's outline filled
// with a design laid out in the model's own box, on sheet paper with a drawn outline.
//   assetgen_livery OUT_DIR   writes OUT_DIR/assets/liveries/sedan.png
#include "engine/io/files.h"
#include "engine/render/image.h"
#include "models/livery.h"
#include "toolkit/kit.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

const Color PAPER(0.95f, 0.94f, 0.90f, 1.0f);
const Color INK(0.12f, 0.12f, 0.16f, 1.0f);
const Color ORANGE = Color::html("f07c1e");
const Color CREAM = Color::html("fbf3e0");
const Color NAVY = Color::html("1f3a6b");

double band(double x, double a, double b) { return x >= a && x <= b ? 1.0 : 0.0; }

// The design at a point of the box (0..1 on each axis): orange body, a navy skirt, a cream band
// along the flanks, twin navy stripes from nose to tail and a number disc on the doors and roof.
Color design(const Vec3& q, int view, const Vec3& size) {
    Color c = ORANGE;
    const double across = std::abs(q.x - 0.5);
    if (q.y < 0.22) c = NAVY;
    if (band(q.y, 0.47, 0.52) > 0 && view != Livery::TOP) c = CREAM;
    if (band(across, 0.05, 0.11) > 0 && (view == Livery::TOP || view == Livery::FRONT || view == Livery::BACK) && q.y > 0.22)
        c = NAVY;
    // Discs are round in metres, whatever the box's proportions.
    auto disc = [&](double du, double dv, double r) {
        const double d = std::sqrt(du * du + dv * dv);
        if (d < r * 0.78) c = CREAM;
        else if (d < r) c = NAVY;
    };
    if (view == Livery::LEFT || view == Livery::RIGHT) disc((q.z - 0.5) * size.z, (q.y - 0.345) * size.y, 0.19);
    if (view == Livery::TOP && q.y > 0.85) disc((q.z - 0.45) * size.z, across * size.x, 0.32);
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: assetgen_livery OUT_DIR\n");
        return 1;
    }
    const std::string out = std::string(argv[1]) + "/assets/liveries";
    std::unique_ptr<Node3D> holder = Kit::spawn_file("assets/car-kit/models/sedan.glb", 1.0);
    Node* root = holder && holder->get_child_count() > 0 ? holder->get_child(0) : nullptr;
    const auto body = Livery::parts(root, false);
    const Aabb box = Livery::bounds(body);
    if (!box.has_volume()) {
        std::fprintf(stderr, "assetgen_livery: the kit model has no body\n");
        return 1;
    }
    const Livery::Rects rects = Livery::layout(box);
    Image sheet(Livery::SHEET_W, Livery::SHEET_H, PAPER);
    for (int v = 0; v < int(Livery::VIEWS.size()); ++v) {
        const Livery::Rect& r = rects[size_t(v)];
        const int w = int(std::ceil(r.w)), h = int(std::ceil(r.h));
        Livery::DepthRaster raster(w, h);
        for (const auto& p : body) raster.draw_part(p, v, box);
        const int ox = int(std::lround(r.x)), oy = int(std::lround(r.y));
        auto covered = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && raster.at(x, y) >= 0; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (!covered(x, y)) continue;
                // Back from the view's (u, v, nearness) to the box point the painter sees.
                const double u = (x + 0.5) / w, t = (y + 0.5) / h, n = raster.at(x, y);
                Vec3 q;
                switch (v) {
                    case Livery::LEFT: q = Vec3(n, 1 - t, 1 - u); break;
                    case Livery::RIGHT: q = Vec3(1 - n, 1 - t, u); break;
                    case Livery::TOP: q = Vec3(1 - t, n, u); break;
                    case Livery::FRONT: q = Vec3(u, 1 - t, n); break;
                    default: q = Vec3(1 - u, 1 - t, 1 - n); break;
                }
                bool edge = false;
                for (int dy = -2; dy <= 2 && !edge; ++dy)
                    for (int dx = -2; dx <= 2 && !edge; ++dx) edge = !covered(x + dx, y + dy);
                sheet.set_pixel(ox + x, oy + y, edge ? INK : design(q, v, box.size));
            }
    }
    if (!Files::make_folders(out) || !sheet.save_png(out + "/sedan.png")) {
        std::fprintf(stderr, "assetgen_livery: cannot write %s/sedan.png\n", out.c_str());
        return 1;
    }
    return 0;
}
