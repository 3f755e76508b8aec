// The geometry side of painted liveries: which meshes are body, the box and the sheet layout,
// the five view projections, the depth raster and the paint keys.
#include "engine/render/image_texture.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "models/livery.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

bool names_wheel(const std::string& name) {
    std::string lower = name;
    // The cast matters: tolower is undefined for negative values, which a plain char may hold for
    // non-ASCII names.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("wheel") != std::string::npos;
}

void walk(Node* n, const Transform3D& to_root, bool wheel, bool include_wheels, std::vector<Livery::Part>& out) {
    Transform3D xform = to_root;
    if (auto* n3 = cast<Node3D>(n)) xform = to_root * n3->get_transform();
    // The flag is handed down, so a mesh below a node named "Wheel_FL" counts as a wheel whatever
    // its own name is.
    wheel = wheel || names_wheel(n->get_name());
    if (auto* mesh = cast<MeshInstance3D>(n); mesh && mesh->get_mesh() && (include_wheels || !wheel))
        out.push_back({mesh, xform, wheel});
    for (Node* c : n->get_children()) walk(c, xform, wheel, include_wheels, out);
}

// Triangle corners of a surface as index triples (the vertex list itself when not indexed).
template <class F>
void each_triangle(const SurfaceArrays& a, F&& f) {
    // One or two indices left over at the end are ignored, and a triangle that points past the
    // vertex list is skipped, so callers may index positions without checking.
    const size_t n = a.index_count();
    for (size_t i = 0; i + 2 < n; i += 3) {
        size_t i0 = a.indices.empty() ? i : a.indices[i];
        size_t i1 = a.indices.empty() ? i + 1 : a.indices[i + 1];
        size_t i2 = a.indices.empty() ? i + 2 : a.indices[i + 2];
        if (i0 >= a.positions.size() || i1 >= a.positions.size() || i2 >= a.positions.size()) continue;
        f(i0, i1, i2);
    }
}

// The middle of the triangle lies clearly inside a palette cell, while a corner may sit on the
// border to the next one. Without a uv per vertex the result is (0, 0).
glm::vec2 mean_uv(const SurfaceArrays& a, size_t i0, size_t i1, size_t i2) {
    if (a.uvs.size() != a.positions.size()) return glm::vec2(0.0f);
    return (a.uvs[i0] + a.uvs[i1] + a.uvs[i2]) / 3.0f;
}

bool is_glass(const std::string& key) {
    for (const char* g : Livery::GLASS_CELLS)
        if (key == g) return true;
    return false;
}

}  // namespace

// Collects meshes with their transforms into the frame below the root. bounds, the depth raster,
// paint_keys and the shader's mesh_to_root share that frame, so moving the holder or the root does
// not change the projection.
std::vector<Livery::Part> Livery::parts(Node* root, bool include_wheels) {
    std::vector<Part> out;
    if (!root) return out;
    // The root's own transform is not part of the body's frame.
    if (auto* mesh = cast<MeshInstance3D>(root); mesh && mesh->get_mesh()) out.push_back({mesh, Transform3D(), false});
    for (Node* c : root->get_children()) walk(c, Transform3D(), false, include_wheels, out);
    return out;
}

Aabb Livery::bounds(const std::vector<Part>& body) {
    Aabb box;
    bool any = false;
    for (const Part& p : body) {
        if (p.wheel || !p.mesh->get_mesh()) continue;
        Aabb b = p.mesh->get_mesh()->get_aabb().transformed(p.xform);
        // The first box replaces the default one instead of being merged with it, so the default
        // cannot take part in the result.
        box = any ? box.merge(b) : b;
        any = true;
    }
    return box;
}

