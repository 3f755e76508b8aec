/*
 * Tests the node's box against the listed cameras on entering the tree and on each process call,
 * and switches the target node's process mode to match. One query slot is shared by all instances.
 * _check decides visibility and emits the signals; _set_target_enabled saves the target's mode and
 * id when pausing and puts the mode back on resuming, so both calls must resolve the same path.
 */
#include "engine/render/visible_on_screen_enabler_3d.h"

#include "engine/core/object.h"
#include "engine/render/camera_3d.h"
#include "engine/render/render_world.h"

namespace {
VisibleOnScreenEnabler3D::CameraQuery& query_slot() {
    static VisibleOnScreenEnabler3D::CameraQuery q;
    return q;
}
}  // namespace

VisibleOnScreenEnabler3D::VisibleOnScreenEnabler3D(std::string name) : Node3D(std::move(name)) {
    // Stays awake while it pauses its target (which may be its own parent).
    set_process_mode(PROCESS_MODE_ALWAYS);
}

VisibleOnScreenEnabler3D::CameraQuery VisibleOnScreenEnabler3D::current_camera_query() {
    // Without a current camera inside the tree no matrix is added, and _check then counts the box
    // as unseen, unlike with an empty query.
    return [](World3D* world, std::vector<glm::dmat4>& out) {
        RenderWorld* rw = RenderWorld::of(world);
        Camera3D* cam = rw ? rw->get_current_camera() : nullptr;
        if (!cam || !cam->is_inside_tree()) return;
        out.push_back(cam->get_drawn_view().view_projection);
    };
}

void VisibleOnScreenEnabler3D::set_camera_query(CameraQuery query) { query_slot() = std::move(query); }
const VisibleOnScreenEnabler3D::CameraQuery& VisibleOnScreenEnabler3D::get_camera_query() { return query_slot(); }

void VisibleOnScreenEnabler3D::set_enable_node_path(const std::string& path) {
    // Resume the old target before the path changes, because the restore looks it up through
    // _target_path.
    _set_target_enabled(true);
    _target_path = path;
    if (is_inside_tree()) _check();
}

bool VisibleOnScreenEnabler3D::frustum_sees(const glm::dmat4& vp, const Aabb& box) {
    // The box is outside when all eight corners lie beyond one clip plane.
    glm::dvec4 c[8];
    for (int i = 0; i < 8; ++i) {
        Vec3 p(i & 1 ? box.end().x : box.position.x, i & 2 ? box.end().y : box.position.y,
               i & 4 ? box.end().z : box.position.z);
        c[i] = vp * glm::dvec4(p, 1.0);
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = -1; side <= 1; side += 2) {
            bool all_out = true;
            for (int i = 0; i < 8 && all_out; ++i) {
                double v = c[i][axis] * side;
                // Comparing with w instead of dividing by it keeps the test valid for corners
                // behind the camera. With w = 2, x = 3 is beyond the right plane and x = -3 beyond
                // the left. A box near a frustum corner can pass although it is outside, as no
                // single plane rejects it.
                if (v <= c[i].w) all_out = false;
            }
            if (all_out) return false;
        }
    }
    return true;
}

void VisibleOnScreenEnabler3D::_enter_tree() { _check(); }

void VisibleOnScreenEnabler3D::_exit_tree() { _set_target_enabled(true); }

void VisibleOnScreenEnabler3D::_process(double) { _check(); }

void VisibleOnScreenEnabler3D::_check() {
    bool seen = true;
    const CameraQuery& q = query_slot();
    if (q) {
        std::vector<glm::dmat4> cams;
        q(get_world_3d(), cams);
        Aabb world_box = _aabb.transformed(get_global_transform());
        seen = false;
        for (const glm::dmat4& vp : cams) {
            if (frustum_sees(vp, world_box)) {
                seen = true;
                break;
            }
        }
    }
    if (seen != _on_screen) {
        _on_screen = seen;
        _set_target_enabled(seen);
        seen ? screen_entered.emit() : screen_exited.emit();
    } else if (!seen && !_paused_target) {
        // Still unseen but nothing is paused: the path changed, the node re-entered the tree, or
        // the target was not found earlier. Try again without emitting a signal.
        _set_target_enabled(false);
    }
}

void VisibleOnScreenEnabler3D::_set_target_enabled(bool on) {
    if (on) {
        if (!_paused_target) return;
        _paused_target = false;
        // Restore only the very node that was paused; another one may now sit at the same path.
        if (Object::is_valid(_target_id)) {
            if (Node* n = get_node_or_null(_target_path)) {
                if (n->get_instance_id() == _target_id) n->set_process_mode(_saved_mode);
            }
        }
        return;
    }
    if (_paused_target) return;
    Node* n = get_node_or_null(_target_path);
    if (!n || n == this) return;
    _saved_mode = n->get_process_mode();
    _target_id = n->get_instance_id();
    n->set_process_mode(PROCESS_MODE_DISABLED);
    _paused_target = true;
}
