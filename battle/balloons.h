#pragma once
// The balloons a fighter's car carries in a balloon battle: a few balloons in the fighter's colour
// on strings tied to one knot on the roof. Each balloon springs toward a rest offset that the
// car's airflow pushes back, pushes its neighbours away and settles when the car stops. The
// cluster is a top-level child of the car that places itself every frame after the car's drawn
// (interpolated) pose; the strings are one small mesh per cluster, rebuilt every frame.
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/scene/node_3d.h"

#include <memory>
#include <vector>

class ArcadeCar;
class Material;
class Mesh;
class MeshInstance3D;

class Balloons : public Node3D {
public:
    static constexpr double STRING_LENGTH = 1.9;
    static constexpr double SPREAD = 0.74;
    static constexpr double RADIUS = 0.42;
    static constexpr double HEIGHT = 1.05;
    static constexpr double TIE_Y = -HEIGHT * 0.5 - 0.155;
    static constexpr double CORD_RADIUS = 0.011;
    static constexpr int CORD_SIDES = 5;
    static constexpr double SPRING = 25.0;
    static constexpr double DAMPING = 6.8;
    static constexpr double MAX_STEP = 0.05;
    static constexpr int CORD_STEPS = 8;

    Balloons() : Node3D("Balloons") {}

    // A cluster of `count` balloons in the colour, added under the car and built.
    static Balloons* create(ArcadeCar* for_car, const Color& team_color, int count);

    int count() const { return int(_balloons.size()); }
    // Removes the last balloon (hidden now, freed at the end of the frame) and returns where it
    // was; with none left the cluster's own position, changing nothing.
    Vec3 pop();

    void _process(double delta) override;
    // One simulation step; dt 0 places everything without moving.
    void _update(double dt);

    // --- Read by tests and the snapshot tool
    Vec3 anchor() const { return _anchor; }
    Vec3 offset(int i) const { return _balloons[size_t(i)].offset; }
    Vec3 velocity(int i) const { return _balloons[size_t(i)].velocity; }
    MeshInstance3D* balloon_node(int i) const { return _balloons[size_t(i)].node; }
    Vec3 rest(int i, int total, const Vec3& wind) const;
    Vec3 knot() const { return _knot; }
    Vec3 airflow() const { return _airflow; }
    MeshInstance3D* fastener() const { return _fastener; }
    MeshInstance3D* strings() const { return _strings; }
    // The string triangles drawn in the last step.
    size_t string_triangles() const;
    void set_time(double t) { _time = t; }

    static std::shared_ptr<Mesh> balloon_mesh();
    // The axes of an orientation whose Y is `up`.
    static Basis basis_up(const Vec3& up);

private:
    struct Balloon {
        MeshInstance3D* node = nullptr;
        Vec3 offset{0.0};
        Vec3 velocity{0.0};
    };

    void _build(int count);
    Vec3 _roof_point() const;
    Transform3D _model_pose() const;
    void _draw_strings();

    ArcadeCar* _car = nullptr;
    Color _color{1, 1, 1};
    Vec3 _anchor{0.0, 1.4, 0.0};
    std::vector<Balloon> _balloons;
    Vec3 _last_anchor{0.0};
    Vec3 _airflow{0.0};
    Vec3 _fast{0.0};
    Vec3 _slow{0.0};
    Vec3 _knot{0.0};
    double _time = 0.0;
    bool _first = true;
    MeshInstance3D* _fastener = nullptr;
    MeshInstance3D* _strings = nullptr;
    std::shared_ptr<Mesh> _string_mesh;
    // Kept from frame to frame: the cords' arrays and the balloons' forces.
    SurfaceArrays _cords;
    std::vector<Vec3> _force;
    std::shared_ptr<Material> _balloon_material;
    std::shared_ptr<Material> _string_material;
};
