#pragma once
// A collision shape: one immutable description that many colliders share. The Bullet shape is
// built once on first use; a scaled collider gets its own scaled copy.
#include "engine/core/math.h"

#include <memory>
#include <vector>

class btCollisionShape;
struct btTriangleInfoMap;
class btTriangleMesh;

class Shape3D {
public:
    enum class Kind { SPHERE, BOX, CAPSULE, CYLINDER, CONVEX, CONCAVE };

    static std::shared_ptr<Shape3D> sphere(double radius);
    // `size` is the full size along each axis.
    static std::shared_ptr<Shape3D> box(const Vec3& size);
    // Capsule and cylinder stand along Y; `height` is the full height (a capsule's includes its caps).
    static std::shared_ptr<Shape3D> capsule(double radius, double height);
    static std::shared_ptr<Shape3D> cylinder(double radius, double height);
    // The convex hull of the points.
    static std::shared_ptr<Shape3D> convex(std::vector<Vec3> points);
    // Triangles, three vertices each. Both faces of every triangle collide. Only for bodies that
    // do not move under physics (static, kinematic or frozen).
    static std::shared_ptr<Shape3D> concave(std::vector<Vec3> faces);

    ~Shape3D();
    Shape3D(const Shape3D&) = delete;
    Shape3D& operator=(const Shape3D&) = delete;

    Kind get_kind() const { return _kind; }
    double get_radius() const { return _radius; }
    Vec3 get_size() const { return _size; }
    double get_height() const { return _height; }
    // Hull points or triangle vertices, as given (bad ones dropped).
    const std::vector<Vec3>& get_points() const { return _points; }
    int get_triangle_count() const { return _kind == Kind::CONCAVE ? int(_points.size() / 3) : 0; }
    bool is_concave() const { return _kind == Kind::CONCAVE; }
    // The box around the shape in its own space.
    Aabb get_aabb() const;

    // The shared Bullet shape, built on first call. A 50,000-triangle mesh takes about 0.15 s
    // (tree and seam data), so a loader thread may call this ahead; one thread at a time.
    btCollisionShape* bt_shape();
    // A new Bullet shape for this shape under a non-unit scale.
    std::unique_ptr<btCollisionShape> make_scaled_bt_shape(const Vec3& scale);

private:
    explicit Shape3D(Kind kind);
    std::unique_ptr<btCollisionShape> _build(const Vec3& scale);

    Kind _kind;
    double _radius = 0.0;
    Vec3 _size{0.0};
    double _height = 0.0;
    std::vector<Vec3> _points;
    std::unique_ptr<btCollisionShape> _shape;
    std::unique_ptr<btTriangleMesh> _mesh;
    std::unique_ptr<btTriangleInfoMap> _edge_info;
};
