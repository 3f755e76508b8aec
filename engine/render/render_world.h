#pragma once
// The renderer's view of one World3D: the visual nodes inside it, kept up to date as they enter and
// leave the tree, and the world's current cameras. Attached to the world (World3D::attachment), so
// a frame never walks the whole scene tree.
//
// Cameras inside a SubViewport belong to that viewport: each viewport (and the world's main view,
// owner null) has its own current camera, so two viewports can show one world from two cameras.
//
// It also counts the tree's physics steps and records the drawn nodes' poses at the start of each
// step, for the display interpolation (PhysicsInterpolation).
#include "engine/core/object.h"
#include "engine/render/physics_interpolation.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class World3D;
class GeometryInstance3D;
class Light3D;
class Camera3D;
class WorldEnvironment;
class SceneTree;
class SubViewport;
class Node3D;

class RenderWorld : public Object {
public:
    // The world's render lists, created on first use; null for a null world.
    static RenderWorld* of(World3D* world);

    const std::vector<GeometryInstance3D*>& geometries() const { return _geometries; }
    const std::vector<Light3D*>& lights() const { return _lights; }
    const std::vector<Camera3D*>& cameras() const { return _cameras; }
    const std::vector<WorldEnvironment*>& environments() const { return _environments; }
    // The main view's camera (cameras inside sub-viewports do not count).
    Camera3D* get_current_camera() const { return get_current_camera(nullptr); }
    // The current camera of one viewport (null: the main view).
    Camera3D* get_current_camera(const SubViewport* owner) const;
    // The current cameras of every viewport (the main view's among them), in no set order.
    size_t current_camera_count() const { return _current.size(); }
    Camera3D* current_camera_at(size_t i) const { return i < _current.size() ? _current[i].camera : nullptr; }
    // The first environment in the tree wins, as only one sky can be drawn.
    WorldEnvironment* get_environment() const { return _environments.empty() ? nullptr : _environments.front(); }

    void add_geometry(GeometryInstance3D* g);
    void remove_geometry(GeometryInstance3D* g);
    void add_light(Light3D* l);
    void remove_light(Light3D* l);
    void add_camera(Camera3D* c);
    void remove_camera(Camera3D* c);
    void make_current(Camera3D* c);
    // Only when `c` is current: hands over to another camera of the same viewport that wants to be
    // current, else to the first of that viewport.
    void clear_current(Camera3D* c);
    void add_environment(WorldEnvironment* e);
    void remove_environment(WorldEnvironment* e);

    // --- Physics steps (display interpolation)
    // Follows the tree's physics steps from now on (nodes entering the world call it).
    void follow_tree(SceneTree* tree);
    uint64_t get_physics_steps() const { return _steps; }
    // Records the poses for a step (the tree's physics_frame calls it; tests may too). A world no
    // renderer drew in the last second (a server's room) records only the nodes game code asks for.
    void record_step();
    // A renderer builds a frame of this world.
    void note_drawn() const { _drawn_at_step = _steps + 1; }
    // History of a node that is not drawn itself, made on first use and kept while it lives.
    InterpolationState& track(const Node3D* node);
    InterpolationState* find_tracked(const Node3D* node);

private:
    template <class T>
    static void _remove(std::vector<T*>& list, T* item);
    struct Current {
        const SubViewport* owner;
        Camera3D* camera;
    };
    struct Tracked {
        const Node3D* node;
        InterpolationState state;
    };
    void _set_current(const SubViewport* owner, Camera3D* c);
    std::vector<GeometryInstance3D*> _geometries;
    std::vector<Light3D*> _lights;
    std::vector<Camera3D*> _cameras;
    std::vector<WorldEnvironment*> _environments;
    std::vector<Current> _current;
    std::unordered_map<uint64_t, Tracked> _tracked;  // by the node's instance id
    SceneTree* _tree = nullptr;
    uint64_t _steps = 0;
    mutable uint64_t _drawn_at_step = 0;  // the step count + 1 at the last draw, 0: never drawn
};
