// assetgen OUT_DIR: writes every model, texture and image the game loads by path into OUT_DIR
// (the build tree's "generated" folder), in parallel, the same bytes on every run. Writes
// OUT_DIR/.stamp last, only when everything succeeded.
#include "tools/assetgen/item_icons.h"
#include "tools/assetgen/kit_models.h"
#include "tools/assetgen/menu_backdrop.h"
#include "tools/assetgen/vehicle_pictures.h"
#include "tools/assetgen/texture_library.h"
#include "tools/assetgen/showroom.h"
#include "tools/assetgen/title_kart.h"
#include "tools/assetgen/ui_images.h"
#include "menus/prompt_glyphs.h"
#include "toolkit/asset_paths/all_assets.h"
#include "toolkit/asset_paths/coachwork.h"
#include "toolkit/asset_paths/item_icons.h"

#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Jobs report errors from several threads at once; the lock keeps their calls to the error stream
// apart.
std::mutex log_mutex;

void fail(const std::string& what) {
    std::lock_guard<std::mutex> lock(log_mutex);
    std::fprintf(stderr, "assetgen: %s\n", what.c_str());
}

// Writes through a temporary file so an interrupted run never leaves a half file under the real name.
bool commit(const fs::path& tmp, const fs::path& target) {
    // The error_code form reports a failure as a value. The throwing form would let an exception
    // escape from a worker thread and end the whole program.
    std::error_code ec;
    // The temporary file lies in the same folder as the target, so this is a rename within one
    // file system, and it replaces a file left by an earlier run.
    fs::rename(tmp, target, ec);
    if (ec) fail("cannot rename " + tmp.string() + ": " + ec.message());
    return !ec;
}

bool prepare(const fs::path& target) {
    std::error_code ec;
    // The return value is false for a folder that already exists, so only the error code tells
    // whether this failed. Workers often need the same folder.
    fs::create_directories(target.parent_path(), ec);
    if (ec) fail("cannot create " + target.parent_path().string() + ": " + ec.message());
    return !ec;
}

bool write_jpg(const fs::path& target, const ProceduralImage& img) {
    if (!prepare(target)) return false;
    // The suffix is appended, not swapped for the extension, so targets that differ only in
    // extension get separate temporary files: a.glb and a.png use a.glb.tmp and a.png.tmp.
    fs::path tmp = target.string() + ".tmp";
    std::vector<unsigned char> px = img.bytes();
    // These images are square, so size() serves as both width and height; 90 is the JPEG quality
    // out of 100.
    if (!stbi_write_jpg(tmp.c_str(), img.size(), img.size(), img.channels(), px.data(), 90)) {
        fail("cannot write " + target.string());
        return false;
    }
    return commit(tmp, target);
}

// 8-bit RGB pixels, row by row.
bool write_rgb_jpg(const fs::path& target, int w, int h, const std::vector<unsigned char>& px) {
    if (!prepare(target)) return false;
    fs::path tmp = target.string() + ".tmp";
    // The encoder cannot check the buffer's length: px must hold w * h * 3 bytes.
    if (!stbi_write_jpg(tmp.c_str(), w, h, 3, px.data(), 90)) {
        fail("cannot write " + target.string());
        return false;
    }
    return commit(tmp, target);
}

// 8-bit RGBA pixels, row by row.
bool write_rgba(const fs::path& target, int w, int h, const std::vector<unsigned char>& px) {
    if (!prepare(target)) return false;
    fs::path tmp = target.string() + ".tmp";
    // The last argument is the length of a row in bytes, four per pixel with no padding, so px
    // must hold w * h * 4 bytes.
    if (!stbi_write_png(tmp.c_str(), w, h, 4, px.data(), w * 4)) {
        fail("cannot write " + target.string());
        return false;
    }
    return commit(tmp, target);
}

bool write_png(const fs::path& target, const ProceduralImage& img) {
    if (!prepare(target)) return false;
    fs::path tmp = target.string() + ".tmp";
    std::vector<unsigned char> px = img.bytes();
    if (!stbi_write_png(tmp.c_str(), img.size(), img.size(), img.channels(), px.data(), img.size() * img.channels())) {
        fail("cannot write " + target.string());
        return false;
    }
    return commit(tmp, target);
}

bool write_text(const fs::path& target, const std::string& text) {
    if (!prepare(target)) return false;
    fs::path tmp = target.string() + ".tmp";
    {
        // The inner block closes the stream, and so flushes it, before commit renames the file.
        // Binary mode keeps line ends the same on every platform.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << text;
        if (!f) {
            fail("cannot write " + target.string());
            return false;
        }
    }
    return commit(tmp, target);
}

}  // namespace

