/*
 * Turns simple solids into triangle lists, one list per material. The shape methods break their
 * surfaces into calls of triangle(), which puts the corners through the top matrix of the stack,
 * works out a face normal and a projected UV, and appends to the current material's part.
 * begin_shape and end_shape bracket a shape and may nest, so soft shading is worked out once, over
 * the vertices of the outermost shape. Material, joint, softness and matrix stay in force until
 * changed, so callers set them before adding a shape.
 */
#include "tools/assetgen/mesh_builder.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

constexpr float PI = 3.14159265358979f;

// Projects along the axis in which the normal is longest, ties going to X and then Y. The UV is
// the position itself, so a wall facing X that is 2 units high spans 2 in V and textures keep one
// scale across shapes.
glm::vec2 planar_uv(const glm::vec3& p, const glm::vec3& n) {
    glm::vec3 a = glm::abs(n);
    if (a.x >= a.y && a.x >= a.z) return {p.z, p.y};
    if (a.y >= a.z) return {p.x, p.z};
    return {p.x, p.y};
}

// Ear clipping of a simple polygon given counter-clockwise.
std::vector<int> triangulate(const std::vector<glm::vec2>& poly) {
    std::vector<int> idx(poly.size()), out;
    for (size_t i = 0; i < poly.size(); ++i) idx[i] = int(i);
    auto cross = [](glm::vec2 a, glm::vec2 b, glm::vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    int guard = 0;
    while (idx.size() > 3 && guard++ < 10000) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
            glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            if (cross(a, b, c) <= 1e-9f) continue;
            bool inside = false;
            for (int j : idx) {
                if (j == ia || j == ib || j == ic) continue;
                glm::vec2 p = poly[j];
                // Points on an edge count as inside, so an ear that touches another corner is not
                // cut.
                if (cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            out.insert(out.end(), {ia, ib, ic});
            idx.erase(idx.begin() + long(i));
            clipped = true;
            break;
        }
        if (!clipped) break;
    }
    if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
    return out;
}

}  // namespace

void MeshBuilder::push() { _stack.push_back(_stack.back()); }
void MeshBuilder::pop() {
    if (_stack.size() > 1) _stack.pop_back();
}
// New transforms multiply on the right, so the last one called acts on the shape first: translate
// followed by rotate turns a shape about its own origin and then moves it.
void MeshBuilder::translate(const glm::vec3& t) { _stack.back() = glm::translate(_stack.back(), t); }
void MeshBuilder::rotate(float radians, const glm::vec3& axis) {
    _stack.back() = glm::rotate(_stack.back(), radians, axis);
}
void MeshBuilder::scale(const glm::vec3& s) { _stack.back() = glm::scale(_stack.back(), s); }
void MeshBuilder::transform(const glm::mat4& m) { _stack.back() = _stack.back() * m; }

// The reference holds only until another part is added, as push_back may move the vector;
// begin_shape therefore keeps an index.
MeshPart& MeshBuilder::part() {
    for (auto& p : _parts)
        if (p.material == _material) return p;
    _parts.push_back({_material, {}});
    return _parts.back();
}

bool MeshBuilder::empty() const {
    for (const auto& p : _parts)
        if (!p.vertices.empty()) return false;
    return true;
}

