/*
 * Makes a ground material tinted by vertex colour, by setting three shader parameters on a
 * duplicate of the shared fading one.
 */
#include "worlds/common/fade_surface.h"

#include "toolkit/world_textures.h"

std::shared_ptr<ShaderMaterial> FadeSurface::vertex_colored(const std::string& texture, double scale, double relief,
                                                            double strength) {
    // The white tint is neutral, leaving the colour to the vertices.
    auto shared = WorldTextures::fade_material(texture, Color(1, 1, 1, 1), scale, relief);
    auto m = shared->duplicate();
    m->set_shader_parameter("use_vertex_color", true);
    m->set_shader_parameter("tex_mean", WorldTextures::mean_brightness(WorldTextures::map_path(texture, "Color")));
    m->set_shader_parameter("tex_strength", strength);
    return m;
}