// Works in two phases: this thread first collects all the jobs, then a pool of workers runs them
// and is joined. Returns 2 for a wrong call and 1 when a job or the stamp fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: assetgen AUSGABEORDNER\n");
        return 2;
    }
    const fs::path out = argv[1];
    auto started = std::chrono::steady_clock::now();
    // Each job makes its own output and returns whether that worked. Jobs run long after the loops
    // below have ended, so they capture their names and the output folder by value. They may run
    // in any order and side by side, so no job may depend on another's files.
    std::vector<std::function<bool()>> jobs;

    // Shells and the suit are built in the vehicle's own frame and stay where they are.
    std::vector<std::pair<const ModelAsset*, bool>> models;
    for (const auto& kit : AllAssets::model_kits())
        for (const ModelAsset& m : *kit.models) models.push_back({&m, false});
    for (const ModelAsset& m : CoachworkAssets::models()) models.push_back({&m, true});
    for (const auto& [asset, in_frame] : models)
            jobs.push_back([m = *asset, in_frame = in_frame, out] {
                GltfOut g;
                // The flag picks the builder: build_coachwork is called directly because
                // build_model would end by moving the shape with stand_centred.
                if (!(in_frame ? build_coachwork(m.path, g) : build_model(m, g))) {
                    fail("no builder for " + m.path);
                    return false;
                }
                fs::path target = out / m.path;
                // The folder has to exist before the model is written, as the temporary file goes
                // there too.
                if (!prepare(target)) return false;
                fs::path tmp = target.string() + ".tmp";
                std::string err;
                if (!g.write(tmp.string(), err)) {
                    fail(m.path + ": " + err);
                    return false;
                }
                if (!commit(tmp, target)) return false;
                // The farm animals keep the kit's ".fbx" names; the model loader also looks for them
                // under ".glb", so the same file is there too.
                if (target.extension() == ".fbx") {
                    fs::path twin = target;
                    twin.replace_extension(".glb");
                    std::error_code ec;
                    // Copies the committed file, so the twin comes from a complete model. Without
                    // overwrite_existing a second run into the same folder would fail here.
                    fs::copy_file(target, twin, fs::copy_options::overwrite_existing, ec);
                    if (ec) {
                        fail("cannot write " + twin.string() + ": " + ec.message());
                        return false;
                    }
                }
                return true;
            });

    for (const auto& set : TextureLibraryAssets::sets())
        jobs.push_back([set, out] {
            TextureMaps t;
            if (!make_texture(set.name, TextureLibraryAssets::SIZE, t)) {
                fail("no recipe for texture " + set.name);
                return false;
            }
            bool ok = true;
            // The write stands left of && so that it runs even after an earlier map has failed.
            // One run then reports every bad map of the set, while ok stays false once it has been
            // cleared.
            for (const std::string& map : set.maps) {
                fs::path target = out / TextureLibraryAssets::path(set.name, map);
                if (map == "Color")
                    ok = write_jpg(target, t.color) && ok;
                else if (map == "NormalGL")
                    ok = write_jpg(target, normal_map(t.height, t.color.size(), t.relief)) && ok;
                else if (map == "Emission" && t.has_emission)
                    ok = write_jpg(target, t.emission) && ok;
                else if (map == "Opacity" && t.has_opacity)
                    ok = write_jpg(target, t.opacity) && ok;
                else {
                    // Also reached for an Emission or Opacity map that the table lists but the
                    // recipe did not fill.
                    fail("texture " + set.name + " has no " + map + " map");
                    ok = false;
                }
            }
            return ok;
        });

    for (const std::string& name : EffectImageAssets::names())
        jobs.push_back([name, out] {
            std::string path = EffectImageAssets::path(name);
            // The length test comes first because size() is unsigned and size() - 4 would wrap
            // around for shorter paths. For "a/b.svg", compare looks at the four characters from
            // index 3.
            if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0) {
                std::string svg = make_svg(name);
                if (svg.empty()) {
                    fail("no image for " + path);
                    return false;
                }
                return write_text(out / path, svg);
            }
            ProceduralImage img(1, 4);
            if (!make_effect_image(name, EffectImageAssets::SIZE, img)) {
                fail("no image for " + path);
                return false;
            }
            return write_png(out / path, img);
        });

    // Vector pictures: the text is made in the job and written under its path.
    auto svg_job = [&jobs, out](std::string path, std::function<std::string()> make) {
        // Only queues the work; make is called later on a worker. Callables passed in must
        // therefore own what they use, as the ones below do by copying the name.
        jobs.push_back([path, make, out] {
            std::string svg = make();
            if (svg.empty()) {
                fail("no image for " + path);
                return false;
            }
            return write_text(out / path, svg);
        });
    };
    for (const std::string& name : VehicleImageAssets::names())
        svg_job(VehicleImageAssets::path(name), [name] { return make_svg(name); });
    for (const std::string& picture : CoachworkAssets::pictures())
        svg_job(CoachworkAssets::picture_path(picture), [picture] { return make_vehicle_svg(picture); });

    for (const std::string& name : PromptGlyphs::all())
        jobs.push_back([name, out] {
            // A one-pixel RGBA image to start from; the wanted size is passed to the maker
            // separately.
            ProceduralImage img(1, 4);
            if (!make_prompt_glyph(name, PromptGlyphs::SIZE, img)) {
                fail("no picture for the prompt glyph " + name);
                return false;
            }
            return write_png(out / PromptGlyphs::path(name), img);
        });
    for (bool east : {false, true})
        jobs.push_back([east, out] {
            ProceduralImage img(1, 4);
            make_stepper_arrow(east, MenuAssets::ARROW_SIZE, img);
            return write_png(out / (east ? MenuAssets::ARROW_RIGHT : MenuAssets::ARROW_LEFT), img);
        });
    jobs.push_back([out] { return write_text(out / MenuAssets::THEME, menu_theme_text()); });
    for (const std::string& key : ItemIconAssets::keys())
        jobs.push_back([key, out] {
            // An empty text marks a key without an icon, which counts as a failure here because
            // every listed key needs its file.
            std::string svg = make_item_icon(key);
            if (svg.empty()) {
                fail("no icon for " + ItemIconAssets::path(key));
                return false;
            }
            return write_text(out / ItemIconAssets::path(key), svg);
        });
    jobs.push_back([out] {
        return write_rgba(out / TITLE_KART_PATH, TITLE_KART_WIDTH, TITLE_KART_HEIGHT,
                          make_title_kart(TITLE_KART_WIDTH, TITLE_KART_HEIGHT));
    });
    jobs.push_back([out] {
        return write_rgba(out / SHOWROOM_PATH, SHOWROOM_WIDTH, SHOWROOM_HEIGHT, make_showroom(SHOWROOM_WIDTH, SHOWROOM_HEIGHT));
    });
    jobs.push_back([out] {
        return write_rgb_jpg(out / MENU_BACKDROP_PATH, MENU_BACKDROP_WIDTH, MENU_BACKDROP_HEIGHT,
                             make_menu_backdrop(MENU_BACKDROP_WIDTH, MENU_BACKDROP_HEIGHT));
    });
    jobs.push_back([out] {
        const int w = ItemIconAssets::LOGO_WIDTH, h = ItemIconAssets::LOGO_HEIGHT;
        return write_rgba(out / ItemIconAssets::LOGO, w, h, make_logo(w, h));
    });

    std::atomic<size_t> next{0};
    // Counts jobs, not messages: a texture set with two bad maps adds one.
    std::atomic<int> failed{0};
    // hardware_concurrency may return 0 when the count is unknown, which would leave no worker at
    // all. So 0 becomes 1, 8 stays 8 and 64 becomes 16.
    unsigned workers = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one worker, so the job list needs
            // no lock as long as it no longer changes. With 3 jobs and 2 workers, 0, 1 and 2 are
            // run, and drawing 3 and 4 ends the two loops. A job has to signal failure by
            // returning false, since an exception leaving the thread would terminate the program.
            for (size_t i = next++; i < jobs.size(); i = next++)
                if (!jobs[i]()) ++failed;
        });
    // All workers must be done before failed is read and before the locals they hold by reference
    // go away. Destroying a thread that was not joined would also terminate the program.
    for (auto& t : pool) t.join();

    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (failed) {
        std::fprintf(stderr, "assetgen: %d of %zu files failed\n", failed.load(), jobs.size());
        return 1;
    }
    // Reached only with no failed job. The stamp goes through write_text as well, so it appears
    // under its real name only by the final rename.
    if (!write_text(out / ".stamp", "assetgen " + std::to_string(jobs.size()) + " jobs\n")) return 1;
    std::printf("assetgen: %zu jobs in %.1f s\n", jobs.size(), secs);
    return 0;
}
