#pragma once
// Low-poly shape builder for the generated kits: boxes, cylinders, cones, spheres, lathes and
// extrusions under a transform stack, collected per material. Triangles are given counter-clockwise
// as seen from outside (glTF's front face). Flat shading keeps face normals; soft shading averages
// normals of faces that meet at a vertex within the crease angle.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <string>
#include <vector>

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    int joint = 0;
};

struct MeshPart {
    std::string material;
    std::vector<MeshVertex> vertices;  // triangle list, three per triangle
};

class MeshBuilder {
public:
    explicit MeshBuilder(bool soft = false) : _soft(soft) {}

    void set_soft(bool soft) { _soft = soft; }
    void set_material(const std::string& name) { _material = name; }
    void set_joint(int joint) { _joint = joint; }
    const std::string& material() const { return _material; }

    // Transform stack: shapes are placed through the current matrix.
    void push();
    void pop();
    void translate(const glm::vec3& t);
    void rotate(float radians, const glm::vec3& axis);
    void scale(const glm::vec3& s);
    void transform(const glm::mat4& m);

    void triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
    void quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);

    // Axis-aligned box by centre and size.
    void box(const glm::vec3& centre, const glm::vec3& size);
    // Box with chamfered vertical and top edges (bevel in metres).
    void bevel_box(const glm::vec3& centre, const glm::vec3& size, float bevel);
    // Upright cylinder or cone from base centre up by height.
    void cylinder(const glm::vec3& base, float r_bottom, float r_top, float height, int segments, bool caps = true);
    // Cylinder between two points.
    void tube(const glm::vec3& a, const glm::vec3& b, float radius, int segments, float radius_b = -1.0f);
    // Ellipsoid by centre and semi-axes.
    void sphere(const glm::vec3& centre, const glm::vec3& radii, int segments, int rings);
    // Surface of revolution about +Y of a profile (radius, height) from bottom to top; ends with radius 0 close it.
    void lathe(const glm::vec3& base, const std::vector<glm::vec2>& profile, int segments);
    // Polygon in the XY plane (counter-clockwise seen from +Z) extruded from z0 to z1; any simple polygon.
    void prism(const std::vector<glm::vec2>& polygon, float z0, float z1);
    // Wheel lying along X: a tyre ring and a rim disc, hub at the origin.
    void wheel(float radius, float width, const std::string& tire, const std::string& rim, int segments = 14);

    // Moves every vertex added so far (the same position always moves the same way) and gives the
    // faces fresh flat normals.
    void deform(const std::function<glm::vec3(const glm::vec3&)>& f);

    const std::vector<MeshPart>& parts() const { return _parts; }
    bool empty() const;
    // Bounds of everything added so far.
    void bounds(glm::vec3& lo, glm::vec3& hi) const;

private:
    MeshPart& part();
    void begin_shape();
    void end_shape();

    bool _soft;
    std::string _material = "default";
    int _joint = 0;
    std::vector<glm::mat4> _stack{glm::mat4(1.0f)};
    std::vector<MeshPart> _parts;
    size_t _shape_part = 0;
    size_t _shape_start = 0;
    int _depth = 0;
};
