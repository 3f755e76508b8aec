// assetgen_gallery GENERATED_DIR PNG_DIR: a picture per kit of every generated model side by side
// at true scale, with a 1.8 m figure at the left, drawn by a small flat-shaded software rasteriser
// (orthographic three-quarter view from the front). Racing-kit furniture is shown at its natural
// size of 8 kit units.
#include "toolkit/asset_paths/all_assets.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb_image_write.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Turns model files into contact sheets. load reads a binary glTF file and collect flattens its
// node tree into world-space triangles with one colour apiece; main scales these, sets them in a
// row after the figure and passes one list per kit to render. render projects the list, fits the
// image to its extent and fills the triangles against a depth buffer. The yaw is shared between
// the layout and the view, so both must keep using the same constant.
constexpr float YAW = -0.45f, PITCH = 0.35f;
// The direction in the world that the view shows as a horizontal row.
const glm::vec3 ROW(std::cos(YAW), 0.0f, std::sin(YAW));

// Corners are in world space and wound counter-clockwise seen from outside, which both the normal
// and the front-face test in render rely on. The colour is linear and is converted to sRGB when
// drawn.
struct Tri {
    glm::vec3 p[3];
    glm::vec3 color;
};

// A node carries either a full matrix, column by column as glm stores it, or separate parts that
// combine as translation * rotation * scale. Parts that are absent leave the identity.
glm::mat4 local_matrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) return glm::make_mat4(n.matrix.data());
    glm::mat4 m(1.0f);
    if (n.translation.size() == 3) m = glm::translate(m, glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
    // glTF stores quaternions as x, y, z, w, while this glm constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, glm::vec3(n.scale[0], n.scale[1], n.scale[2]));
    return m;
}

// The elements of an accessor, or null when the file's indices or byte ranges do not fit.
template <typename T>
const T* accessor_data(const tinygltf::Model& m, int index, size_t& count, size_t& stride) {
    if (index < 0 || size_t(index) >= m.accessors.size()) return nullptr;
    const auto& a = m.accessors[size_t(index)];
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size()) return nullptr;
    const auto& v = m.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size()) return nullptr;
    int comps = tinygltf::GetNumComponentsInType(a.type);
    if (comps <= 0) return nullptr;
    size_t elem = sizeof(T) * size_t(comps);
    count = a.count;
    stride = v.byteStride ? v.byteStride : elem;
    // The last element needs its own bytes but not the padding after it: three float triples at
    // stride 16 need 16 * 2 + 12 = 44 bytes.
    size_t start = v.byteOffset + a.byteOffset, need = count ? stride * (count - 1) + elem : 0;
    const auto& data = m.buffers[size_t(v.buffer)].data;
    // start is compared with the buffer size before the subtraction, which would otherwise wrap
    // round in unsigned arithmetic. The last test keeps the accessor inside its own view as well
    // as inside the buffer.
    if (stride < elem || start > data.size() || need > data.size() - start || a.byteOffset + need > v.byteLength)
        return nullptr;
    return reinterpret_cast<const T*>(data.data() + start);
}

// Appends the triangles of a node and its descendants. A primitive that cannot be read is skipped
// on its own, and the remaining primitives and the children are still visited.
void collect(const tinygltf::Model& m, int node, const glm::mat4& parent, std::vector<Tri>& out, int depth = 0) {
    // The depth limit stops the descent when a damaged file lists a node among its own
    // descendants.
    if (node < 0 || size_t(node) >= m.nodes.size() || depth > 64) return;
    const auto& n = m.nodes[size_t(node)];
    glm::mat4 world = parent * local_matrix(n);
    if (n.mesh >= 0 && size_t(n.mesh) < m.meshes.size()) {
        for (const auto& prim : m.meshes[size_t(n.mesh)].primitives) {
            auto it = prim.attributes.find("POSITION");
            // Geometry without an index list is not drawn.
            if (it == prim.attributes.end() || prim.indices < 0) continue;
            size_t count = 0, stride = 0;
            const float* pos = accessor_data<float>(m, it->second, count, stride);
            if (!pos) continue;
            // Light grey stands in when there is no usable material; textures are not looked at.
            glm::vec3 color(0.8f);
            if (prim.material >= 0 && size_t(prim.material) < m.materials.size() &&
                m.materials[size_t(prim.material)].pbrMetallicRoughness.baseColorFactor.size() >= 3) {
                const auto& f = m.materials[size_t(prim.material)].pbrMetallicRoughness.baseColorFactor;
                color = glm::vec3(f[0], f[1], f[2]);
            }
            if (size_t(prim.indices) >= m.accessors.size()) continue;
            const auto& ia = m.accessors[size_t(prim.indices)];
            size_t icount = 0, istride = 0;
            std::vector<unsigned> idx;
            if (ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                const unsigned short* d = accessor_data<unsigned short>(m, prim.indices, icount, istride);
                // assign walks the data as a plain array, so the indices must be tightly packed.
                if (!d || istride != sizeof(unsigned short)) continue;
                idx.assign(d, d + icount);
            } else if (ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
                const unsigned* d = accessor_data<unsigned>(m, prim.indices, icount, istride);
                if (!d || istride != sizeof(unsigned)) continue;
                idx.assign(d, d + icount);
            } else {
                continue;
            }
            // P reads vertices by raw offset, so the indices are tested against the vertex count
            // beforehand. A single one out of range drops the whole primitive.
            bool in_range = true;
            for (unsigned i : idx) in_range &= i < count;
            if (!in_range) continue;
            // glTF ignores the node transform of a skinned mesh. Joints are not evaluated here, so
            // such a mesh appears in the pose its positions are stored in.
            glm::mat4 tm = n.skin >= 0 ? glm::mat4(1.0f) : world;
            auto P = [&](unsigned i) {
                // The stride counts bytes, hence the step through a byte pointer.
                const float* p = reinterpret_cast<const float*>(reinterpret_cast<const unsigned char*>(pos) + stride * i);
                return glm::vec3(tm * glm::vec4(p[0], p[1], p[2], 1.0f));
            };
            for (size_t i = 0; i + 2 < idx.size(); i += 3) out.push_back({{P(idx[i]), P(idx[i + 1]), P(idx[i + 2])}, color});
        }
    }
    for (int c : n.children) collect(m, c, world, out, depth + 1);
}

