/*
 * Builds materials from image maps and adds detail maps to shader materials already hanging in a
 * scene tree. The factories look up a colour map and, when present, a normal map, then fill a
 * shader's parameters; `textured_material` and `wall_material` fall back to a plain colour when
 * the colour map or the program can't be found. `apply` first measures the road, then gathers the
 * materials below a root and lets `_configure` choose maps by program name. The road length and
 * both caches are kept per thread, while the road length reader is one for the whole process.
 */
#include "toolkit/world_textures.h"

#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/render/geometry_instance_3d.h"
#include "engine/render/image.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/standard_material.h"
#include "engine/scene/path_3d.h"
#include "toolkit/asset_images.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <vector>

// Written by `apply` before it configures anything and read by `_follow_road`; zero means no
// usable road length.
thread_local double WorldTextures::_road_length = 0.0;

namespace {

// Shared by all threads and unlocked, unlike the caches below, so set the reader before other
// threads call `apply`.
std::function<double(Node*)>& road_length_reader() {
    static std::function<double(Node*)> reader;
    return reader;
}

// Per thread, so lookups need no lock, but equal arguments on two threads give two separate
// objects. On one thread the callers share the object: changing a parameter on a cached material
// changes it for each holder.
std::map<std::string, std::shared_ptr<Material>>& material_cache() {
    thread_local std::map<std::string, std::shared_ptr<Material>> cache;
    return cache;
}

std::map<std::string, double>& brightness_cache() {
    thread_local std::map<std::string, double> cache;
    return cache;
}

// Floats in keys: a fixed text form, so equal arguments always give equal keys.
std::string num(double v) {
    // Six significant digits: 0.1234567 and 0.1234568 both become "0.123457" and so share one
    // cache entry.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// The size test comes first because the unsigned subtraction would wrap round for a tail longer
// than the string.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::shared_ptr<ImageTexture> map_texture(const std::string& texture, const std::string& map) {
    std::string path = WorldTextures::map_path(texture, map);
    // Every texture of the library has its colour map; the other maps are optional.
    if (map != "Color" && !AssetImages::exists(path)) return nullptr;
    auto tex = AssetImages::texture(path, "WorldTextures");
    if (tex && map == "NormalGL") tex->set_red_green_only(true);  // the world's shaders bend by x and y
    return tex;
}

// The look used when textures can't be: one colour, drawn from both sides.
std::shared_ptr<StandardMaterial> plain(const Color& color, double roughness, bool vertex_color) {
    auto m = std::make_shared<StandardMaterial>();
    m->albedo_color = color;
    m->roughness = roughness;
    m->vertex_color_use_as_albedo = vertex_color;
    m->cull_mode = StandardMaterial::CullMode::DISABLED;
    return m;
}

// One halving step of an 8-bit RGB picture: each new pixel is the bilinear sample at its centre.
// `at(x, y, c)` reads the source's channel c (RGB) at a pixel inside it.
template <class At>
std::vector<float> halve(At at_inside, int w, int h, int& nw, int& nh) {
    // A side of one pixel stays at one, so a long thin picture can go on shrinking along its other
    // side.
    nw = std::max(w / 2, 1);
    nh = std::max(h / 2, 1);
    std::vector<float> out(size_t(nw) * nh * 3);
    // The clamp repeats the border pixels. It is needed once a side is one pixel: the sample then
    // falls at 0, and its right-hand neighbour, pixel 1, doesn't exist.
    auto at = [&](int x, int y, int c) -> float { return at_inside(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1), c); };
    for (int y = 0; y < nh; ++y) {
        for (int x = 0; x < nw; ++x) {
            // Maps the new pixel's centre into source coordinates. From width 2 to 1 it gives 0.5,
            // an even mix of pixels 0 and 1; from width 5 to 2 it gives 0.75 and 3.25.
            double sx = (x + 0.5) * double(w) / nw - 0.5, sy = (y + 0.5) * double(h) / nh - 0.5;
            int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 3; ++c) {
                double top = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
                double bottom = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
                // Each step rounds to whole levels, as an 8-bit picture would hold them: the mean
                // of 10, 11, 11 and 11 is 10.75 and is stored as 11.
                out[(size_t(y) * nw + x) * 3 + c] = float(std::round(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return out;
}

}  // namespace

// Texture and scale by model name; `texture_landmark` leaves models without an entry as they are.
const std::map<std::string, WorldTextures::Landmark>& WorldTextures::LANDMARKS() {
    static const std::map<std::string, Landmark> table = {
        {"volcano", {ROCK, 0.06}},   {"waterfall", {ROCK, 0.15}},  {"temple", {BRICKS, 0.35}},
        {"chalet", {PLANKS, 0.6}},   {"lighthouse", {CONCRETE, 0.3}}, {"crane", {METAL, 0.35}},
        {"ship", {METAL, 0.2}},
    };
    return table;
}

std::string WorldTextures::map_path(const std::string& texture, const std::string& map) {
    return "assets/textures/" + texture + "_1K-JPG_" + map + ".jpg";
}

bool WorldTextures::_concrete_program_exists() {
    return !Assets::resolve(std::string(CONCRETE_SHADER) + ".glsl").empty();
}

std::shared_ptr<Material> WorldTextures::textured_material(const std::string& texture, const Color& color,
                                                           double scale, double strength, double relief,
                                                           bool vertex_color) {
    // The key must hold every argument that shapes the result; a new parameter left out of it
    // would hand back a material made for other values.
    std::string key = texture + "|" + color.to_html(true) + "|" + num(scale) + "|" + num(strength) + "|" +
                      num(relief) + "|" + (vertex_color ? "1" : "0");
    auto& cache = material_cache();
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    std::shared_ptr<Material> result;
    auto tex = map_texture(texture, "Color");
    if (!tex || !_concrete_program_exists()) {
        result = plain(color, 0.9, vertex_color);
    } else {
        auto m = ShaderMaterial::create(CONCRETE_SHADER);
        m->set_shader_parameter("base_color", color);
        m->set_shader_parameter("use_vertex_color", vertex_color);
        m->set_shader_parameter("tex", tex);
        m->set_shader_parameter("tex_mean", mean_brightness(map_path(texture, "Color")));
        m->set_shader_parameter("tex_scale", scale);
        m->set_shader_parameter("tex_strength", strength);
        if (auto normal = map_texture(texture, "NormalGL")) {
            m->set_shader_parameter("tex_normal", normal);
            m->set_shader_parameter("normal_strength", relief);
        }
        result = m;
    }
    // The plain fallback is cached too, so a map that turns up later is noticed only after
    // `clear_cache`.
    cache[key] = result;
    return result;
}

// Not cached: each call makes a new material, so a caller can change one wall without touching
// another.
std::shared_ptr<Material> WorldTextures::wall_material(const Color& color, double graffiti, bool bricks,
                                                       bool tunnel) {
    const char* texture = bricks ? BRICKS : CONCRETE;
    auto tex = map_texture(texture, "Color");
    if (!tex || !_concrete_program_exists()) return plain(color, 1.0, false);
    auto m = ShaderMaterial::create(CONCRETE_SHADER);
    m->set_shader_parameter("base_color", color);
    m->set_shader_parameter("tex", tex);
    m->set_shader_parameter("tex_mean", mean_brightness(map_path(texture, "Color")));
    m->set_shader_parameter("tex_scale", bricks ? 0.45 : 0.3);
    m->set_shader_parameter("tex_strength", bricks ? 0.6 : 0.45);
    if (tunnel) {
        m->set_shader_parameter("height_from_color", true);
        m->set_shader_parameter("graffiti_bottom", 1.5);
    }
    if (auto normal = map_texture(texture, "NormalGL")) {
        m->set_shader_parameter("tex_normal", normal);
        m->set_shader_parameter("normal_strength", bricks ? 0.8 : 0.55);
    }
    // The mask decides: without it no graffiti parameter is set, even for a positive amount. The
    // colour map is an optional extra on top of the mask.
    if (graffiti > 0.0) {
        if (auto mask = map_texture(GRAFFITI, "Opacity")) {
            m->set_shader_parameter("graffiti_mask", mask);
            if (auto colors = map_texture(GRAFFITI, "Color")) m->set_shader_parameter("graffiti_color", colors);
            m->set_shader_parameter("graffiti", graffiti);
        }
    }
    return m;
}

std::shared_ptr<ShaderMaterial> WorldTextures::fade_material(const std::string& texture, const Color& color,
                                                             double scale, double relief) {
    // The "fade|" prefix keeps these entries apart from those of `textured_material`, which may be
    // plain materials. The static cast below relies on only shader materials being stored under
    // it.
    std::string key = "fade|" + texture + "|" + color.to_html(true) + "|" + num(scale) + "|" + num(relief);
    auto& cache = material_cache();
    auto it = cache.find(key);
    if (it != cache.end()) return std::static_pointer_cast<ShaderMaterial>(it->second);
    auto m = ShaderMaterial::create(FADE_SHADER);
    m->set_shader_parameter("tint", color);
    // No fallback here: without its colour map "tex" stays empty.
    if (auto tex = map_texture(texture, "Color")) m->set_shader_parameter("tex", tex);
    if (auto normal = map_texture(texture, "NormalGL")) m->set_shader_parameter("tex_normal", normal);
    m->set_shader_parameter("tex_scale", scale);
    m->set_shader_parameter("normal_strength", relief);
    cache[key] = m;
    return m;
}

// Empties the calling thread's caches only. Materials still held by nodes live on, but later calls
// make new objects rather than sharing them.
void WorldTextures::clear_cache() {
    material_cache().clear();
    brightness_cache().clear();
}

// An empty function takes the reader away again, and `apply` goes back to measuring the curve of
// "TrackPath".
void WorldTextures::set_road_length_reader(std::function<double(Node*)> reader) {
    road_length_reader() = std::move(reader);
}

void WorldTextures::texture_landmark(Node* landmark, const std::string& model) {
    auto entry = LANDMARKS().find(model);
    if (!landmark || entry == LANDMARKS().end()) return;
    // The walk starts at the children, so a mesh on the landmark node itself keeps its material.
    std::vector<Node*> stack = landmark->get_children();
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* c : n->get_children()) stack.push_back(c);
        auto* mi = dynamic_cast<MeshInstance3D*>(n);
        if (!mi) continue;
        auto* sm = dynamic_cast<StandardMaterial*>(mi->get_material_override().get());
        // Glowing, vertex-coloured and transparent parts keep their look. Parts already given a
        // shader material fail the cast above, so a repeated call passes over them.
        if (!sm || sm->emission_enabled || sm->vertex_color_use_as_albedo || sm->is_transparent()) continue;
        // The part's own colour carries over as the base colour, and parts of equal colour get the
        // same cached material.
        mi->set_material_override(
            textured_material(entry->second.texture, sm->albedo_color, entry->second.scale, 0.75, 0.9));
    }
}

// The order of the tests matters, with brightness first. (0.3, 0.4, 0.2) has y = 0.36 and g above
// 0.33, so it is grass; (0.3, 0.2, 0.1) has y = 0.21 and is mud; (0.8, 0.7, 0.5) has y = 0.71 and
// is sand. A mid grey matches nothing and gives an empty name, which `_configure` takes as no
// detail.
std::string WorldTextures::_guess_ground(const Color& c) {
    double r = c.r, g = c.g, b = c.b;
    double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    if (y > 0.75) return SNOW;
    if (g > 1.1 * r && g > b) return GRASS;
    if (r > g && g > b && y <= 0.22) return MUD;
    if (r > 1.25 * b && y > 0.2) return SAND;
    return "";
}

// Without the colour map the material is left untouched; without the normal map its
// `normal_strength` keeps the value it had.
void WorldTextures::_set_detail(ShaderMaterial& m, const std::string& texture, double scale, double strength,
                                double relief) {
    auto tex = map_texture(texture, "Color");
    if (!tex) return;
    m.set_shader_parameter("detail_tex", tex);
    m.set_shader_parameter("detail_mean", mean_brightness(map_path(texture, "Color")));
    m.set_shader_parameter("detail_scale", scale);
    m.set_shader_parameter("detail_strength", strength);
    if (auto normal = map_texture(texture, "NormalGL")) {
        m.set_shader_parameter("detail_normal", normal);
        m.set_shader_parameter("normal_strength", relief);
    }
}

void WorldTextures::_follow_road(ShaderMaterial& m, double scale) {
    double length = _road_length;
    if (length <= 0.0) return;
    m.set_shader_parameter("along_road", true);
    // Rounds to a whole number of repeats over the road, so the pattern isn't cut off at the end.
    // Length 130 at scale 0.22 gives 28.6, hence 29 repeats and 0.2231 per unit; length 2 gives
    // 0.44, raised to one repeat and 0.5.
    m.set_shader_parameter("detail_scale_along", std::max(std::round(length * scale), 1.0) / length);
}

void WorldTextures::_configure(ShaderMaterial& m) {
    const std::string& program = m.get_program_name();
    if (ends_with(program, "ground")) {
        std::string texture;
        // The meta entry wins over the guess from the colour, even when it is an empty string,
        // which switches the detail off.
        if (m.has_meta("ground_texture"))
            texture = m.get_meta("ground_texture").as_string();
        else if (m.has_shader_parameter("color_a"))
            texture = _guess_ground(m.get_shader_parameter("color_a").as_color());
        if (!texture.empty()) _set_detail(m, texture, 0.22, 0.55, 0.8);
    } else if (ends_with(program, "asphalt")) {
        std::string kind = m.get_meta("road_texture").as_string();
        if (kind == "dirt") {
            _set_detail(m, MUD, 0.14, 0.8, 0.7);
        } else if (kind == "cobble") {
            _set_detail(m, CASTLE_ROAD, 0.22, 0.75, 0.7);
            // Pass the same scale as to `_set_detail` above, so that the pattern keeps nearly
            // equal proportions along and across the road.
            _follow_road(m, 0.22);
        } else if (kind == "moon") {
            _set_detail(m, MOON_ROAD, 0.17, 0.6, 0.6);
            _follow_road(m, 0.17);
        } else if (kind == "sand") {
            _set_detail(m, SAND, 0.22, 0.55, 0.5);
        } else {
            // Any kind not named above ends up here with asphalt.
            _set_detail(m, ASPHALT, 0.3, 0.5, 0.6);
        }
    } else if (ends_with(program, "lava")) {
        if (auto tex = map_texture(LAVA, "Emission")) {
            m.set_shader_parameter("lava_tex", tex);
            m.set_shader_parameter("use_tex", true);
        }
    }
}

void WorldTextures::apply(Node* root) {
    // Reset first, so a root without a "TrackPath" doesn't inherit the length of the scene handled
    // before.
    _road_length = 0.0;
    if (!root) return;
    if (Node* node = root->get_node_or_null("TrackPath")) {
        // A reader that is set has the last word: the curve isn't consulted even if the reader
        // returns zero.
        if (road_length_reader())
            _road_length = road_length_reader()(node);
        else if (auto* path = dynamic_cast<Path3D*>(node); path && path->get_curve())
            _road_length = path->get_curve()->get_baked_length();
        // An infinite length would turn the division in `_follow_road` into NaN, so odd values
        // count as no road.
        if (!std::isfinite(_road_length) || _road_length < 0.0) _road_length = 0.0;
    }
    std::vector<std::shared_ptr<Material>> candidates;
    std::vector<Node*> stack = root->get_children();
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        auto kids = n->get_children();
        // Pushed in reverse so that the stack yields the children in scene order.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
        auto* gi = dynamic_cast<GeometryInstance3D*>(n);
        if (!gi) continue;
        if (gi->get_material_override()) candidates.push_back(gi->get_material_override());
        if (auto* mi = dynamic_cast<MeshInstance3D*>(gi); mi && mi->get_mesh()) {
            for (int s = 0; s < mi->get_mesh()->get_surface_count(); ++s) {
                // The override and the mesh's own material are both gathered, so the hidden one is
                // ready if the override is later removed.
                if (auto r = mi->get_surface_override_material(s)) candidates.push_back(r);
                if (auto own = mi->get_mesh()->surface_get_material(s)) candidates.push_back(own);
            }
        }
    }
    for (const auto& mat : candidates) {
        auto* sm = dynamic_cast<ShaderMaterial*>(mat.get());
        // The mark makes a material shared by many nodes, or met again in a later `apply`, get
        // configured once. It therefore keeps the road length of the run that first met it.
        if (!sm || sm->get_program_name().empty() || sm->has_meta("world_textures")) continue;
        sm->set_meta("world_textures", true);
        _configure(*sm);
    }
}

