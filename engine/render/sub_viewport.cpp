/*
 * Manages viewport nodes that have a picture of their own and, if wanted, their own 3D world.
 * Entering the tree puts a viewport on a list attached to the tree's main world, and leaving takes
 * it off; get_viewports hands that list out with nested viewports first. For a given frame,
 * wants_render tells whether a new picture is due, and rendered() must follow the drawing, since
 * it clears the redraw request and ends the ONCE mode.
 */
#include "engine/render/sub_viewport.h"

#include "engine/audio/audio_listener.h"
#include "engine/render/camera_3d.h"
#include "engine/render/physics_interpolation.h"
#include "engine/render/render_world.h"
#include "engine/render/viewport_texture.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/world_3d.h"

#include <algorithm>

namespace {

// The viewports of one tree, kept on the tree's main world.
struct ViewportRegistry {
    // Plain pointers without ownership, so a viewport has to be erased before it is gone.
    std::vector<SubViewport*> list;
    // Set when a viewport is added; erasing keeps the order and needs no new sort.
    bool dirty = false;
};

// With create false a missing registry gives null, so looking up or leaving does not make one.
ViewportRegistry* registry_of(const SceneTree* tree, bool create) {
    if (!tree || !tree->get_world_3d()) return nullptr;
    World3D* w = tree->get_world_3d();
    return create ? &w->get_or_create_attachment<ViewportRegistry>() : w->attachment<ViewportRegistry>();
}

}  // namespace

SubViewport::SubViewport(std::string name) : Node(std::move(name)) {
    _texture = std::make_shared<ViewportTexture>(this);
}

SubViewport::~SubViewport() {
    // Normally gone with _exit_tree; a viewport freed inside a tree without leaving it must not
    // stay listed.
    if (ViewportRegistry* r = registry_of(_registered_tree, false)) std::erase(r->list, this);
}

void SubViewport::set_size(glm::ivec2 size) {
    size = glm::clamp(size, glm::ivec2(1), glm::ivec2(MAX_SIZE));
    if (size == _size) return;
    _size = size;
    _texture->_last_size = size;
    ++_target_version;
    // An existing picture has the old size by now, so it is redrawn even in DISABLED mode. Before
    // the first render the update mode alone decides.
    if (_render_count > 0) _redraw = true;
}

void SubViewport::set_picture_unused(bool unused) {
    if (_picture_unused && !unused && _render_count > 0) _redraw = true;
    _picture_unused = unused;
}

void SubViewport::set_size_2d(glm::ivec2 size) { _size_2d = glm::clamp(size, glm::ivec2(0), glm::ivec2(MAX_SIZE)); }

void SubViewport::set_use_own_world_3d(bool on) {
    if (on == (_own_world != nullptr)) return;
    if (!is_inside_tree()) {
        _own_world = on ? std::make_shared<World3D>() : nullptr;
        return;
    }
    // The subtree leaves its old world first, so every node detaches from the old lists.
    Node* parent = get_parent();
    int index = get_index();
    // self owns this viewport while it is out of the tree; letting go of it here would destroy the
    // object in the middle of its own method. The index saved above restores its place among its
    // siblings.
    std::unique_ptr<Node> self = parent ? parent->remove_child(this) : nullptr;
    _own_world = on ? std::make_shared<World3D>() : nullptr;
    if (self) parent->add_child(std::move(self), index);
}

World3D* SubViewport::get_viewport_world_3d() const {
    if (_own_world) return _own_world.get();
    return get_world_3d();
}

void SubViewport::set_update_mode(UpdateMode mode) { _update_mode = mode; }

Camera3D* SubViewport::get_camera() const {
    RenderWorld* rw = RenderWorld::of(get_viewport_world_3d());
    return rw ? rw->get_current_camera(this) : nullptr;
}

void SubViewport::set_audio_listener_enabled(bool on) {
    if (on && !_listener) {
        _listener = std::make_unique<AudioListener>();
        update_audio_listener();
    } else if (!on) {
        _listener.reset();
    }
}

void SubViewport::update_audio_listener() {
    if (!_listener) return;
    Camera3D* cam = get_camera();
    // Without a camera the listener is switched off and keeps its last transform.
    _listener->set_enabled(cam != nullptr && is_inside_tree());
    if (cam) _listener->set_transform(cam->get_camera_transform_for(PhysicsInterpolation::get_global_transform(cam)));
}

const std::vector<SubViewport*>& SubViewport::get_viewports(const SceneTree* tree) {
    static const std::vector<SubViewport*> none;
    ViewportRegistry* r = registry_of(tree, false);
    if (!r) return none;
    if (r->dirty) {
        // A viewport inside another has depth 1 and comes before the outer one at depth 0, so its
        // picture can be ready when the outer one is drawn. Equal depths keep their order of
        // entry.
        std::stable_sort(r->list.begin(), r->list.end(),
                         [](const SubViewport* a, const SubViewport* b) { return a->_depth > b->_depth; });
        r->dirty = false;
    }
    return r->list;
}

bool SubViewport::wants_render(uint64_t frame) const {
    if (_redraw) return true;
    switch (_update_mode) {
        case UpdateMode::DISABLED: return false;
        case UpdateMode::ONCE:
        case UpdateMode::ALWAYS: return true;
        // Draws a first picture in any case, then follows the last showing: shown in frame 9, it
        // still draws in frame 10 but not in 11.
        case UpdateMode::WHEN_VISIBLE: return _render_count == 0 || _shown_frame + 1 >= frame;
    }
    return false;
}

void SubViewport::rendered(uint64_t frame, const RenderFrame::Stats& stats) {
    ++_render_count;
    _last_render_frame = frame;
    _stats = stats;
    _redraw = false;
    if (_update_mode == UpdateMode::ONCE) _update_mode = UpdateMode::DISABLED;
    _texture->_picture_changed();
}

void SubViewport::_enter_tree() {
    // Counted anew on entry, as the viewport may come back under a different parent.
    _depth = 0;
    for (Node* p = get_parent(); p; p = p->get_parent())
        if (dynamic_cast<SubViewport*>(p)) ++_depth;
    // Remembered so that _exit_tree and the destructor look in the same registry this viewport was
    // added to.
    _registered_tree = get_tree();
    if (ViewportRegistry* r = registry_of(_registered_tree, true)) {
        r->list.push_back(this);
        r->dirty = true;
    }
    if (_listener) _listener->set_enabled(true);
}

void SubViewport::_exit_tree() {
    if (ViewportRegistry* r = registry_of(_registered_tree, false)) std::erase(r->list, this);
    _registered_tree = nullptr;
    if (_listener) _listener->set_enabled(false);
}

std::unique_ptr<Node> SubViewport::_copy_self() const {
    auto c = std::make_unique<SubViewport>();
    Node::_copy_into(*c);
    c->_size = _size;
    c->_texture->_last_size = _size;
    c->_size_2d = _size_2d;
    // The copy gets a new world rather than sharing this one, which would mix the contents of both
    // viewports.
    if (_own_world) c->_own_world = std::make_shared<World3D>();
    c->_update_mode = _update_mode;
    c->_msaa = _msaa;
    c->_transparent = _transparent;
    return c;
}