// With no vertices the result is an inverted box, lo at 1e30 and hi at -1e30, so ask empty()
// first.
void MeshBuilder::bounds(glm::vec3& lo, glm::vec3& hi) const {
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (const auto& p : _parts)
        for (const auto& v : p.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
}

void MeshBuilder::begin_shape() {
    // Nested calls just raise the depth: a box calls quad, which calls triangle, yet the start
    // recorded is the box's.
    if (_depth++ > 0) return;
    MeshPart& p = part();
    _shape_part = size_t(&p - _parts.data());
    _shape_start = p.vertices.size();
}

void MeshBuilder::end_shape() {
    if (--_depth > 0 || !_soft) return;
    auto& verts = _parts[_shape_part].vertices;
    // Average the face normals that meet at a position within 50 degrees of each other.
    using Key = std::tuple<long, long, long>;
    std::map<Key, std::vector<size_t>> at;
    // Corners are stored once per triangle, so equal points are found by rounding to 1/10000 of a
    // unit. That absorbs the float error between angle 0 and a full turn at a seam.
    auto key = [](const glm::vec3& p) {
        return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
    };
    for (size_t i = _shape_start; i < verts.size(); ++i) at[key(verts[i].position)].push_back(i);
    // The loop below overwrites the normals, and later vertices of a group must still compare
    // against the unsmoothed ones.
    std::vector<glm::vec3> faces(verts.size());
    for (size_t i = _shape_start; i < verts.size(); ++i) faces[i] = verts[i].normal;
    // The cosine is about 0.64. Box sides at 90 degrees give 0 and stay sharp, while neighbouring
    // sides of a 12-sided cylinder, 30 degrees apart, give 0.87 and blend.
    const float crease = std::cos(50.0f * PI / 180.0f);
    for (auto& [k, list] : at) {
        for (size_t i : list) {
            glm::vec3 sum(0.0f);
            for (size_t j : list)
                if (glm::dot(faces[i], faces[j]) >= crease) sum += faces[j];
            if (glm::length(sum) > 1e-6f) verts[i].normal = glm::normalize(sum);
        }
    }
}

void MeshBuilder::triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::mat4& m = _stack.back();
    glm::vec3 pa = glm::vec3(m * glm::vec4(a, 1.0f));
    glm::vec3 pb = glm::vec3(m * glm::vec4(b, 1.0f));
    glm::vec3 pc = glm::vec3(m * glm::vec4(c, 1.0f));
    // Taken after the transform, so the normal fits the placed face even under uneven scaling. Its
    // length is twice the area, and a collapsed triangle is dropped, which lets shapes pass
    // coinciding corners.
    glm::vec3 n = glm::cross(pb - pa, pc - pa);
    float len = glm::length(n);
    if (len < 1e-12f) return;
    n /= len;
    begin_shape();
    MeshPart& target = part();
    for (const glm::vec3& p : {pa, pb, pc}) target.vertices.push_back({p, n, planar_uv(p, n), _joint});
    end_shape();
}

void MeshBuilder::quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d) {
    begin_shape();
    triangle(a, b, c);
    triangle(a, c, d);
    end_shape();
}

void MeshBuilder::box(const glm::vec3& c, const glm::vec3& s) {
    glm::vec3 h = s * 0.5f;
    glm::vec3 p[8];
    // Bits 0, 1 and 2 of the index choose +X, +Y and +Z, so p[5] (binary 101) lies at +X, -Y, +Z.
    for (int i = 0; i < 8; ++i)
        p[i] = c + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    begin_shape();
    quad(p[4], p[5], p[7], p[6]);  // +Z
    quad(p[1], p[0], p[2], p[3]);  // -Z
    quad(p[5], p[1], p[3], p[7]);  // +X
    quad(p[0], p[4], p[6], p[2]);  // -X
    quad(p[2], p[6], p[7], p[3]);  // +Y
    quad(p[0], p[1], p[5], p[4]);  // -Y
    end_shape();
}

void MeshBuilder::bevel_box(const glm::vec3& c, const glm::vec3& s, float b) {
    // Held below half of the smallest side, so the vertical bevels at opposite edges cannot meet.
    b = std::min({b, s.x * 0.45f, s.y * 0.45f, s.z * 0.45f});
    if (b <= 1e-4f) {
        box(c, s);
        return;
    }
    glm::vec3 h = s * 0.5f;
    // Octagon section in XZ, extruded; the top edge chamfered by an inset ring.
    std::vector<glm::vec2> ring = {{-h.x + b, -h.z}, {h.x - b, -h.z}, {h.x, -h.z + b}, {h.x, h.z - b},
                                   {h.x - b, h.z},   {-h.x + b, h.z}, {-h.x, h.z - b}, {-h.x, -h.z + b}};
    // Same corner order as ring, each point b further in on both axes: at width 2.4 and b 0.12,
    // ring[1].x is 1.08 and inner[1].x is 0.96. The loop below pairs the two by index.
    std::vector<glm::vec2> inner = {{-h.x + 2 * b, -h.z + b}, {h.x - 2 * b, -h.z + b}, {h.x - b, -h.z + 2 * b},
                                    {h.x - b, h.z - 2 * b},   {h.x - 2 * b, h.z - b},  {-h.x + 2 * b, h.z - b},
                                    {-h.x + b, h.z - 2 * b},  {-h.x + b, -h.z + 2 * b}};
    for (auto& q : inner) {
        q.x = std::clamp(q.x, -h.x + b * 0.5f, h.x - b * 0.5f);
        q.y = std::clamp(q.y, -h.z + b * 0.5f, h.z - b * 0.5f);
    }
    float y0 = c.y - h.y, y1 = c.y + h.y - b, y2 = c.y + h.y;
    begin_shape();
    auto P = [&](glm::vec2 q, float y) { return glm::vec3(c.x + q.x, y, c.z + q.y); };
    for (size_t i = 0; i < 8; ++i) {
        size_t j = (i + 1) % 8;
        quad(P(ring[j], y0), P(ring[i], y0), P(ring[i], y1), P(ring[j], y1));
        quad(P(ring[j], y1), P(ring[i], y1), P(inner[i], y2), P(inner[j], y2));
    }
    // Seen from above the rings run clockwise, so the top fan takes its corners in reverse to face
    // up, while the bottom fan keeps the order and faces down.
    for (size_t i = 1; i + 1 < 8; ++i) {
        triangle(P(inner[0], y2), P(inner[i + 1], y2), P(inner[i], y2));
        triangle(P(ring[0], y0), P(ring[i], y0), P(ring[i + 1], y0));
    }
    end_shape();
}

