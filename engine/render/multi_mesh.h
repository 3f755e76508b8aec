#pragma once
// One mesh drawn many times: a transform and a colour per instance (the colour multiplies the
// albedo, or reaches shader programs as COLOR / INSTANCE_COLOR).
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/resource.h"

#include <memory>
#include <vector>

class MultiMesh : public Resource {
public:
    static constexpr int MAX_INSTANCES = 1 << 20;

    static std::shared_ptr<MultiMesh> create() { return std::make_shared<MultiMesh>(); }

    void set_mesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); _changed(); }
    const std::shared_ptr<Mesh>& get_mesh() const { return _mesh; }
    void set_use_colors(bool on) { _use_colors = on; _changed(); }
    bool is_using_colors() const { return _use_colors; }
    // Resizing keeps existing instances; new ones get the identity and white.
    void set_instance_count(int count);
    int get_instance_count() const { return int(_transforms.size()); }
    // -1 draws all instances.
    void set_visible_instance_count(int count) { _visible = count; _changed(); }
    int get_visible_instance_count() const;

    void set_instance_transform(int i, const Transform3D& t);
    Transform3D get_instance_transform(int i) const;
    void set_instance_color(int i, const Color& c);
    Color get_instance_color(int i) const;
    Aabb get_aabb() const;

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<Transform3D> _transforms;
    std::vector<Color> _colors;
    bool _use_colors = false;
    int _visible = -1;
    mutable Aabb _aabb;
    mutable uint64_t _aabb_version = 0;
};
