#pragma once
// Painted liveries on imported kit models (for vehicle ids without a procedural model): a sheet
// with five painted views (left and right above; top, front and back below) is projected onto
// the kit model's body view by view, tested against a depth image of the body in the same views.
// The depth image and the cut atlas are cached per id for the run and as PNG files in the
// per-user folder; prepared copies in assets/liveries/baked/ come first.
#include "engine/core/math.h"
#include "engine/render/image.h"
#include "engine/scene/node_3d.h"

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Material;
class MeshInstance3D;

class Livery {
public:
    static constexpr const char* FOLDER = "assets/liveries/";
    static constexpr std::array<const char*, 4> EXTENSIONS = {"png", "jpg", "jpeg", "webp"};
    static constexpr const char* SHADER_PATH = "materials/car_livery";
    static constexpr int SHEET_W = 1536;
    static constexpr int SHEET_H = 1024;
    static constexpr double MARGIN = 90.0;
    static constexpr double ATLAS_SCALE = 1.0;
    static constexpr int ATLAS_UPSCALE = 2;
    enum View { LEFT, RIGHT, TOP, FRONT, BACK };
    static constexpr std::array<const char*, 5> VIEWS = {"left", "right", "top", "front", "back"};
    static constexpr int CELLS_X = 16;
    static constexpr int CELLS_Y = 4;
    static constexpr std::array<const char*, 2> GLASS_CELLS = {"cell:0,3", "cell:1,3"};
    static constexpr std::array<const char*, 1> PAINT_EVERYTHING = {"kart"};
    static constexpr int CACHE_VERSION = 9;
    static constexpr const char* BAKED_FOLDER = "assets/liveries/baked/";
    static constexpr double DEPTH_SCALE = 0.5;
    static constexpr int DEPTH_W = 768;
    static constexpr int DEPTH_H = 512;
    static constexpr double DEPTH_TOLERANCE = 0.04;
    static constexpr int EDGE_ALWAYS = 2;
    static constexpr int EDGE_BAND = 10;
    static constexpr int EDGE_FILL = 32;

    struct Part {
        MeshInstance3D* mesh = nullptr;
        Transform3D xform;  // mesh node up to (not including) the kit model's root
        bool wheel = false;
    };
    struct Rect {
        double x = 0, y = 0, w = 0, h = 0;
    };
    using Rects = std::array<Rect, 5>;
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
    };

    // Rasterises body triangles of one view into a float buffer that keeps the nearest surface.
    class DepthRaster {
    public:
        DepthRaster(int width, int height);
        void draw_part(const Part& part, int view, const Aabb& box);
        // One triangle in raster coordinates (x, y, nearness).
        void fill_triangle(const glm::dvec3& a, const glm::dvec3& b, const glm::dvec3& c);
        void write(Image& image, int at_x, int at_y) const;
        int width() const { return _w; }
        int height() const { return _h; }
        double at(int x, int y) const { return _values[size_t(y) * size_t(_w) + size_t(x)]; }

    private:
        int _w, _h;
        std::vector<double> _values;  // -1 where nothing was drawn
    };

    // False, with nothing changed, when the holder is empty, the id has no sheet or its images
    // cannot be made.
    static bool apply(Node3D* holder, const std::string& vehicle_id);
    static bool has_livery(const std::string& vehicle_id);
    // Where the sheet of an id is (empty when none).
    static std::string sheet_path(const std::string& vehicle_id);

    static std::vector<Part> parts(Node* root, bool include_wheels);
    static Aabb bounds(const std::vector<Part>& body);
    static Rects layout(const Aabb& box);
    // Sheet position inside the view's rectangle, 0..1 from its top-left corner.
    static Vec2 project(int view, const Vec3& p, const Aabb& box);
    static double nearness(int view, const Vec3& p, const Aabb& box);
    static std::string key_of(const Material* material, const glm::vec2& uv);
    static std::set<std::string> paint_keys(const std::vector<Part>& body, bool everything);
    // Forgets the pictures paint_keys decoded on this thread (the server, when its last room has
    // closed and the textures are forgotten too).
    static void clear_decoded();
    // Cuts the painted views out of a sheet of any size into a 1536 x 1024 atlas (enlarged by
    // ATLAS_UPSCALE unless `upscale` is false). `depth` may be null.
    static std::shared_ptr<Image> build_atlas(const Image& sheet, const Rects& rects, const Image* depth,
                                              bool upscale = true);
    static Box find_content(const Image& image, Box area, const Color& background);
    // The depth image of a body: 768 x 512, the five views at half the sheet's scale.
    static std::shared_ptr<Image> rasterise(const std::vector<Part>& body, const Aabb& box, const Rects& rects);
    // The 16 x 4 mask: white at the cell of each "cell:" paint key.
    static std::shared_ptr<Image> paint_mask(const std::set<std::string>& paint);
    // Developer operation: writes the baked depth image, atlas and note for an id.
    static bool bake(Node3D* holder, const std::string& vehicle_id);

    // An id as it may appear in file names: only a-z, 0-9 and '_' kept; empty when nothing is left.
    static std::string file_id(const std::string& vehicle_id);
    static std::string depth_cache_name(const std::string& id);
    static std::string atlas_cache_name(const std::string& id, int64_t stamp);
    // The sheet's modification time in whole seconds (0 when unknown).
    static int64_t stamp_of(const std::string& sheet);
    static std::string bake_note(const std::string& sheet);
    // Tests: forget what this run prepared.
    static void forget();
};