void MeshBuilder::cylinder(const glm::vec3& base, float r0, float r1, float h, int seg, bool caps) {
    seg = std::max(seg, 3);
    begin_shape();
    auto at = [&](int i, float r, float y) {
        float a = 2.0f * PI * float(i) / float(seg);
        return base + glm::vec3(std::sin(a) * r, y, std::cos(a) * r);
    };
    for (int i = 0; i < seg; ++i) {
        glm::vec3 a0 = at(i, r0, 0), b0 = at(i + 1, r0, 0), a1 = at(i, r1, h), b1 = at(i + 1, r1, h);
        if (r1 > 1e-6f)
            quad(a0, b0, b1, a1);
        else
            triangle(a0, b0, a1);
        if (caps) {
            if (r1 > 1e-6f) triangle(base + glm::vec3(0, h, 0), a1, b1);
            if (r0 > 1e-6f) triangle(base, b0, a0);
        }
    }
    end_shape();
}

void MeshBuilder::tube(const glm::vec3& a, const glm::vec3& b, float radius, int seg, float radius_b) {
    glm::vec3 d = b - a;
    float len = glm::length(d);
    if (len < 1e-6f) return;
    glm::vec3 up(0, 1, 0), dir = d / len;
    push();
    translate(a);
    float dot = glm::dot(up, dir);
    // When up and dir lie on one line their cross product vanishes and gives no axis. Straight
    // down is a half turn about X; straight up needs no turn.
    if (dot < -0.9999f) {
        rotate(PI, {1, 0, 0});
    } else if (dot < 0.9999f) {
        glm::vec3 axis = glm::normalize(glm::cross(up, dir));
        rotate(std::acos(std::clamp(dot, -1.0f, 1.0f)), axis);
    }
    cylinder(glm::vec3(0), radius, radius_b < 0 ? radius : radius_b, len, seg, true);
    pop();
}

void MeshBuilder::sphere(const glm::vec3& c, const glm::vec3& r, int seg, int rings) {
    seg = std::max(seg, 3);
    rings = std::max(rings, 2);
    begin_shape();
    // j runs from the bottom pole to the top, i round Y from +Z. The first and last bands use
    // triangles, as one edge of each quad shrinks to the pole there.
    auto at = [&](int i, int j) {
        float th = PI * float(j) / float(rings), ph = 2.0f * PI * float(i) / float(seg);
        return c + glm::vec3(std::sin(th) * std::sin(ph) * r.x, -std::cos(th) * r.y, std::sin(th) * std::cos(ph) * r.z);
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            glm::vec3 a = at(i, j), b = at(i + 1, j), cc = at(i + 1, j + 1), d = at(i, j + 1);
            if (j == 0)
                triangle(a, cc, d);
            else if (j == rings - 1)
                triangle(a, b, d);
            else
                quad(a, b, cc, d);
        }
    end_shape();
}