Livery::Rects Livery::layout(const Aabb& box) {
    const double l = box.size.z, h = box.size.y, w = box.size.x, M = MARGIN;
    const double W = SHEET_W, H = SHEET_H;
    // One scale serves all five views: the smallest of what the upper row, the lower row and the
    // height allow. For length 4, height 1.5 and width 2 these are 158.25, 147 and about 215, so
    // 147 is used and the left view becomes 588 x 220.5.
    const double s = std::min({(W - 3 * M) / std::max(2 * l, 1e-9), (W - 4 * M) / std::max(l + 2 * w, 1e-9),
                               (H - 3 * M) / std::max(h + std::max(w, h), 1e-9)});
    // The top view lies with its length across, so it is as tall as the body is wide; the row must
    // hold the taller of that and the front view.
    const double row2 = std::max(w, h) * s;
    const double top = (H - (h * s + M + row2)) / 2;
    const double x1 = (W - (2 * l * s + M)) / 2;
    const double x2 = (W - ((l + 2 * w) * s + 2 * M)) / 2;
    const double y2 = top + h * s + M;
    Rects r;
    r[LEFT] = {x1, top, l * s, h * s};
    r[RIGHT] = {x1 + l * s + M, top, l * s, h * s};
    // Views lower than their row are centred in it. In the example above the row starts at 520.25,
    // the top view fills its 294, and the front view starts 36.75 further down.
    r[TOP] = {x2, y2 + (row2 - w * s) / 2, l * s, w * s};
    r[FRONT] = {x2 + l * s + M, y2 + (row2 - h * s) / 2, w * s, h * s};
    r[BACK] = {x2 + (l + w) * s + 2 * M, r[FRONT].y, w * s, h * s};
    return r;
}

namespace {
Vec3 in_box(const Vec3& p, const Aabb& box) {
    // The floor avoids a division by zero on a flat axis.
    const Vec3 size = glm::max(box.size, Vec3(1e-9));
    return (p - box.position) / size;
}
}  // namespace

// Vertical positions are flipped because the sheet runs downwards while Y runs up. The left view
// has the +Z end at its left edge and the right view at its right edge: a point at 0.25 of the
// length lands at 0.75 in LEFT and at 0.25 in RIGHT.
Vec2 Livery::project(int view, const Vec3& p, const Aabb& box) {
    const Vec3 q = in_box(p, box);
    switch (view) {
        case LEFT: return {1 - q.z, 1 - q.y};
        case RIGHT: return {q.z, 1 - q.y};
        case TOP: return {q.z, 1 - q.x};
        case FRONT: return {q.x, 1 - q.y};
        default: return {1 - q.x, 1 - q.y};
    }
}

// 1 at the side of the box that faces the viewer and 0 at the far side, so the larger value wins
// in the raster. The cases must look along the same axes as those in project.
double Livery::nearness(int view, const Vec3& p, const Aabb& box) {
    const Vec3 q = in_box(p, box);
    switch (view) {
        case LEFT: return q.x;
        case RIGHT: return 1 - q.x;
        case TOP: return q.y;
        case FRONT: return q.z;
        default: return 1 - q.z;
    }
}

// -1 lies below the nearness of points in the box, so the first surface drawn replaces it and
// write can tell empty pixels apart.
Livery::DepthRaster::DepthRaster(int width, int height)
    : _w(std::max(width, 0)), _h(std::max(height, 0)), _values(size_t(_w) * size_t(_h), -1.0) {}

void Livery::DepthRaster::fill_triangle(const glm::dvec3& p0, const glm::dvec3& p1, const glm::dvec3& p2) {
    // Twice the signed area. Dividing the weights by it cancels the sign, so triangles of both
    // windings are filled.
    const double A = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    if (!(std::abs(A) >= 0.000001)) return;  // also drops NaN corners
    const double lo_x = std::floor(std::min({p0.x, p1.x, p2.x})), hi_x = std::ceil(std::max({p0.x, p1.x, p2.x}));
    const double lo_y = std::floor(std::min({p0.y, p1.y, p2.y})), hi_y = std::ceil(std::max({p0.y, p1.y, p2.y}));
    // Clamped while still double, because converting a value outside the range of int is
    // undefined. This also cuts the loops to the raster.
    const int x0 = int(std::clamp(lo_x, 0.0, double(_w))), x1 = int(std::clamp(hi_x, 0.0, double(_w)));
    const int y0 = int(std::clamp(lo_y, 0.0, double(_h))), y1 = int(std::clamp(hi_y, 0.0, double(_h)));
    for (int y = y0; y < y1; ++y) {
        const double cy = y + 0.5;
        for (int x = x0; x < x1; ++x) {
            const double cx = x + 0.5;
            // Weights of the corners at the pixel's centre. For (0,0), (4,0), (0,4) and pixel
            // (1,1) the centre is (1.5, 1.5), A is 16 and the weights are 0.25, 0.375 and 0.375. A
            // negative weight means the centre lies outside.
            const double w0 = ((p1.x - cx) * (p2.y - cy) - (p1.y - cy) * (p2.x - cx)) / A;
            const double w1 = ((p2.x - cx) * (p0.y - cy) - (p2.y - cy) * (p0.x - cx)) / A;
            const double w2 = 1.0 - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            const double z = w0 * p0.z + w1 * p1.z + w2 * p2.z;
            double& v = _values[size_t(y) * size_t(_w) + size_t(x)];
            v = std::max(v, z);
        }
    }
}

