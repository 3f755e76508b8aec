/*
 * Checks and stores shape descriptions, then turns them into Bullet collision shapes. The
 * factories clean their input, so _build can rely on positive sizes and on finite points in whole
 * triangles. bt_shape caches the unscaled result, while make_scaled_bt_shape makes a new shape per
 * call; for a concave shape that is a wrapper around the cached mesh. The triangle data behind a
 * mesh stays owned by the Shape3D.
 */
#include "engine/physics/shape_3d.h"

#include "engine/core/log.h"
#include "engine/physics/bullet_convert.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

namespace {

constexpr double MIN_EXTENT = 0.001;
// Hulls keep a thin rounded skin; Bullet's default of 4 cm would visibly inflate small props.
constexpr btScalar HULL_MARGIN = 0.01f;

// NaN, infinite, zero and negative sizes all come back as MIN_EXTENT with a log entry: sphere(-2)
// gets the radius 0.001.
double checked_extent(double v, const char* what) {
    if (std::isfinite(v) && v >= MIN_EXTENT) return v;
    log_error("Shape3D: ungültige Größe %s = %g, nehme %g", what, v, MIN_EXTENT);
    return MIN_EXTENT;
}

// The limit is exclusive: a coordinate of exactly 1e7 fails.
bool finite_point(const Vec3& p) { return is_finite(p) && std::abs(p.x) < 1e7 && std::abs(p.y) < 1e7 && std::abs(p.z) < 1e7; }

}  // namespace

std::shared_ptr<Shape3D> Shape3D::sphere(double radius) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::SPHERE));
    s->_radius = checked_extent(radius, "radius");
    return s;
}

std::shared_ptr<Shape3D> Shape3D::box(const Vec3& size) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::BOX));
    s->_size = Vec3(checked_extent(size.x, "x"), checked_extent(size.y, "y"), checked_extent(size.z, "z"));
    return s;
}

std::shared_ptr<Shape3D> Shape3D::capsule(double radius, double height) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::CAPSULE));
    s->_radius = checked_extent(radius, "radius");
    // The two caps alone take twice the radius, so radius 0.5 with height 0.6 is raised to 1.0.
    // This keeps the middle length computed in _build from going below zero.
    s->_height = std::max(checked_extent(height, "height"), 2.0 * s->_radius);
    return s;
}

std::shared_ptr<Shape3D> Shape3D::cylinder(double radius, double height) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::CYLINDER));
    s->_radius = checked_extent(radius, "radius");
    s->_height = checked_extent(height, "height");
    return s;
}

std::shared_ptr<Shape3D> Shape3D::convex(std::vector<Vec3> points) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::CONVEX));
    size_t before = points.size();
    std::erase_if(points, [](const Vec3& p) { return !finite_point(p); });
    if (points.size() != before) log_error("Shape3D: %zu ungültige Hüllpunkte verworfen", before - points.size());
    s->_points = std::move(points);
    return s;
}

std::shared_ptr<Shape3D> Shape3D::concave(std::vector<Vec3> faces) {
    std::shared_ptr<Shape3D> s(new Shape3D(Kind::CONCAVE));
    if (faces.size() % 3 != 0) {
        log_error("Shape3D: %zu Eckpunkte sind keine ganzen Dreiecke, Rest verworfen", faces.size());
        faces.resize(faces.size() - faces.size() % 3);
    }
    // A bad vertex costs its whole triangle; erasing it alone would shift the later vertices into
    // the wrong triples.
    std::vector<Vec3> kept;
    kept.reserve(faces.size());
    size_t dropped = 0;
    for (size_t i = 0; i < faces.size(); i += 3) {
        if (finite_point(faces[i]) && finite_point(faces[i + 1]) && finite_point(faces[i + 2])) {
            kept.insert(kept.end(), {faces[i], faces[i + 1], faces[i + 2]});
        } else {
            ++dropped;
        }
    }
    if (dropped) log_error("Shape3D: %zu Dreiecke mit ungültigen Eckpunkten verworfen", dropped);
    s->_points = std::move(kept);
    return s;
}

Shape3D::Shape3D(Kind kind) : _kind(kind) {}
// Defined here, where Bullet's types are complete: the header only forward-declares them, and
// unique_ptr needs the full type to delete.
Shape3D::~Shape3D() = default;

Aabb Shape3D::get_aabb() const {
    switch (_kind) {
        case Kind::SPHERE: return Aabb(Vec3(-_radius), Vec3(2.0 * _radius));
        case Kind::BOX: return Aabb(-_size * 0.5, _size);
        case Kind::CAPSULE:
        case Kind::CYLINDER:
            return Aabb(Vec3(-_radius, -_height * 0.5, -_radius), Vec3(2.0 * _radius, _height, 2.0 * _radius));
        case Kind::CONVEX:
        case Kind::CONCAVE: {
            if (_points.empty()) return Aabb();
            // Starts at the first point with no size, so the origin is not drawn into the box of a
            // shape that lies away from it.
            Aabb box(_points[0], Vec3(0.0));
            for (const Vec3& p : _points) box = box.expand(p);
            return box;
        }
    }
    return Aabb();
}