double WorldTextures::mean_brightness(const std::string& path) {
    auto& cache = brightness_cache();
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    double result = 0.5;
    std::string full = Files::is_file(path) ? path : AssetImages::resolve(path);
    std::shared_ptr<Image> image;
    if (!full.empty()) image = Image::load_from_file(full);
    if (image && !image->is_empty()) {
        int w = image->get_width(), h = image->get_height();
        // The first step reads the picture itself: a float copy of a 1024 map would be 12 MB.
        const uint8_t* d = image->data();
        int nw = 1, nh = 1;
        // The source has four bytes per pixel, of which the first three are read. `d` points into
        // the image, so it must not be used after the reset below.
        std::vector<float> rgb = halve([&](int x, int y, int c) { return float(d[(size_t(y) * w + x) * 4 + c]); }, w, h, nw, nh);
        image.reset();
        // A 1024 x 512 picture arrives here as 512 x 256 and ends as 2 x 1, then 1 x 1. `halve`
        // fills a separate vector, so `rgb` can be read while its replacement is being made.
        for (w = nw, h = nh; w > 1 || h > 1; w = nw, h = nh) {
            const int sw = w;
            rgb = halve([&](int x, int y, int c) { return rgb[(size_t(y) * sw + x) * 3 + c]; }, w, h, nw, nh);
        }
        double y = (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255.0;
        // The floor keeps the mean of a nearly black map away from zero: a level of 5 in all
        // channels gives 0.02 and is returned as 0.05.
        result = std::max(y, 0.05);
    }
    cache[path] = result;
    return result;
}