void Livery::DepthRaster::draw_part(const Part& part, int view, const Aabb& box) {
    const auto& mesh = part.mesh ? part.mesh->get_mesh() : nullptr;
    if (!mesh) return;
    for (int s = 0; s < mesh->get_surface_count(); ++s) {
        if (mesh->surface_get_primitive(s) != PrimitiveType::TRIANGLES) continue;
        const SurfaceArrays& a = mesh->surface_get_arrays(s);
        // Brings a vertex into the root's frame, projects it to 0..1 and scales it to raster
        // pixels, with nearness as the third coordinate.
        auto corner = [&](size_t i) {
            const Vec3 p = part.xform.xform(Vec3(a.positions[i]));
            const Vec2 uv = project(view, p, box);
            return glm::dvec3(uv.x * _w, uv.y * _h, nearness(view, p, box));
        };
        each_triangle(a, [&](size_t i0, size_t i1, size_t i2) { fill_triangle(corner(i0), corner(i1), corner(i2)); });
    }
}

void Livery::DepthRaster::write(Image& image, int at_x, int at_y) const {
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) {
            const double v = at(x, y);
            const int tx = at_x + x, ty = at_y + y;
            if (v < 0 || tx < 0 || ty < 0 || tx >= image.get_width() || ty >= image.get_height()) continue;
            // Spreads nearness over two channels for finer steps than one byte: 0.5 becomes 127.5,
            // stored as 127 in red and 0.5 in green. Alpha 1 marks the pixel as covered by the
            // body.
            const double n = std::clamp(v, 0.0, 1.0) * 255.0;
            const double whole = std::floor(n);
            image.set_pixel(tx, ty, Color(float(whole / 255.0), float(n - whole), 0.0f, 1.0f));
        }
}

std::shared_ptr<Image> Livery::rasterise(const std::vector<Part>& body, const Aabb& box, const Rects& rects) {
    auto image = Image::create(DEPTH_W, DEPTH_H, Color(0, 0, 0, 0));
    for (int v = 0; v < int(VIEWS.size()); ++v) {
        const Rect& r = rects[size_t(v)];
        // Rounded up, so a part of a pixel at the right or lower edge still gets a column or row.
        DepthRaster raster(int(std::ceil(r.w * DEPTH_SCALE)), int(std::ceil(r.h * DEPTH_SCALE)));
        for (const Part& p : body)
            if (!p.wheel) raster.draw_part(p, v, box);
        raster.write(*image, int(std::lround(r.x * DEPTH_SCALE)), int(std::lround(r.y * DEPTH_SCALE)));
    }
    return image;
}

std::string Livery::key_of(const Material* material, const glm::vec2& uv) {
    auto* standard = dynamic_cast<const StandardMaterial*>(material);
    if (standard && standard->albedo_texture) {
        // Clamped, so a uv of 1.0 falls into the last cell instead of one past it. The uv (0.1,
        // 0.8) gives 1.6 and 3.2, hence "cell:1,3", which is one of the GLASS_CELLS.
        const int x = std::clamp(int(uv.x * CELLS_X), 0, CELLS_X - 1);
        const int y = std::clamp(int(uv.y * CELLS_Y), 0, CELLS_Y - 1);
        char buf[32];
        std::snprintf(buf, sizeof buf, "cell:%d,%d", x, y);
        return buf;
    }
    const Color c = standard ? standard->albedo_color : Color(1, 1, 1, 1);
    // Name and colour together form the key, so materials that share both are painted or left
    // alone together. apply builds the same key to look its surface up.
    return "mat:" + (material ? material->get_name() : std::string()) + "/" + c.to_html();
}

