// Painted liveries: preparing a vehicle's images once per run (baked copies, then the per-user
// cache, then building them), and putting the projection program on the body's surfaces.
#include "models/livery.h"

#include "engine/core/features.h"
#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/io/user_data.h"
#include "engine/render/image_texture.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// What info_for prepares for one vehicle id. `ok` is set last, so an entry whose preparation
// stopped halfway reads as unusable in apply.
struct Info {
    bool ok = false;
    Aabb box;
    Livery::Rects rects;
    std::set<std::string> paint;
    std::shared_ptr<ImageTexture> mask, atlas, depth;
};

// One table per thread, so no lock is needed, but a second thread prepares its own entries.
// info_for hands out references into it: std::map keeps them valid while other ids are added, and
// forget() ends them.
std::map<std::string, Info>& infos() {
    thread_local std::map<std::string, Info> table;
    return table;
}

std::string cache_folder() {
    const std::string base = UserData::folder();
    return base.empty() ? std::string() : base + "/liveries";
}

// 3072 x 2048 normally, 1536 x 1024 on mobile. load_sized checks atlases against these numbers, so
// they must agree with the `upscale` flag that atlas_image passes to build_atlas.
int atlas_width() { return Livery::SHEET_W * (Features::mobile() ? 1 : Livery::ATLAS_UPSCALE); }
int atlas_height() { return Livery::SHEET_H * (Features::mobile() ? 1 : Livery::ATLAS_UPSCALE); }

// A picture of exactly the size this run expects, or null: a file of another size (damaged,
// another version, another platform) is rebuilt rather than read out of bounds.
std::shared_ptr<Image> load_sized(const std::string& path, int w, int h) {
    if (path.empty() || !Files::is_file(path)) return nullptr;
    auto img = Image::load_from_file(path);
    if (!img) return nullptr;
    if (img->get_width() != w || img->get_height() != h) {
        std::fprintf(stderr, "Lackierung: %s hat die falsche Größe (%dx%d) und wird neu erstellt.\n", path.c_str(),
                     img->get_width(), img->get_height());
        return nullptr;
    }
    return img;
}