void MeshBuilder::lathe(const glm::vec3& base, const std::vector<glm::vec2>& prof, int seg) {
    seg = std::max(seg, 3);
    begin_shape();
    auto at = [&](int i, glm::vec2 q) {
        float a = 2.0f * PI * float(i) / float(seg);
        return base + glm::vec3(std::sin(a) * q.x, q.y, std::cos(a) * q.x);
    };
    // The profile's direction decides which way a band faces: rising points face away from the
    // axis, a step outward at one height faces down, a step inward faces up.
    for (size_t k = 0; k + 1 < prof.size(); ++k)
        for (int i = 0; i < seg; ++i) {
            glm::vec3 a0 = at(i, prof[k]), b0 = at(i + 1, prof[k]), a1 = at(i, prof[k + 1]), b1 = at(i + 1, prof[k + 1]);
            if (prof[k].x < 1e-6f)
                triangle(a0, b1, a1);
            else if (prof[k + 1].x < 1e-6f)
                triangle(a0, b0, a1);
            else
                quad(a0, b0, b1, a1);
        }
    end_shape();
}

void MeshBuilder::prism(const std::vector<glm::vec2>& given, float z0, float z1) {
    if (given.size() < 3) return;
    // Either winding is accepted: a clockwise outline is turned round.
    float area = 0.0f;
    for (size_t i = 0; i < given.size(); ++i) {
        const glm::vec2 &a = given[i], &b = given[(i + 1) % given.size()];
        // Shoelace sum, twice the signed area: a counter-clockwise unit square gives 2, a
        // clockwise one -2.
        area += a.x * b.y - b.x * a.y;
    }
    std::vector<glm::vec2> poly = given;
    if (area < 0.0f) std::reverse(poly.begin(), poly.end());
    if (z1 < z0) std::swap(z0, z1);
    begin_shape();
    std::vector<int> tris = triangulate(poly);
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        glm::vec2 a = poly[tris[i]], b = poly[tris[i + 1]], c = poly[tris[i + 2]];
        triangle({a, z1}, {b, z1}, {c, z1});
        triangle({a, z0}, {c, z0}, {b, z0});
    }
    for (size_t i = 0; i < poly.size(); ++i) {
        glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        quad({a, z0}, {b, z0}, {b, z1}, {a, z1});
    }
    end_shape();
}

void MeshBuilder::wheel(float radius, float width, const std::string& tire, const std::string& rim, int seg) {
    // push and pop cover only the matrix, so material and softness are put back by hand.
    std::string keep = _material;
    bool soft = _soft;
    push();
    rotate(-PI * 0.5f, {0, 0, 1});  // lathe axis +Y becomes +X
    float w = width * 0.5f;
    set_material(tire);
    _soft = true;
    // The profile runs from 0 to 2w, and the base at -w centres it on the hub. The ring stays open
    // inside 0.62 of the radius, where the rim cylinder fills it.
    lathe(glm::vec3(0, -w, 0),
          {{radius * 0.62f, 0.0f}, {radius * 0.92f, 0.0f}, {radius, w * 0.35f}, {radius, w * 1.65f},
           {radius * 0.92f, w * 2.0f}, {radius * 0.62f, w * 2.0f}},
          seg);
    set_material(rim);
    _soft = false;
    cylinder(glm::vec3(0, -w * 0.9f, 0), radius * 0.62f, radius * 0.62f, w * 1.8f, seg / 2 + 2, true);
    cylinder(glm::vec3(0, -w * 1.0f, 0), radius * 0.22f, radius * 0.22f, w * 2.0f, 6, true);
    pop();
    _soft = soft;
    set_material(keep);
}

void MeshBuilder::deform(const std::function<glm::vec3(const glm::vec3&)>& f) {
    for (auto& p : _parts) {
        // Changes stored positions directly, past the matrix stack, so shapes added later keep
        // their form. f is called for each copy of a shared corner and must depend on the point
        // alone, or faces tear apart.
        for (auto& v : p.vertices) v.position = f(v.position);
        for (size_t i = 0; i + 2 < p.vertices.size(); i += 3) {
            glm::vec3 n = glm::cross(p.vertices[i + 1].position - p.vertices[i].position,
                                     p.vertices[i + 2].position - p.vertices[i].position);
            float len = glm::length(n);
            // Triangles that f has collapsed stay in the list and get an upward normal in place of
            // a division by zero.
            n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
            for (size_t k = i; k < i + 3; ++k) {
                p.vertices[k].normal = n;
                p.vertices[k].uv = planar_uv(p.vertices[k].position, n);
            }
        }
    }
}
