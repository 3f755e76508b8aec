/*
 * Holds the per-instance data of a mesh drawn many times. The transform and colour arrays are
 * resized together, so one index is valid in both, and every accepted write ends in _changed().
 * Indices outside the arrays are ignored by setters and answered with defaults by getters.
 */
#include "engine/render/multi_mesh.h"

#include <cstdio>

void MultiMesh::set_instance_count(int count) {
    if (count < 0 || count > MAX_INSTANCES) {
        std::fprintf(stderr, "MultiMesh: Anzahl %d abgelehnt\n", count);
        return;
    }
    _transforms.resize(size_t(count));
    _colors.resize(size_t(count), Color(1, 1, 1, 1));
    _changed();
}

int MultiMesh::get_visible_instance_count() const {
    // A negative _visible means all, and a larger one is cut: of 10 instances, -1 gives 10, 4
    // gives 4 and 50 gives 10.
    int n = int(_transforms.size());
    return _visible < 0 ? n : std::min(_visible, n);
}

void MultiMesh::set_instance_transform(int i, const Transform3D& t) {
    if (i < 0 || i >= int(_transforms.size())) return;
    _transforms[size_t(i)] = t;
    _changed();
}

Transform3D MultiMesh::get_instance_transform(int i) const {
    if (i < 0 || i >= int(_transforms.size())) return Transform3D();
    return _transforms[size_t(i)];
}

void MultiMesh::set_instance_color(int i, const Color& c) {
    if (i < 0 || i >= int(_colors.size())) return;
    _colors[size_t(i)] = c;
    _changed();
}

Color MultiMesh::get_instance_color(int i) const {
    if (i < 0 || i >= int(_colors.size())) return Color(1, 1, 1, 1);
    return _colors[size_t(i)];
}

Aabb MultiMesh::get_aabb() const {
    if (_aabb_version == get_version()) return _aabb;
    // Noted before the mesh test, so the empty box of a missing mesh is cached as well.
    _aabb_version = get_version();
    _aabb = Aabb();
    if (!_mesh) return _aabb;
    Aabb local = _mesh->get_aabb();
    bool first = true;
    for (int i = 0; i < get_visible_instance_count(); ++i) {
        Aabb b = local.transformed(_transforms[size_t(i)]);
        _aabb = first ? b : _aabb.merge(b);
        first = false;
    }
    return _aabb;
}