std::string trimmed(std::string s) {
    const char* ws = " \t\r\n";
    // For a text of nothing but whitespace the search gives npos and this erases the whole string;
    // the second erase then starts at 0 of an empty string, which is allowed.
    s.erase(0, s.find_first_not_of(ws));
    const size_t end = s.find_last_not_of(ws);
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

// Outside development runs the baked files are accepted without looking at the note. In a
// development run the note must equal the one the present sheet would get, and a note that is
// missing or does not read as OK counts as stale.
bool baked_current(const std::string& id, const std::string& sheet) {
    if (!Features::development_run()) return true;
    const std::string note = Assets::resolve(std::string(Livery::BAKED_FOLDER) + id + ".txt");
    std::string text;
    if (note.empty() || Files::read_all(note, text, 256) != Files::ReadResult::OK) return false;
    return trimmed(text) == Livery::bake_note(sheet);
}

void save_cache(const Image& img, const std::string& name) {
    const std::string folder = cache_folder();
    if (folder.empty() || !Files::make_folders(folder)) return;
    img.save_png(folder + "/" + name);  // a failed save is built again next run
}

// Tries the baked copy, then the user's cache, then rasterises and caches. The cache name holds
// the id and CACHE_VERSION but nothing about the geometry, so a change to what the raster produces
// needs a new version number before old files are passed over.
std::shared_ptr<Image> depth_image(const std::string& id, const std::string& sheet, const std::vector<Livery::Part>& body,
                                   const Aabb& box, const Livery::Rects& rects) {
    if (baked_current(id, sheet))
        if (auto img = load_sized(Assets::resolve(std::string(Livery::BAKED_FOLDER) + id + "_tiefe.png"), Livery::DEPTH_W,
                                  Livery::DEPTH_H))
            return img;
    const std::string folder = cache_folder();
    if (!folder.empty())
        if (auto img = load_sized(folder + "/" + Livery::depth_cache_name(id), Livery::DEPTH_W, Livery::DEPTH_H))
            return img;
    auto img = Livery::rasterise(body, box, rects);
    save_cache(*img, Livery::depth_cache_name(id));
    return img;
}

std::shared_ptr<Image> load_sheet(const std::string& sheet) {
    auto img = sheet.empty() ? nullptr : Image::load_from_file(sheet);
    if (!img || img->is_empty()) {
        std::fprintf(stderr, "Lackierung %s konnte nicht geladen werden.\n", sheet.c_str());
        return nullptr;
    }
    return img;
}

std::shared_ptr<Image> atlas_image(const std::string& id, const std::string& sheet, const Livery::Rects& rects,
                                   const Image& depth) {
    if (sheet.empty()) return nullptr;
    if (baked_current(id, sheet))
        if (auto img = load_sized(Assets::resolve(std::string(Livery::BAKED_FOLDER) + id + ".png"), atlas_width(),
                                  atlas_height()))
            return img;
    // The sheet's time is part of the cache name, so an edited sheet misses the old file and is
    // cut anew.
    const int64_t stamp = Livery::stamp_of(sheet);
    const std::string folder = cache_folder();
    if (!folder.empty())
        if (auto img = load_sized(folder + "/" + Livery::atlas_cache_name(id, stamp), atlas_width(), atlas_height()))
            return img;
    auto painted = load_sheet(sheet);
    if (!painted) return nullptr;
    auto img = Livery::build_atlas(*painted, rects, &depth, !Features::mobile());
    // Atlases of older sheets stay in the folder: nothing here deletes a file of the user's.
    save_cache(*img, Livery::atlas_cache_name(id, stamp));
    return img;
}

const Info& info_for(const std::string& id, Node* root) {
    // The entry exists before the work starts. Where a step below returns early, `ok` stays false
    // and later calls get that same entry back at once: a failure is not tried again on this
    // thread until forget().
    auto [it, first] = infos().try_emplace(id);
    if (!first) return it->second;
    Info& info = it->second;
    const auto body = Livery::parts(root, false);
    info.box = Livery::bounds(body);
    // A body that is flat or has no meshes gives no usable scale for layout, so it ends here
    // without pictures.
    if (!info.box.has_volume()) return info;
    info.rects = Livery::layout(info.box);
    const std::string sheet = Livery::sheet_path(id);
    auto depth = depth_image(id, sheet, body, info.box, info.rects);
    auto atlas = atlas_image(id, sheet, info.rects, *depth);
    if (!atlas) return info;
    // Done here and not in atlas_image, so that loaded and freshly built atlases both get their
    // mipmaps.
    atlas->generate_mipmaps();
    info.atlas = ImageTexture::create_from_image(atlas);
    info.depth = ImageTexture::create_from_image(depth);
    const bool everything =
        std::find(Livery::PAINT_EVERYTHING.begin(), Livery::PAINT_EVERYTHING.end(), id) != Livery::PAINT_EVERYTHING.end();
    info.paint = Livery::paint_keys(body, everything);
    info.mask = ImageTexture::create_from_image(Livery::paint_mask(info.paint));
    info.ok = true;
    return info;
}

// The mat4 made from the 3 x 3 basis has 0, 0, 0, 1 as its last column; the origin then replaces
// that column.
glm::mat4 to_mat4(const Transform3D& t) {
    glm::mat4 m(glm::mat3(t.basis));
    m[3] = glm::vec4(glm::vec3(t.origin), 1.0f);
    return m;
}

}  // namespace

// Dropped characters leave no gap and capitals are not lowered: "Sport-Car 2" becomes "portar2".
// Dots and slashes go too, so an id cannot lead out of the folder it is appended to.
std::string Livery::file_id(const std::string& vehicle_id) {
    std::string out;
    for (char c : vehicle_id)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') out += c;
    return out;
}

std::string Livery::depth_cache_name(const std::string& id) {
    return file_id(id) + "_tiefe_v" + std::to_string(CACHE_VERSION) + ".png";
}

// For id "kart" and stamp 1000 this gives "kart_1000_v9.png".
std::string Livery::atlas_cache_name(const std::string& id, int64_t stamp) {
    return file_id(id) + "_" + std::to_string(std::max<int64_t>(stamp, 0)) + "_v" + std::to_string(CACHE_VERSION) + ".png";
}

std::string Livery::sheet_path(const std::string& vehicle_id) {
    const std::string id = file_id(vehicle_id);
    if (id.empty()) return {};
    // The order of EXTENSIONS decides when a vehicle has several sheets: a png is taken before a
    // jpg.
    for (const char* ext : EXTENSIONS) {
        std::string path = Assets::resolve(std::string(FOLDER) + id + "." + ext);
        if (!path.empty() && Files::is_file(path)) return path;
    }
    return {};
}

bool Livery::has_livery(const std::string& vehicle_id) { return !sheet_path(vehicle_id).empty(); }

int64_t Livery::stamp_of(const std::string& sheet) {
    const int64_t ns = Files::modified_time(sheet);
    // The file time is in nanoseconds and the division drops the fraction, so 1500000000 becomes
    // 1. A negative time counts as unknown.
    return ns < 0 ? 0 : ns / 1000000000;
}

// Sheet time, cache version and enlargement joined by bars, such as "1000|9|2". A change to one of
// the three makes the baked copies stale in baked_current.
std::string Livery::bake_note(const std::string& sheet) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%lld|%d|%d", static_cast<long long>(stamp_of(sheet)), CACHE_VERSION, ATLAS_UPSCALE);
    return buf;
}

