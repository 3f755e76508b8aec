#pragma once
// The eye of a world: perspective (vertical or horizontal field of view), orthographic, or an
// off-centre frustum, plus a lens shift. The current camera of a world is the one drawn.
#include "engine/core/math.h"
#include "engine/render/physics_interpolation.h"
#include "engine/scene/node_3d.h"

#include <glm/glm.hpp>

class RenderWorld;
class SubViewport;

class Camera3D : public Node3D {
public:
    enum class Projection { PERSPECTIVE, ORTHOGONAL, FRUSTUM };
    // Which extent the field of view (or orthographic size) fixes.
    enum class KeepAspect { KEEP_WIDTH, KEEP_HEIGHT };

    explicit Camera3D(std::string name = "Camera3D") : Node3D(std::move(name)) {}
    ~Camera3D() override;

    void set_projection(Projection p) { _projection = p; }
    Projection get_projection() const { return _projection; }
    void set_perspective(double fov_degrees, double near, double far);
    void set_orthogonal(double size, double near, double far);
    void set_frustum(double size, const Vec2& offset, double near, double far);

    // Degrees, as the game's tables give it.
    void set_fov(double degrees) { _fov = clampd(degrees, 1.0, 179.0); }
    double get_fov() const { return _fov; }
    void set_size(double size) { _size = std::max(size, 1e-3); }
    double get_size() const { return _size; }
    void set_near(double n) { _near = std::max(n, 1e-4); }
    double get_near() const { return _near; }
    void set_far(double f) { _far = f; }
    double get_far() const { return _far; }
    void set_keep_aspect_mode(KeepAspect k) { _keep = k; }
    KeepAspect get_keep_aspect_mode() const { return _keep; }
    void set_frustum_offset(const Vec2& o) { _frustum_offset = o; }
    Vec2 get_frustum_offset() const { return _frustum_offset; }
    // Shifts the camera sideways/up in its own plane (world units), as a chase camera's offset.
    void set_h_offset(double o) { _h_offset = o; }
    double get_h_offset() const { return _h_offset; }
    void set_v_offset(double o) { _v_offset = o; }
    double get_v_offset() const { return _v_offset; }
    // Moves the image centre by a fraction of the view (0.5 = half the view width/height).
    void set_lens_shift(const Vec2& s) { _lens_shift = s; }
    Vec2 get_lens_shift() const { return _lens_shift; }
    void set_cull_mask(uint32_t m) { _cull_mask = m; }
    uint32_t get_cull_mask() const { return _cull_mask; }

    // Current: asking before entering the tree takes effect on entering.
    void make_current();
    void clear_current();
    void set_current(bool on) { on ? make_current() : clear_current(); }
    bool is_current() const;
    bool is_current_requested() const { return _want_current; }

    // GL clip-space projection for a viewport aspect (width / height).
    glm::dmat4 get_projection_matrix(double aspect) const;
    // The camera's transform with the offsets applied.
    Transform3D get_camera_transform() const { return get_camera_transform_for(get_global_transform()); }
    glm::dmat4 get_view_matrix() const { return get_view_matrix_for(get_camera_transform()); }
    // The same for a given global transform (the renderer passes the interpolated one).
    Transform3D get_camera_transform_for(const Transform3D& global) const;
    static glm::dmat4 get_view_matrix_for(const Transform3D& camera_transform);

    // The sub-viewport this camera draws (its nearest SubViewport ancestor); null: the main view.
    SubViewport* get_viewport() const { return _viewport; }
    InterpolationState& interpolation_state() const { return _interpolation; }

    // Screen helpers against a viewport size in pixels (the renderer sets the last drawn size).
    void set_viewport_size(const Vec2& size) { _viewport_size = size; }
    Vec2 get_viewport_size() const { return _viewport_size; }
    // The view as last drawn: the view-projection for the last viewport size (16:9 before any)
    // and that viewport's height in pixels (720 before any).
    struct DrawnView {
        glm::dmat4 view_projection;
        double height;
        // How many pixels high something `size` metres tall at `at` shows (huge at the eye plane).
        double pixels_high(const Vec3& at, double size) const;
    };
    DrawnView get_drawn_view() const;
    Vec2 unproject_position(const Vec3& world_point) const;
    bool is_position_behind(const Vec3& world_point) const;
    Vec3 project_ray_origin(const Vec2& screen_point) const;
    Vec3 project_ray_normal(const Vec2& screen_point) const;
    Vec3 project_position(const Vec2& screen_point, double depth) const;

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    Projection _projection = Projection::PERSPECTIVE;
    KeepAspect _keep = KeepAspect::KEEP_HEIGHT;
    double _fov = 75.0;
    double _size = 1.0;
    double _near = 0.05;
    double _far = 4000.0;
    Vec2 _frustum_offset{0.0};
    Vec2 _lens_shift{0.0};
    double _h_offset = 0.0, _v_offset = 0.0;
    uint32_t _cull_mask = 0xFFFFFFFFu;
    bool _want_current = false;
    Vec2 _viewport_size{1280, 720};
    RenderWorld* _render_world = nullptr;
    SubViewport* _viewport = nullptr;
    mutable InterpolationState _interpolation;
};
