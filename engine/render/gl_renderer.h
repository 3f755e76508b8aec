#pragma once
// The OpenGL 3.3 core renderer. Needs a current context (Window). Uploads meshes and textures
// lazily and follows their changes, draws one instanced call per batch (sorted by program and
// material), a sun shadow map, the sky, fog, and a tone-mapped HDR frame with glow.
#include "engine/render/renderer.h"
#include "engine/render/shader_library.h"
#include "engine/render/texture.h"

#include <memory>
#include <string>
#include <unordered_map>

class StandardMaterial;
class ShaderMaterial;

class GlRenderer : public Renderer {
public:
    static constexpr int SHADOW_MAP_SIZE = 2048;

    // Null (with a line on stderr) when the context cannot run the renderer.
    static std::unique_ptr<GlRenderer> create();
    ~GlRenderer() override;
    bool is_null() const override { return false; }
    void draw_world(World3D* world, glm::ivec2 size) override;
    void draw_canvas(const CanvasList& list, glm::ivec2 size) override;
    // Draws into this framebuffer object instead of the window's (0).
    void set_target_framebuffer(unsigned fbo) { _target_fbo = fbo; }
    // Programs that failed to compile or link, by name (each was reported once).
    size_t failed_program_count() const;
    // GPU objects held, for tests of the lazy upload.
    size_t cached_mesh_count() const { return _meshes.size(); }
    size_t cached_texture_count() const { return _textures.size(); }

private:
    struct GlMesh;
    struct GlTexture;
    struct GlProgram;
    struct Targets;
    GlRenderer();
    bool _init();

    GlProgram* _scene_program(Material* m, bool shadow_pass, const GeometryInstance3D* params_node);
    GlProgram* _build_program(const std::string& key, const std::string& name, const ShaderLibrary::Program& src,
                              const std::string& defines, bool scene);
    GlMesh* _mesh(const Mesh* mesh, int surface);
    unsigned _texture(Texture* tex, bool mipmaps, int filter, bool repeat);
    void _ensure_targets(glm::ivec2 size);
    void _upload_frame_uniforms(GlProgram& p, bool shadow_pass);
    void _apply_material(GlProgram& p, Material* m, const GeometryInstance3D* params_node);
    void _draw_batches(const std::vector<RenderFrame::Batch>& batches, bool shadow_pass, bool transparent);
    void _draw_sky();
    void _post(glm::ivec2 size);
    void _purge();

    std::unordered_map<uint64_t, std::unique_ptr<GlMesh>> _meshes;
    std::unordered_map<uint64_t, std::unique_ptr<GlTexture>> _textures;
    std::unordered_map<std::string, std::unique_ptr<GlProgram>> _programs;
    std::unique_ptr<Targets> _targets;
    unsigned _instance_vbo = 0;
    size_t _instance_capacity = 0;
    unsigned _lights_ubo = 0;
    unsigned _empty_vao = 0;
    unsigned _white_tex = 0;
    unsigned _normal_tex = 0;
    unsigned _shadow_fbo = 0, _shadow_tex = 0;
    unsigned _light_grid_tex = 0;
    unsigned _canvas_vao = 0, _canvas_vbo = 0;
    unsigned _target_fbo = 0;
    std::string _common_source;
    uint64_t _frame_number = 0;
    GlProgram* _bound = nullptr;
    int _program_switches = 0;
    double _last_clock = -1.0;
};