// Appends to tris, and leaves it untouched when it returns false, since both failures come before
// the first collect.
bool load(const std::string& file, std::vector<Tri>& tris) {
    tinygltf::TinyGLTF io;
    tinygltf::Model m;
    std::string err, warn;
    if (!io.LoadBinaryFromFile(&m, &err, &warn, file)) {
        std::fprintf(stderr, "gallery: %s: %s\n", file.c_str(), err.c_str());
        return false;
    }
    // tinygltf reports -1 when the file names no default scene; the first one is used then.
    int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (m.scenes.empty() || size_t(scene) >= m.scenes.size()) {
        std::fprintf(stderr, "gallery: %s: keine Szene\n", file.c_str());
        return false;
    }
    for (int n : m.scenes[size_t(scene)].nodes) collect(m, n, glm::mat4(1.0f), tris);
    return true;
}

// The start values are inverted so that the first point replaces them. The result means something
// only for a list with at least one triangle.
void bounds(const std::vector<Tri>& t, glm::vec3& lo, glm::vec3& hi) {
    lo = glm::vec3(1e30f);
    hi = glm::vec3(-1e30f);
    for (const Tri& tr : t)
        for (const auto& p : tr.p) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
}

float to_srgb(float c) {
    // Clamping keeps the later multiplication by 255 within a byte. A linear 0.5 becomes about
    // 0.735 and is stored as 187.
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

void render(const std::vector<Tri>& scene, const std::string& png) {
    glm::vec3 lo, hi;
    bounds(scene, lo, hi);
    // The yaw is applied first and the pitch second, so the scene turns about its own vertical and
    // is then tipped to be seen from above.
    glm::mat4 view = glm::rotate(glm::mat4(1.0f), PITCH, glm::vec3(1, 0, 0)) *
                     glm::rotate(glm::mat4(1.0f), YAW, glm::vec3(0, 1, 0));
    // Projected extent.
    glm::vec2 plo(1e30f), phi(-1e30f);
    for (const Tri& t : scene)
        for (const auto& p : t.p) {
            glm::vec3 q = glm::vec3(view * glm::vec4(p, 1.0f));
            plo = glm::min(plo, glm::vec2(q.x, q.y));
            phi = glm::max(phi, glm::vec2(q.x, q.y));
        }
    float span_x = phi.x - plo.x, span_y = phi.y - plo.y;
    // One scale serves both axes to keep proportions, and the tighter limit wins. A 12 by 3 extent
    // allows 200 and 333 pixels per unit, so 200 is taken and the image becomes 2440 x 640 with
    // its 20-pixel margins.
    float ppm = std::min(2400.0f / span_x, 1000.0f / span_y);
    int W = int(span_x * ppm) + 40, H = int(span_y * ppm) + 40;
    std::vector<float> depth(size_t(W) * H, 1e30f);
    std::vector<unsigned char> img(size_t(W) * H * 3);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            float g = 0.93f - 0.12f * float(y) / float(H);
            img[(size_t(y) * W + x) * 3 + 0] = static_cast<unsigned char>(g * 235);
            img[(size_t(y) * W + x) * 3 + 1] = static_cast<unsigned char>(g * 240);
            img[(size_t(y) * W + x) * 3 + 2] = static_cast<unsigned char>(g * 250);
        }
    glm::vec3 light = glm::normalize(glm::vec3(0.4f, 0.8f, 0.5f));
    for (const Tri& t : scene) {
        glm::vec3 n = glm::cross(t.p[1] - t.p[0], t.p[2] - t.p[0]);
        // A triangle with almost no area has no usable normal, and normalising it would divide by
        // nearly zero.
        if (glm::length(n) < 1e-12f) continue;
        n = glm::normalize(n);
        // The two parts add up to 1, so a face turned fully to the light shows its own colour and
        // one turned away keeps 38 percent.
        float shade = 0.38f + 0.62f * std::max(0.0f, glm::dot(n, light));
        glm::vec3 s[3];
        for (int i = 0; i < 3; ++i) {
            glm::vec3 q = glm::vec3(view * glm::vec4(t.p[i], 1.0f));
            // Image rows grow downwards, so y is measured from the top of the extent. The viewer
            // is on the +z side; negating z makes smaller values nearer.
            s[i] = glm::vec3((q.x - plo.x) * ppm + 20.0f, (phi.y - q.y) * ppm + 20.0f, -q.z);
        }
        // Front faces only (counter-clockwise seen from the viewer; y flipped on screen).
        float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
        // Flipping y turns the winding round, so front faces have negative area. This also removes
        // edge-on triangles before area is used as a divisor.
        if (area >= 0.0f) continue;
        int x0 = std::max(0, int(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
        int x1 = std::min(W - 1, int(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
        int y0 = std::max(0, int(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
        int y1 = std::min(H - 1, int(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
        glm::vec3 c = t.color * shade;
        unsigned char rgb[3] = {static_cast<unsigned char>(to_srgb(c.r) * 255), static_cast<unsigned char>(to_srgb(c.g) * 255),
                                static_cast<unsigned char>(to_srgb(c.b) * 255)};
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // Barycentric weights at the pixel centre. Inside the triangle the numerators are
                // negative like area, so the quotients are positive.
                float w0 = ((s[1].x - px) * (s[2].y - py) - (s[2].x - px) * (s[1].y - py)) / area;
                float w1 = ((s[2].x - px) * (s[0].y - py) - (s[0].x - px) * (s[2].y - py)) / area;
                float w2 = 1.0f - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                // Interpolating depth linearly in screen space is exact here because the
                // projection has no perspective.
                float z = w0 * s[0].z + w1 * s[1].z + w2 * s[2].z;
                size_t k = size_t(y) * W + x;
                // On equal depth the triangle drawn first stays.
                if (z >= depth[k]) continue;
                depth[k] = z;
                std::memcpy(&img[k * 3], rgb, 3);
            }
    }
    stbi_write_png(png.c_str(), W, H, 3, img.data(), W * 3);
    std::printf("%s: %d x %d, %zu triangles\n", png.c_str(), W, H, scene.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "Aufruf: assetgen_gallery GENERIERT_ORDNER BILD_ORDNER [NAMENSTEIL]\n");
        return 2;
    }
    // The optional third argument is a case-sensitive part of a model's path; it limits the models
    // shown and is added to the picture's file name.
    std::string gen = argv[1], dir = argv[2], only = argc == 4 ? argv[3] : "";
    std::vector<Tri> figure;
    // The figure is the yardstick in each picture, so the run ends here if it cannot be loaded.
    if (!load(gen + "/" + MiniCharacterAssets::path("male-a"), figure)) return 1;
    {
        glm::vec3 lo, hi;
        bounds(figure, lo, hi);
        // Scales the figure to a height of 1.8; the loop below also puts its feet on y = 0 and
        // centres it.
        float k = 1.8f / (hi.y - lo.y);
        for (Tri& t : figure)
            for (auto& p : t.p) p = (p - glm::vec3((lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f)) * k;
    }
    int bad = 0;
    for (const auto& kit : AllAssets::model_kits()) {
        std::vector<Tri> scene;
        float x = 0.0f;
        // Takes the triangles by value because it moves them in place, and the same figure is
        // needed again for the next kit.
        auto place = [&](std::vector<Tri> tris, float scale) {
            glm::vec3 lo, hi;
            bounds(tris, lo, hi);
            glm::vec3 shift(-(lo.x + hi.x) * 0.5f, -lo.y, -(lo.z + hi.z) * 0.5f);
            float w = (hi.x - lo.x) * scale;
            for (Tri& t : tris) {
                // The model is centred and grounded first, then scaled, then moved along the row
                // to the middle of its slot.
                for (auto& p : t.p) p = (p + shift) * scale + ROW * (x + w * 0.5f);
                scene.push_back(t);
            }
            // The gap is 15 percent of the width but at least 0.6. A model 2 wide placed at 0 has
            // its centre at 1 and the next slot starts at 2.6; one 10 wide leaves 1.5.
            x += w + std::max(0.6f, w * 0.15f);
        };
        place(figure, 1.0f);
        for (const ModelAsset& m : *kit.models) {
            if (!only.empty() && m.path.find(only) == std::string::npos) continue;
            std::vector<Tri> tris;
            if (!load(gen + "/" + m.path, tris)) {
                // A model that fails to load is counted and left out; the rest are still drawn and
                // the exit code becomes 1 at the end.
                ++bad;
                continue;
            }
            bool furniture = m.path.find("racing-kit") != std::string::npos && m.path.find("raceCar") == std::string::npos;
            place(tris, furniture ? 8.0f : 1.0f);
        }
        // A kit with nothing beside the figure, for example because the filter matched none of its
        // models, gets no picture.
        if (scene.size() > figure.size()) render(scene, dir + "/gallery-" + kit.name + (only.empty() ? "" : "-" + only) + ".png");
    }
    return bad ? 1 : 0;
}