bool Livery::apply(Node3D* holder, const std::string& vehicle_id) {
    if (!holder || holder->get_child_count() == 0) return false;
    const std::string id = file_id(vehicle_id);
    if (id.empty() || !has_livery(id)) return false;
    Node* root = holder->get_child(0);
    const Info& info = info_for(id, root);
    if (!info.ok) return false;
    // The floor keeps the division for depth_tolerance away from zero. The tolerance is in model
    // units and becomes a share of the box: 0.04 on a length of 4 is 0.01, the same scale as
    // nearness().
    const Vec3 size = glm::max(info.box.size, Vec3(1e-6));
    for (const Part& part : parts(root, false)) {
        const auto& mesh = part.mesh->get_mesh();
        for (int s = 0; s < mesh->get_surface_count(); ++s) {
            // Read from the mesh, not from the override set below, so a second apply still finds
            // the original material. Surfaces with another kind of material keep their look.
            auto* base = dynamic_cast<StandardMaterial*>(mesh->surface_get_material(s).get());
            if (!base) continue;
            auto m = ShaderMaterial::create(SHADER_PATH);
            m->set_shader_parameter("albedo", base->albedo_color);
            m->set_shader_parameter("use_tex", base->albedo_texture != nullptr);
            if (base->albedo_texture) {
                m->set_shader_parameter("albedo_tex", base->albedo_texture);
                m->set_shader_parameter("paint_mask", info.mask);
            } else {
                // Without a texture key_of ignores the uv and returns a "mat:" key, so the surface
                // is painted as a whole or not at all. Textured surfaces are decided cell by cell
                // through the mask.
                m->set_shader_parameter("paint_all", info.paint.count(key_of(base, glm::vec2(0.0f))) > 0);
            }
            m->set_shader_parameter("roughness_base", base->roughness);
            m->set_shader_parameter("metallic_base", base->metallic);
            m->set_shader_parameter("livery", info.atlas);
            m->set_shader_parameter("depth_map", info.depth);
            m->set_shader_parameter("depth_tolerance", Vec3(DEPTH_TOLERANCE) / size);
            // Takes vertices into the frame in which the box and the depth image were measured;
            // another frame would shift the projection.
            m->set_shader_parameter("mesh_to_root", to_mat4(part.xform));
            m->set_shader_parameter("box_min", info.box.position);
            m->set_shader_parameter("box_size", info.box.size);
            for (int v = 0; v < int(VIEWS.size()); ++v) {
                const Rect& r = info.rects[size_t(v)];
                // Given as fractions of the nominal sheet, so the same values fit the plain and
                // the enlarged atlas: x = 768 becomes 0.5 in both.
                m->set_shader_parameter(std::string("rect_") + VIEWS[size_t(v)],
                                        Vec4(r.x / SHEET_W, r.y / SHEET_H, r.w / SHEET_W, r.h / SHEET_H));
            }
            // Set on the mesh instance, which leaves the mesh's own material as it was.
            part.mesh->set_surface_override_material(s, m);
        }
    }
    return true;
}

// Builds from the sheet even when baked copies exist, and enlarges the atlas whatever the
// platform. The depth image may come from the user's cache.
bool Livery::bake(Node3D* holder, const std::string& vehicle_id) {
    if (!holder || holder->get_child_count() == 0) return false;
    const std::string id = file_id(vehicle_id);
    const std::string sheet = sheet_path(id);
    if (id.empty() || sheet.empty()) return false;
    const auto body = parts(holder->get_child(0), false);
    const Aabb box = bounds(body);
    if (!box.has_volume()) return false;
    const Rects rects = layout(box);
    std::shared_ptr<Image> depth;
    if (const std::string folder = cache_folder(); !folder.empty())
        depth = load_sized(folder + "/" + depth_cache_name(id), DEPTH_W, DEPTH_H);
    if (!depth) depth = rasterise(body, box, rects);
    auto painted = load_sheet(sheet);
    if (!painted) return false;
    auto atlas = build_atlas(*painted, rects, depth.get(), true);
    const std::string out = Assets::source_folder() + "/" + BAKED_FOLDER;
    if (!Files::make_folders(out)) return false;
    const std::string note = bake_note(sheet);
    // The note goes last, and && stops at the first failed save. New pictures are therefore not
    // marked as current unless both were written.
    return depth->save_png(out + id + "_tiefe.png") && atlas->save_png(out + id + ".png") &&
           Files::write_atomic(out + id + ".txt", note);
}

// Clears the calling thread's table and leaves the files on disk. References obtained from
// info_for must not be used afterwards.
void Livery::forget() { infos().clear(); }
