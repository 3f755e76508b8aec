#pragma once
// Pauses a node (by default the parent) while no camera sees a box around this node. The
// renderer supplies the cameras: a hook that lists the view-projection matrices of the cameras
// that draw a world. Without a hook (headless) everything counts as seen.
#include "engine/core/math.h"
#include "engine/core/signal.h"
#include "engine/scene/node.h"
#include "engine/scene/node_3d.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

class World3D;

class VisibleOnScreenEnabler3D : public Node3D {
public:
    using CameraQuery = std::function<void(World3D* world, std::vector<glm::dmat4>& view_projections)>;

    explicit VisibleOnScreenEnabler3D(std::string name = "VisibleOnScreenEnabler3D");

    Signal<> screen_entered;
    Signal<> screen_exited;

    // The box in this node's space.
    void set_aabb(const Aabb& box) { _aabb = box; }
    const Aabb& get_aabb() const { return _aabb; }
    // The node to pause, relative to this one ("..", the parent, by default).
    void set_enable_node_path(const std::string& path);
    const std::string& get_enable_node_path() const { return _target_path; }
    bool is_on_screen() const { return _on_screen; }

    // Whether a world-space box lies (partly) inside a GL clip-space frustum.
    static bool frustum_sees(const glm::dmat4& view_projection, const Aabb& world_box);
    // Lists the world's current camera (its last viewport size gives the aspect). A renderer that
    // draws several views of one world (split screen) installs a query of the cameras it drew.
    static CameraQuery current_camera_query();
    static void set_camera_query(CameraQuery query);
    static const CameraQuery& get_camera_query();

protected:
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;

private:
    void _check();
    void _set_target_enabled(bool on);

    Aabb _aabb{Vec3(-1.0), Vec3(2.0)};
    std::string _target_path = "..";
    bool _on_screen = true;
    bool _paused_target = false;
    ProcessMode _saved_mode = PROCESS_MODE_INHERIT;
    ObjectId _target_id;
};