btCollisionShape* Shape3D::bt_shape() {
    if (!_shape) _shape = _build(Vec3(1.0));
    return _shape.get();
}

std::unique_ptr<btCollisionShape> Shape3D::make_scaled_bt_shape(const Vec3& scale) {
    if (_kind == Kind::CONCAVE) {
        btCollisionShape* base = bt_shape();
        // The base is an empty shape when no usable triangle was left, and the cast below would
        // then be invalid.
        if (base->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return std::make_unique<btEmptyShape>();
        // The wrapper uses the base's tree and points to it without owning it, so this Shape3D has
        // to live as long as the wrapper does.
        return std::make_unique<btScaledBvhTriangleMeshShape>(static_cast<btBvhTriangleMeshShape*>(base),
                                                              to_bt(scale));
    }
    return _build(scale);
}

// For CONCAVE this replaces _mesh and _edge_info, which the cached shape points to, so it must run
// only through bt_shape; `scale` is not applied in that case.
std::unique_ptr<btCollisionShape> Shape3D::_build(const Vec3& scale) {
    Vec3 s = glm::abs(scale);
    switch (_kind) {
        case Kind::SPHERE: {
            // A sphere stays a sphere only under uniform scale; otherwise it becomes an ellipsoid hull.
            if (std::abs(s.x - s.y) < 1e-6 && std::abs(s.x - s.z) < 1e-6)
                return std::make_unique<btSphereShape>(btScalar(_radius * s.x));
            btVector3 centre(0, 0, 0);
            btScalar r = btScalar(_radius);
            auto shape = std::make_unique<btMultiSphereShape>(&centre, &r, 1);
            shape->setLocalScaling(to_bt(s));
            return shape;
        }
        // Bullet takes half extents: size 2 under scale 3 gives 3.
        case Kind::BOX: return std::make_unique<btBoxShape>(to_bt(_size * s * 0.5));
        case Kind::CAPSULE: {
            // Bullet's capsule height runs between the cap centres: full height 2 with radius 0.5
            // passes 1.
            auto shape = std::make_unique<btCapsuleShape>(btScalar(_radius), btScalar(_height - 2.0 * _radius));
            if (s != Vec3(1.0)) shape->setLocalScaling(to_bt(s));
            return shape;
        }
        case Kind::CYLINDER:
            return std::make_unique<btCylinderShape>(to_bt(Vec3(_radius * s.x, _height * 0.5 * s.y, _radius * s.z)));
        case Kind::CONVEX: {
            if (_points.empty()) return std::make_unique<btEmptyShape>();
            auto shape = std::make_unique<btConvexHullShape>();
            // `false` puts off the bounding box update, which recalcLocalAabb then does once for
            // all points.
            for (const Vec3& p : _points) shape->addPoint(to_bt(p * s), false);
            shape->recalcLocalAabb();
            shape->setMargin(HULL_MARGIN);
            shape->optimizeConvexHull();
            return shape;
        }
        case Kind::CONCAVE: {
            if (_points.empty()) return std::make_unique<btEmptyShape>();
            _mesh = std::make_unique<btTriangleMesh>(true, false);
            _mesh->preallocateVertices(int(_points.size()));
            for (size_t i = 0; i < _points.size(); i += 3) {
                // The cross product is twice the area in length, so the squared limit 1e-12 drops
                // areas up to 5e-7. Right-angled legs of 0.001 and 0.0005 give 5e-7, squared
                // 2.5e-13, and are skipped.
                btVector3 a = to_bt(_points[i]), b = to_bt(_points[i + 1]), c = to_bt(_points[i + 2]);
                // Zero-area triangles have no normal and only confuse the seam smoothing.
                if ((b - a).cross(c - a).length2() <= btScalar(1e-12)) continue;
                // `false` skips the search for equal vertices, which would compare each new one
                // with those already stored.
                _mesh->addTriangle(a, b, c, false);
            }
            if (_mesh->getNumTriangles() == 0) return std::make_unique<btEmptyShape>();
            // The last `true` builds the tree inside the constructor, so the mesh must hold all
            // its triangles by now.
            auto shape = std::make_unique<btBvhTriangleMeshShape>(_mesh.get(), true, true);
            // Smooth rolling over the seams between neighbouring triangles.
            _edge_info = std::make_unique<btTriangleInfoMap>();
            // The shape keeps just a pointer to the map, hence the member that owns it.
            btGenerateInternalEdgeInfo(shape.get(), _edge_info.get());
            return shape;
        }
    }
    return std::make_unique<btEmptyShape>();
}
