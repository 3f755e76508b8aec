/*
 * Turns the camera's settings and transform into projection and view matrices, and uses them to
 * convert between world points, pixels and rays. Entering the tree finds the world and the nearest
 * SubViewport; leaving it drops both pointers, so outside the tree the camera is never current.
 * The screen helpers work from the stored viewport size, which must match the view the pixels come
 * from.
 */
#include "engine/render/camera_3d.h"

#include "engine/render/render_world.h"
#include "engine/render/sub_viewport.h"

#include <glm/gtc/matrix_transform.hpp>

// Unregisters a camera that is deleted while still in a world; after _exit_tree() the pointer is
// null and nothing is left to do.
Camera3D::~Camera3D() {
    if (_render_world) _render_world->remove_camera(this);
}

void Camera3D::set_perspective(double fov_degrees, double near, double far) {
    _projection = Projection::PERSPECTIVE;
    set_fov(fov_degrees);
    set_near(near);
    set_far(far);
}

void Camera3D::set_orthogonal(double size, double near, double far) {
    _projection = Projection::ORTHOGONAL;
    set_size(size);
    set_near(near);
    set_far(far);
}

void Camera3D::set_frustum(double size, const Vec2& offset, double near, double far) {
    _projection = Projection::FRUSTUM;
    set_size(size);
    _frustum_offset = offset;
    set_near(near);
    set_far(far);
}

void Camera3D::make_current() {
    _want_current = true;
    if (_render_world) _render_world->make_current(this);
}

void Camera3D::clear_current() {
    _want_current = false;
    if (_render_world) _render_world->clear_current(this);
}

bool Camera3D::is_current() const { return _render_world && _render_world->get_current_camera() == this; }

void Camera3D::_enter_tree() {
    _viewport = nullptr;
    for (Node* p = get_parent(); p; p = p->get_parent()) {
        if (auto* vp = dynamic_cast<SubViewport*>(p)) {
            _viewport = vp;
            break;
        }
    }
    _interpolation = InterpolationState();
    _render_world = RenderWorld::of(get_world_3d());
    if (_render_world) {
        _render_world->follow_tree(get_tree());
        _render_world->add_camera(this);
    }
}

void Camera3D::_exit_tree() {
    if (_render_world) _render_world->remove_camera(this);
    _render_world = nullptr;
    _viewport = nullptr;
}

glm::dmat4 Camera3D::get_projection_matrix(double aspect) const {
    aspect = aspect > 1e-6 ? aspect : 1.0;
    // Keeps the far plane beyond the near one, since the projection divides by their distance.
    double n = _near, f = std::max(_far, _near * 1.001);
    glm::dmat4 p(1.0);
    if (_projection == Projection::PERSPECTIVE) {
        double half = std::tan(deg_to_rad(_fov) * 0.5);
        // A 90 degree field of view at aspect 2 gives hy 1 and hx 2 when the height is kept, hy
        // 0.5 and hx 1 when the width is.
        double hy = _keep == KeepAspect::KEEP_HEIGHT ? half : half / aspect;
        double hx = hy * aspect;
        // A shift of 0.5 moves the window by hx, from [-hx, hx] to [0, 2 hx].
        double sx = _lens_shift.x * 2.0 * hx, sy = _lens_shift.y * 2.0 * hy;
        p = glm::frustum((-hx + sx) * n, (hx + sx) * n, (-hy + sy) * n, (hy + sy) * n, n, f);
    } else if (_projection == Projection::ORTHOGONAL) {
        double hy = _keep == KeepAspect::KEEP_HEIGHT ? _size * 0.5 : _size * 0.5 / aspect;
        double hx = hy * aspect;
        double sx = _lens_shift.x * 2.0 * hx, sy = _lens_shift.y * 2.0 * hy;
        p = glm::ortho(-hx + sx, hx + sx, -hy + sy, hy + sy, n, f);
    } else {
        // Frustum: `size` is the near plane's extent, shifted by the offset.
        double hy = _keep == KeepAspect::KEEP_HEIGHT ? _size * 0.5 : _size * 0.5 / aspect;
        double hx = hy * aspect;
        p = glm::frustum(-hx + _frustum_offset.x, hx + _frustum_offset.x, -hy + _frustum_offset.y,
                         hy + _frustum_offset.y, n, f);
    }
    return p;
}

