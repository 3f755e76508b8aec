#pragma once
// A render target in the scene tree: draws a 3D world from its own camera (a Camera3D below it)
// into a picture that 2D (a canvas rectangle with get_texture()) and 3D (a material's albedo
// texture) can show.
//
// World: by default the viewport looks into the world of its parent (split screen: two
// viewports, two cameras, one world). With its own world the nodes below it live in a World3D of
// their own, with its own render lists and physics space, isolated from the main world.
//
// Size: the picture's size in real pixels (`size`) is separate from the size of its 2D canvas
// (`size_2d`, the units the HUD lays out in), so a HUD keeps its layout at any resolution.
//
// Updates: UPDATE_ONCE draws at the next frame, then falls back to UPDATE_DISABLED, after which
// the viewport costs nothing (no traversal, no draw; its picture stays). UPDATE_WHEN_VISIBLE draws
// while its picture was shown in the previous frame (or before its first picture).
#include "engine/core/math.h"
#include "engine/render/canvas_list.h"
#include "engine/render/render_frame.h"
#include "engine/scene/node.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class AudioListener;
class Camera3D;
class SceneTree;
class ViewportTexture;
class World3D;

class SubViewport : public Node {
public:
    enum class UpdateMode { DISABLED, ONCE, WHEN_VISIBLE, ALWAYS };
    enum class Msaa { DISABLED = 1, MSAA_2X = 2, MSAA_4X = 4 };
    static constexpr int MAX_SIZE = 8192;

    explicit SubViewport(std::string name = "SubViewport");
    ~SubViewport() override;

    // Pixels of the picture, each side clamped to 1..MAX_SIZE.
    void set_size(glm::ivec2 size);
    glm::ivec2 get_size() const { return _size; }
    // Units of the 2D canvas; (0, 0) means the pixel size.
    void set_size_2d(glm::ivec2 size);
    glm::ivec2 get_size_2d() const { return _size_2d.x > 0 && _size_2d.y > 0 ? _size_2d : _size; }

    // Switching moves the subtree into (or out of) a fresh world of its own.
    void set_use_own_world_3d(bool on);
    bool is_using_own_world_3d() const { return _own_world != nullptr; }
    // The world drawn: its own, else the parent's (null outside a tree without its own).
    World3D* get_viewport_world_3d() const;

    void set_update_mode(UpdateMode mode);
    UpdateMode get_update_mode() const { return _update_mode; }
    void set_msaa(Msaa msaa) { _msaa = msaa; }
    Msaa get_msaa() const { return _msaa; }
    // Transparent where nothing is drawn (no sky, no background colour).
    void set_transparent_background(bool on) { _transparent = on; }
    bool has_transparent_background() const { return _transparent; }

    // Nothing shows the picture (a second player's view in a race of one): once the view is no
    // longer drawn, its renderer lets the picture go with the rest. Used again, it is drawn anew
    // before it is shown.
    void set_picture_unused(bool unused);
    bool is_picture_unused() const { return _picture_unused; }

    // The picture, to show in 2D or 3D. The same object for the viewport's lifetime.
    const std::shared_ptr<ViewportTexture>& get_texture() const { return _texture; }
    // The camera drawing this viewport (the current one among the cameras below it).
    Camera3D* get_camera() const;
    // The 2D layer drawn over the picture (a HUD), in size_2d units; the UI fills it.
    CanvasList& get_canvas() { return _canvas; }
    const CanvasList& get_canvas() const { return _canvas; }

    // The 3D audio listener of this viewport, following its camera (off until switched on: a
    // listener hears every positional sound, so own-world previews should not have one).
    void set_audio_listener_enabled(bool on);
    bool is_audio_listener_enabled() const { return _listener != nullptr; }
    AudioListener* get_audio_listener() const { return _listener.get(); }
    // Puts the listener where the camera is drawn (the renderer calls it every frame).
    void update_audio_listener();

    // --- Bookkeeping for the renderers
    // Viewports of a tree, inner ones (deeper nesting) first so their pictures are ready for the
    // viewports that show them.
    static const std::vector<SubViewport*>& get_viewports(const SceneTree* tree);
    // Whether the viewport draws in render frame `frame`.
    bool wants_render(uint64_t frame) const;
    // A renderer drew it in `frame`.
    void rendered(uint64_t frame, const RenderFrame::Stats& stats);
    // The picture was shown in `frame` (a canvas or a drawn material used it).
    void mark_shown(uint64_t frame) { _shown_frame = frame; }
    int get_render_count() const { return _render_count; }
    uint64_t get_last_render_frame() const { return _last_render_frame; }
    const RenderFrame::Stats& get_last_stats() const { return _stats; }
    // Changes when the picture must be made anew (size or sample count changed).
    uint64_t get_target_version() const { return _target_version; }
    int get_nesting_depth() const { return _depth; }

protected:
    World3D* _own_world_3d() override { return _own_world.get(); }
    void _enter_tree() override;
    void _exit_tree() override;
    std::unique_ptr<Node> _copy_self() const override;

private:
    glm::ivec2 _size{512, 512};
    glm::ivec2 _size_2d{0, 0};
    std::shared_ptr<World3D> _own_world;
    UpdateMode _update_mode = UpdateMode::WHEN_VISIBLE;
    Msaa _msaa = Msaa::DISABLED;
    bool _transparent = false;
    bool _redraw = false;  // the picture was lost (resize): draw once more even when disabled
    bool _picture_unused = false;
    std::shared_ptr<ViewportTexture> _texture;
    CanvasList _canvas;
    std::unique_ptr<AudioListener> _listener;
    SceneTree* _registered_tree = nullptr;
    int _depth = 0;
    int _render_count = 0;
    uint64_t _last_render_frame = 0;
    uint64_t _shown_frame = 0;
    uint64_t _target_version = 1;
    RenderFrame::Stats _stats;
};