namespace {

// Decoded once per texture while the texture lives. The texture is held too, so its address
// cannot come back as another texture's.
using Decoded = std::map<const Texture*, std::pair<std::shared_ptr<Texture>, std::shared_ptr<Image>>>;

Decoded& decoded_pictures() {
    thread_local Decoded decoded;
    return decoded;
}

}  // namespace

void Livery::clear_decoded() { decoded_pictures().clear(); }

// Adds up the surface area per key and then picks the keys that count as body paint. Wheels,
// materials of other kinds and surfaces not made of triangles are left out.
std::set<std::string> Livery::paint_keys(const std::vector<Part>& body, bool everything) {
    struct Seen {
        double area = 0.0;
        Color color;
    };
    std::map<std::string, Seen> keys;
    Decoded& decoded = decoded_pictures();
    for (const Part& part : body) {
        if (part.wheel || !part.mesh->get_mesh()) continue;
        const Mesh& mesh = *part.mesh->get_mesh();
        for (int s = 0; s < mesh.get_surface_count(); ++s) {
            auto* mat = dynamic_cast<StandardMaterial*>(mesh.surface_get_material(s).get());
            if (!mat || mesh.surface_get_primitive(s) != PrimitiveType::TRIANGLES) continue;
            const SurfaceArrays& a = mesh.surface_get_arrays(s);
            each_triangle(a, [&](size_t i0, size_t i1, size_t i2) {
                const Vec3 p0 = part.xform.xform(Vec3(a.positions[i0]));
                const Vec3 p1 = part.xform.xform(Vec3(a.positions[i1]));
                const Vec3 p2 = part.xform.xform(Vec3(a.positions[i2]));
                // Measured after the transform, so a scaled part counts with the size it has on
                // the vehicle.
                const double area = 0.5 * glm::length(glm::cross(p1 - p0, p2 - p0));
                const glm::vec2 uv = mean_uv(a, i0, i1, i2);
                const std::string key = key_of(mat, uv);
                auto [it, first] = keys.try_emplace(key);
                // The colour is taken from the first triangle of a key and stands for the whole
                // key.
                if (first) {
                    Color c = mat->albedo_color;
                    if (mat->albedo_texture) {
                        auto& [held, img] = decoded[mat->albedo_texture.get()];
                        // An empty holder means the texture is new here. Its picture is fetched
                        // once and kept for later calls on this thread until clear_decoded().
                        if (!held) {
                            held = mat->albedo_texture;
                            img = held->get_image();
                        }
                        if (img && !img->is_empty()) {
                            const int x = std::clamp(int(uv.x * img->get_width()), 0, img->get_width() - 1);
                            const int y = std::clamp(int(uv.y * img->get_height()), 0, img->get_height() - 1);
                            c = c * img->get_pixel(x, y);
                        }
                    }
                    it->second.color = c;
                }
                // A single NaN or infinite area would spoil the sum of its key for good.
                if (std::isfinite(area)) it->second.area += area;
            });
        }
    }
    std::set<std::string> paint;
    if (everything) {
        for (const auto& [k, seen] : keys)
            if (!is_glass(k)) paint.insert(k);
        return paint;
    }
    // Dark keys are left out, so a large dark surface can neither be painted nor raise the bar for
    // the others.
    auto can_paint = [](const std::string& k, const Seen& seen) { return !is_glass(k) && seen.color.luminance() > 0.3; };
    double best = 0.0;
    for (const auto& [k, seen] : keys)
        if (can_paint(k, seen)) best = std::max(best, seen.area);
    for (const auto& [k, seen] : keys)
        if (can_paint(k, seen) && seen.area >= 0.1 * best) paint.insert(k);
    return paint;
}

std::shared_ptr<Image> Livery::paint_mask(const std::set<std::string>& paint) {
    auto mask = Image::create(CELLS_X, CELLS_Y, Color(0, 0, 0, 1));
    for (const std::string& k : paint) {
        int x = -1, y = -1;
        // "mat:" keys do not match the pattern and leave no mark; apply handles them through
        // paint_all.
        if (std::sscanf(k.c_str(), "cell:%d,%d", &x, &y) == 2) mask->set_pixel(x, y, Color(1, 1, 1, 1));
    }
    return mask;
}