Camera3D::DrawnView Camera3D::get_drawn_view() const {
    const Vec2 size = _viewport_size;
    const double aspect = size.y > 0 ? size.x / size.y : 16.0 / 9.0;
    return {get_projection_matrix(aspect) * get_view_matrix(), size.y > 0 ? size.y : 720.0};
}

double Camera3D::DrawnView::pixels_high(const Vec3& at, double size) const {
    // The clip y scale over the depth, half the viewport per unit.
    const double w = (view_projection * glm::dvec4(at, 1.0)).w;
    // The view's rotation doesn't change the length of this row. Without lens shift and at 90
    // degrees vertically it is 1, so 2 units at depth 10 in a 720 pixel view show 72 pixels high.
    const double scale = glm::length(glm::dvec3(view_projection[0][1], view_projection[1][1], view_projection[2][1]));
    return w > 1e-6 ? size * scale / w * 0.5 * height : 1e9;
}

Transform3D Camera3D::get_camera_transform_for(const Transform3D& global) const {
    // Drops inherited scale, so the offsets are in world units and the view isn't stretched.
    Transform3D t = global.orthonormalized();
    if (_h_offset != 0.0 || _v_offset != 0.0) t.origin += t.basis[0] * _h_offset + t.basis[1] * _v_offset;
    return t;
}

glm::dmat4 Camera3D::get_view_matrix_for(const Transform3D& camera_transform) {
    Transform3D inv = camera_transform.affine_inverse();
    glm::dmat4 m(inv.basis);
    m[3] = glm::dvec4(inv.origin, 1.0);
    return m;
}

Vec2 Camera3D::unproject_position(const Vec3& p) const {
    double aspect = _viewport_size.x / std::max(1.0, _viewport_size.y);
    glm::dvec4 clip = get_projection_matrix(aspect) * get_view_matrix() * glm::dvec4(p, 1.0);
    // On the eye plane the division below has no usable result, so (0, 0) is returned.
    if (std::abs(clip.w) < 1e-12) return Vec2(0.0);
    Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Pixel y runs down while clip y runs up, hence the flip.
    return Vec2((ndc.x * 0.5 + 0.5) * _viewport_size.x, (0.5 - ndc.y * 0.5) * _viewport_size.y);
}

bool Camera3D::is_position_behind(const Vec3& p) const {
    Transform3D t = get_camera_transform();
    // Points between the eye and the near plane count as behind too.
    return glm::dot(p - t.origin, -t.basis[2]) < _near;
}

Vec3 Camera3D::project_position(const Vec2& screen, double depth) const {
    double aspect = _viewport_size.x / std::max(1.0, _viewport_size.y);
    glm::dmat4 inv = glm::inverse(get_projection_matrix(aspect));
    Vec2 ndc(screen.x / std::max(1.0, _viewport_size.x) * 2.0 - 1.0,
             1.0 - screen.y / std::max(1.0, _viewport_size.y) * 2.0);
    glm::dvec4 v = inv * glm::dvec4(ndc, -1.0, 1.0);
    Vec3 view = Vec3(v) / v.w;
    if (_projection == Projection::ORTHOGONAL) {
        view.z = -depth;
    } else {
        // Depth is measured along the view axis, not along the ray: (0.05, 0, -0.05) at depth 10
        // becomes (10, 0, -10).
        view *= depth / std::max(1e-12, -view.z);
    }
    return get_camera_transform().xform(view);
}

Vec3 Camera3D::project_ray_origin(const Vec2& screen) const {
    // Orthographic rays are parallel, so each starts on the near plane under its own pixel.
    if (_projection == Projection::ORTHOGONAL) return project_position(screen, _near);
    return get_camera_transform().origin;
}

Vec3 Camera3D::project_ray_normal(const Vec2& screen) const {
    // The depth only has to be positive, as points further along the ray give the same direction.
    Vec3 far_point = project_position(screen, std::max(1.0, _near * 2));
    if (_projection == Projection::ORTHOGONAL) return normalized(-get_camera_transform().basis[2]);
    return normalized(far_point - get_camera_transform().origin);
}
