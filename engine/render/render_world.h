#pragma once
// The renderer's view of one World3D: the visual nodes inside it, kept up to date as they enter and
// leave the tree, and the world's current camera. Attached to the world (World3D::attachment), so
// a frame never walks the whole scene tree.
#include <cstddef>
#include <vector>

class World3D;
class GeometryInstance3D;
class Light3D;
class Camera3D;
class WorldEnvironment;

class RenderWorld {
public:
    // The world's render lists, created on first use; null for a null world.
    static RenderWorld* of(World3D* world);

    const std::vector<GeometryInstance3D*>& geometries() const { return _geometries; }
    const std::vector<Light3D*>& lights() const { return _lights; }
    const std::vector<Camera3D*>& cameras() const { return _cameras; }
    const std::vector<WorldEnvironment*>& environments() const { return _environments; }
    Camera3D* get_current_camera() const { return _current_camera; }
    // The first environment in the tree wins, as only one sky can be drawn.
    WorldEnvironment* get_environment() const { return _environments.empty() ? nullptr : _environments.front(); }

    void add_geometry(GeometryInstance3D* g);
    void remove_geometry(GeometryInstance3D* g);
    void add_light(Light3D* l);
    void remove_light(Light3D* l);
    void add_camera(Camera3D* c);
    void remove_camera(Camera3D* c);
    void make_current(Camera3D* c);
    // Only when `c` is current: hands over to another camera that wants to be current, else the first.
    void clear_current(Camera3D* c);
    void add_environment(WorldEnvironment* e);
    void remove_environment(WorldEnvironment* e);

private:
    template <class T>
    static void _remove(std::vector<T*>& list, T* item);
    std::vector<GeometryInstance3D*> _geometries;
    std::vector<Light3D*> _lights;
    std::vector<Camera3D*> _cameras;
    std::vector<WorldEnvironment*> _environments;
    Camera3D* _current_camera = nullptr;
};
