#pragma once
// The library of tiling textures and the materials made from it: textured surfaces for built
// scenery, concrete and brick walls with optional graffiti, soft-edged ground patches, the
// retexturing of a few landmark models, and the one-time detail set-up of the ground, road and lava
// shader materials a track or arena scene brings (`apply`, the last step of every track build).
// Without the texture files everything falls back to flat colours.
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/shader_material.h"
#include "engine/scene/node.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class WorldTextures {
public:
    // Filled with a texture name and a map kind ("Color", "NormalGL", "Emission", "Opacity").
    static constexpr const char* FOLDER = "assets/textures/%s_1K-JPG_%s.jpg";
    static constexpr const char* GRASS = "Grass001";
    static constexpr const char* SAND = "Ground054";
    static constexpr const char* ASPHALT = "Asphalt001";
    static constexpr const char* CONCRETE = "Concrete013";
    static constexpr const char* BRICKS = "Bricks100";
    static constexpr const char* LAVA = "Lava004";
    static constexpr const char* GRAFFITI = "GraffitiSet001";
    static constexpr const char* SNOW = "Snow005";
    static constexpr const char* MUD = "Ground025";
    static constexpr const char* PLANKS = "Planks007";
    static constexpr const char* ROCK = "Rock026";
    static constexpr const char* CASTLE_STONE = "CastleStone";
    static constexpr const char* CASTLE_ROAD = "CastleRoad";
    static constexpr const char* CASTLE_TIMBER = "CastleTimber";
    static constexpr const char* MOON_ROCK = "MoonRock";
    static constexpr const char* MOON_ROAD = "MoonRoad";
    static constexpr const char* MOON_HULL = "MoonHull";
    static constexpr const char* SHIP_WRECK = "ShipWreck";
    static constexpr const char* OVERGROWN = "PavingStones139";
    static constexpr const char* METAL = "PaintedMetal012";

    static constexpr double OVERGROWN_SCALE = 0.22;
    static constexpr Color OVERGROWN_TINT = Color(0.86f, 0.9f, 0.78f);
    static constexpr double DIRT_SCALE = 0.14;
    static constexpr double DIRT_STRENGTH = 0.8;
    static constexpr double GROUND_SCALE = 0.22;
    static constexpr double GROUND_STRENGTH = 0.55;
    static constexpr double ASPHALT_SCALE = 0.3;
    static constexpr double ASPHALT_STRENGTH = 0.5;
    static constexpr double CONCRETE_SCALE = 0.3;
    static constexpr const char* CONCRETE_SHADER = "materials/concrete";
    static constexpr const char* FADE_SHADER = "materials/surface_fade";

    struct Landmark {
        const char* texture;
        double scale;
    };
    // Landmark model name -> texture and scale for `texture_landmark`.
    static const std::map<std::string, Landmark>& LANDMARKS();

    // The asset path of one map of a texture ("Grass001", "Color").
    static std::string map_path(const std::string& texture, const std::string& map);

    // The same object for the same six arguments (parts that share it merge into one surface).
    static std::shared_ptr<Material> textured_material(const std::string& texture, const Color& color, double scale,
                                                       double strength = 0.5, double relief = 0.6,
                                                       bool vertex_color = false);
    // A new concrete (or brick) wall material per call.
    static std::shared_ptr<Material> wall_material(const Color& color, double graffiti = 0.0, bool bricks = false,
                                                   bool tunnel = false);
    // A shared material of the fading surface program; callers that change it work on a copy.
    static std::shared_ptr<ShaderMaterial> fade_material(const std::string& texture, const Color& color,
                                                         double scale, double relief = 0.6);
    // Gives the plain, opaque, non-glowing override materials below the node the landmark's texture.
    static void texture_landmark(Node* landmark, const std::string& model);
    // Configures every ground, asphalt and lava shader material below the root once.
    static void apply(Node* root);
    // Forgets the shared materials; surfaces already textured keep theirs.
    static void clear_cache();
    // Mean luminance of an image, at least 0.05; 0.5 when it cannot be read. Cached per path.
    static double mean_brightness(const std::string& path);

    // The road length remembered by the last `apply`: the sampled length of the root's child
    // "TrackPath" (a Path3D), 0 without one.
    static double road_length() { return _road_length; }
    // Replaces how `apply` reads that length from the "TrackPath" node (null: the Path3D's curve).
    static void set_road_length_reader(std::function<double(Node* track_path)> reader);

private:
    static void _configure(ShaderMaterial& m);
    static void _set_detail(ShaderMaterial& m, const std::string& texture, double scale, double strength,
                            double relief);
    static void _follow_road(ShaderMaterial& m, double scale);
    static std::string _guess_ground(const Color& c);
    static bool _concrete_program_exists();

    static thread_local double _road_length;
};
