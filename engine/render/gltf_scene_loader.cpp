/*
 * Turns the bytes of a binary glTF 2.x file into a shared GltfScene. A load resolves the path,
 * looks in a cache guarded by a mutex, and otherwise reads the file, parses it with tinygltf and
 * converts the parsed model. Conversion runs in a fixed order, because later steps index the
 * results of earlier ones: materials, meshes, nodes, skins, bone names, then animations, whose
 * track paths come from a trial build of the finished scene. A Context carries the first error,
 * the decoded textures and the remaining pixel budget through the helpers. Problems in geometry,
 * skins or key data reject the whole file, while an image that can't be used only leaves its
 * texture empty.
 */
#include "engine/render/gltf_scene_loader.h"

#include "engine/core/log.h"
#include "engine/io/assets.h"
#include "engine/io/files.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/render/skinned_mesh.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// Above this an accessor is refused (a hostile count would otherwise allocate gigabytes).
constexpr uint64_t MAX_ELEMENTS = uint64_t(1) << 24;
// Values read from all accessors of one file: a small file can name its big accessors again and
// again (one mesh copied thousands of times), so the whole file shares one bound.
constexpr uint64_t MAX_FILE_VALUES = uint64_t(1) << 24;
// Decoded texture pixels of one file: 32 Mpx is 128 MiB as RGBA. A small file can name huge images.
constexpr uint64_t MAX_FILE_PIXELS = uint64_t(32) << 20;

// State shared by the helpers during one conversion. It holds the model by reference, so the model
// must outlive it.
struct Context {
    const tinygltf::Model& model;
    std::string what;
    std::string error;  // the first problem found
    std::vector<std::shared_ptr<Texture>> textures;
    // Kept apart from textures, because a null there can mean either not tried yet or tried and
    // failed.
    std::vector<bool> texture_tried;
    uint64_t pixels_left = MAX_FILE_PIXELS;

    // Later calls change nothing, so the precise message of read_accessor survives the more
    // general one its caller adds afterwards.
    void fail(const std::string& e) {
        if (error.empty()) error = e;
    }
};

// The standard sRGB curve: linear near black, a power curve above. Linear 0.5 gives about 0.735.
// Negative input becomes 0, but values above 1 are not clamped and stay above 1.
float linear_to_srgb(double c) {
    c = std::max(0.0, c);
    return float(c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

// glTF colour factors are linear while the engine's colours are built here as sRGB. Alpha is not a
// colour and passes through unconverted.
Color srgb_color(double r, double g, double b, double a) {
    return Color(linear_to_srgb(r), linear_to_srgb(g), linear_to_srgb(b), float(a));
}

// True for an empty vector, so callers that need a certain number of values check the size as
// well.
bool finite_all(const std::vector<double>& v) {
    return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

// Reads one number of the given component type. The bytes are copied with memcpy because a buffer
// offset need not be aligned for the type. Normalized integers map to 0..1 or -1..1; the flag has
// no effect on INT, FLOAT and DOUBLE. The caller must have checked that the whole component lies
// inside the buffer.
double read_component(const unsigned char* p, int type, bool normalized) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            int8_t v;
            std::memcpy(&v, p, 1);
            // The signed range has one more negative value: -128 / 127 is about -1.008, so it is
            // clamped to -1.
            return normalized ? std::max(-1.0, v / 127.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? *p / 255.0 : double(*p);
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(-1.0, v / 32767.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0 : double(v);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return normalized ? v / 4294967295.0 : double(v);
        }
        case TINYGLTF_COMPONENT_TYPE_INT: {
            int32_t v;
            std::memcpy(&v, p, 4);
            return double(v);
        }
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float v;
            std::memcpy(&v, p, 4);
            return double(v);
        }
        case TINYGLTF_COMPONENT_TYPE_DOUBLE: {
            double v;
            std::memcpy(&v, p, 8);
            return v;
        }
    }
    return 0.0;
}

// Reads an accessor as doubles, `components` per element (its type must be one of `allowed`).
// Every index and byte range is checked against the views and buffers.
bool read_accessor(Context& ctx, int index, std::initializer_list<int> allowed, std::vector<double>& out, int& components,
                   size_t& count) {
    const tinygltf::Model& m = ctx.model;
    // The outputs are reset first, but count and out may already be filled when a later check
    // fails, so callers must not use them after a false result.
    out.clear();
    count = 0;
    if (index < 0 || size_t(index) >= m.accessors.size()) {
        ctx.fail("accessor " + std::to_string(index) + " does not exist");
        return false;
    }
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    // Number of values per element, such as 3 for VEC3 or 16 for MAT4. The allowed list is
    // compared with this number, not with the glTF type itself.
    components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
    int csize = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
    if (components <= 0 || csize <= 0 ||
        std::find(allowed.begin(), allowed.end(), components) == allowed.end()) {
        ctx.fail("accessor " + std::to_string(index) + " has an unexpected type");
        return false;
    }
    // Checked before out is sized, since the count comes straight from the file.
    if (uint64_t(a.count) > MAX_ELEMENTS) {
        ctx.fail("accessor " + std::to_string(index) + " is too large");
        return false;
    }
    count = a.count;
    out.assign(count * size_t(components), 0.0);
    if (a.bufferView < 0) return true;  // all zeros (sparse data is not applied)
    if (size_t(a.bufferView) >= m.bufferViews.size()) {
        ctx.fail("accessor " + std::to_string(index) + " names a missing buffer view");
        return false;
    }
    const tinygltf::BufferView& bv = m.bufferViews[size_t(a.bufferView)];
    if (bv.buffer < 0 || size_t(bv.buffer) >= m.buffers.size()) {
        ctx.fail("buffer view " + std::to_string(a.bufferView) + " names a missing buffer");
        return false;
    }
    const std::vector<unsigned char>& data = m.buffers[size_t(bv.buffer)].data;
    uint64_t elem = uint64_t(csize) * uint64_t(components);
    // A stride of 0 means the elements are tightly packed. A stride smaller than an element would
    // make neighbours overlap and is refused below.
    uint64_t stride = bv.byteStride ? uint64_t(bv.byteStride) : elem;
    if (stride < elem || stride > 1024) {
        ctx.fail("buffer view " + std::to_string(a.bufferView) + " has a bad stride");
        return false;
    }
    uint64_t view_end = uint64_t(bv.byteOffset) + uint64_t(bv.byteLength);
    // The last element needs only its own bytes, not a full stride. Three float VEC3 with a stride
    // of 16 and no offset need 2 * 16 + 12 = 44 bytes, not 48.
    uint64_t need = count == 0 ? 0 : uint64_t(a.byteOffset) + (uint64_t(count) - 1) * stride + elem;
    // Two ranges are tested: the view must lie inside the buffer, and the accessor must lie inside
    // the view. The read loop below does no checks of its own and relies on this.
    if (view_end > data.size() || uint64_t(bv.byteOffset) > data.size() || need > uint64_t(bv.byteLength)) {
        ctx.fail("accessor " + std::to_string(index) + " reaches past its buffer");
        return false;
    }
    const unsigned char* base = data.data() + bv.byteOffset + a.byteOffset;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = base + i * stride;
        for (int c = 0; c < components; ++c)
            out[i * size_t(components) + size_t(c)] = read_component(e + size_t(c) * size_t(csize), a.componentType, a.normalized);
    }
    return true;
}

// Returns the texture for a glTF texture index, decoding it at the first request. Null means there
// is none or it could not be used, and no error is recorded, so the model still loads. nearest is
// changed only when the texture names a valid sampler.
std::shared_ptr<Texture> texture(Context& ctx, int index, bool& nearest) {
    const tinygltf::Model& m = ctx.model;
    if (index < 0 || size_t(index) >= m.textures.size()) return nullptr;
    const tinygltf::Texture& t = m.textures[size_t(index)];
    if (t.sampler >= 0 && size_t(t.sampler) < m.samplers.size())
        nearest = m.samplers[size_t(t.sampler)].magFilter == TINYGLTF_TEXTURE_FILTER_NEAREST;
    // This comes after the sampler lookup, so nearest is also set for a texture that was decoded
    // for an earlier material.
    if (ctx.texture_tried[size_t(index)]) return ctx.textures[size_t(index)];
    // Marked before decoding, so an image that fails is not decoded and logged again for each
    // material that names it.
    ctx.texture_tried[size_t(index)] = true;
    if (t.source < 0 || size_t(t.source) >= m.images.size()) return nullptr;
    const tinygltf::Image& img = m.images[size_t(t.source)];
    // The image loader below keeps the encoded bytes; our own decoder checks them.
    if (img.image.empty()) return nullptr;
    auto image = std::make_shared<Image>();
    std::string what = ctx.what + " image " + std::to_string(t.source);
    int w = 0, h = 0;
    // The size is read before the full decode, so an oversized image is turned away before memory
    // is spent on its pixels.
    if (Image::peek_size(img.image.data(), img.image.size(), w, h)) {
        uint64_t pixels = uint64_t(w) * uint64_t(h);
        // A refused image takes nothing from the budget, so a smaller one after it can still fit.
        // With 10 Mpx left, a 4096x4096 image is dropped and a 2048x2048 one still loads.
        if (pixels > ctx.pixels_left) {
            log_error("glTF: \"%s\": image %d (%dx%d) is over the file's pixel budget and is left out", ctx.what.c_str(),
                      t.source, w, h);
            return nullptr;
        }
        ctx.pixels_left -= pixels;
    }
    if (!image->load_from_memory(img.image.data(), img.image.size(), what)) return nullptr;
    auto tex = ImageTexture::create_from_image(image);
    if (tex) tex->set_name(img.name);
    ctx.textures[size_t(index)] = tex;
    return tex;
}

// Maps a glTF material to a StandardMaterial. Factors that are not finite or have the wrong number
// of values are skipped, which leaves the engine's default in place.
std::shared_ptr<StandardMaterial> make_material(Context& ctx, const tinygltf::Material& gm, int index) {
    auto mat = std::make_shared<StandardMaterial>();
    mat->set_name(gm.name.empty() ? "Material" + std::to_string(index) : gm.name);
    const auto& pbr = gm.pbrMetallicRoughness;
    if (pbr.baseColorFactor.size() == 4 && finite_all(pbr.baseColorFactor)) {
        const auto& f = pbr.baseColorFactor;
        mat->albedo_color = srgb_color(f[0], f[1], f[2], clampd(f[3], 0.0, 1.0));
    }
    // Filled in by the texture lookups below and turned into the material's filter at the end, so
    // it must be read after the last of them.
    bool nearest = false;
    mat->albedo_texture = texture(ctx, pbr.baseColorTexture.index, nearest);
    if (std::isfinite(pbr.metallicFactor)) mat->metallic = clampd(pbr.metallicFactor, 0.0, 1.0);
    if (std::isfinite(pbr.roughnessFactor)) mat->roughness = clampd(pbr.roughnessFactor, 0.0, 1.0);
    if (gm.normalTexture.index >= 0) {
        mat->normal_texture = texture(ctx, gm.normalTexture.index, nearest);
        // Normal mapping is switched on only if the texture really decoded.
        mat->normal_enabled = mat->normal_texture != nullptr;
        if (std::isfinite(gm.normalTexture.scale)) mat->normal_scale = gm.normalTexture.scale;
    }
    std::shared_ptr<Texture> emission_tex = texture(ctx, gm.emissiveTexture.index, nearest);
    // Black is the glTF default for the emissive factor, so a factor counts as emission only if at
    // least one channel is above 0.
    bool emissive_factor = gm.emissiveFactor.size() == 3 && finite_all(gm.emissiveFactor) &&
                           (gm.emissiveFactor[0] > 0 || gm.emissiveFactor[1] > 0 || gm.emissiveFactor[2] > 0);
    if (emissive_factor || emission_tex) {
        mat->emission_enabled = true;
        if (gm.emissiveFactor.size() == 3 && finite_all(gm.emissiveFactor))
            mat->emission = srgb_color(gm.emissiveFactor[0], gm.emissiveFactor[1], gm.emissiveFactor[2], 1.0);
        mat->emission_texture = emission_tex;
        auto it = gm.extensions.find("KHR_materials_emissive_strength");
        if (it != gm.extensions.end() && it->second.Has("emissiveStrength")) {
            double s = it->second.Get("emissiveStrength").GetNumberAsDouble();
            if (std::isfinite(s) && s >= 0) mat->emission_energy = s;
        }
    }
    // The presence of the extension is the whole signal; it has no values to read.
    if (gm.extensions.count("KHR_materials_unlit")) mat->shading_mode = StandardMaterial::ShadingMode::UNSHADED;
    if (gm.alphaMode == "BLEND") {
        mat->transparency = StandardMaterial::Transparency::ALPHA;
    } else if (gm.alphaMode == "MASK") {
        mat->transparency = StandardMaterial::Transparency::ALPHA_SCISSOR;
        if (std::isfinite(gm.alphaCutoff)) mat->alpha_scissor_threshold = clampd(gm.alphaCutoff, 0.0, 1.0);
    }
    if (gm.doubleSided) mat->cull_mode = StandardMaterial::CullMode::DISABLED;
    if (nearest) mat->texture_filter = StandardMaterial::TextureFilter::NEAREST;
    return mat;
}

// Local transform of a node. A complete, finite matrix wins; otherwise translation, rotation and
// scale are combined, and a missing or non-finite one counts as identity.
Transform3D node_transform(const tinygltf::Node& n) {
    if (n.matrix.size() == 16 && finite_all(n.matrix)) {
        const auto& m = n.matrix;  // column-major
        // Each Vec3 is one column: elements 0-2, 4-6 and 8-10 are the axes and 12-14 the
        // translation. The bottom row (3, 7, 11, 15) is dropped, as an affine transform has no
        // place for it.
        Basis b(Vec3(m[0], m[1], m[2]), Vec3(m[4], m[5], m[6]), Vec3(m[8], m[9], m[10]));
        return Transform3D(b, Vec3(m[12], m[13], m[14]));
    }
    Vec3 t(0.0), s(1.0);
    Quat q(1, 0, 0, 0);
    if (n.translation.size() == 3 && finite_all(n.translation)) t = Vec3(n.translation[0], n.translation[1], n.translation[2]);
    if (n.scale.size() == 3 && finite_all(n.scale)) s = Vec3(n.scale[0], n.scale[1], n.scale[2]);
    if (n.rotation.size() == 4 && finite_all(n.rotation)) {
        // glTF stores a quaternion as x, y, z, w while this constructor takes w first, hence index
        // 3 in front.
        Quat r(n.rotation[3], n.rotation[0], n.rotation[1], n.rotation[2]);
        double len = glm::length(r);
        // The rotation must be unit length or the basis would pick up a scale. One of almost no
        // length can't be normalized and leaves the identity in q.
        if (len > 1e-12) q = r / len;
    }
    // Scale is applied first, then rotation, then translation, which is the order glTF prescribes.
    return Transform3D(basis_from_quat(q) * basis_from_scale(s), t);
}

// Smooth normals from the triangles, for meshes that come without them.
void generate_normals(SurfaceArrays& a) {
    // Starts from zero because each triangle adds its face normal to its three corners.
    a.normals.assign(a.positions.size(), glm::vec3(0.0f));
    size_t n = a.index_count() / 3 * 3;
    for (size_t i = 0; i < n; i += 3) {
        // Without an index list the vertices are taken in order, three to a triangle.
        uint32_t i0 = a.indices.empty() ? uint32_t(i) : a.indices[i];
        uint32_t i1 = a.indices.empty() ? uint32_t(i + 1) : a.indices[i + 1];
        uint32_t i2 = a.indices.empty() ? uint32_t(i + 2) : a.indices[i + 2];
        if (i0 >= a.positions.size() || i1 >= a.positions.size() || i2 >= a.positions.size()) continue;
        const glm::vec3 &p0 = a.positions[i0], &p1 = a.positions[i1], &p2 = a.positions[i2];
        // Stored clockwise-front, so the face points along (p2 - p0) x (p1 - p0).
        glm::vec3 fn = glm::cross(p2 - p0, p1 - p0);
        // fn is not normalized: its length is twice the triangle's area, so large faces pull a
        // shared vertex's normal more than slivers do.
        a.normals[i0] += fn;
        a.normals[i1] += fn;
        a.normals[i2] += fn;
    }
    for (auto& v : a.normals) {
        float len = glm::length(v);
        // A vertex used by no triangle, or only by ones without area, has a sum of zero; it gets
        // an up vector instead of a division by zero.
        v = len > 1e-20f ? v / len : glm::vec3(0, 1, 0);
    }
}

// Builds one engine mesh with one surface per usable primitive. Null means the file must be
// rejected; primitives of other modes or without positions are just skipped, so a mesh may end up
// with no surfaces. materials must be parallel to the file's material list, since primitives refer
// to it by index.
std::shared_ptr<Mesh> make_mesh(Context& ctx, const tinygltf::Mesh& gm, int index,
                                const std::vector<std::shared_ptr<StandardMaterial>>& materials) {
    bool skinned = false;
    for (const auto& p : gm.primitives)
        if (p.attributes.count("JOINTS_0") && p.attributes.count("WEIGHTS_0")) skinned = true;
    // One primitive with joints and weights makes the whole mesh skinned. skin_mesh and mesh then
    // point to the same object, and primitives without weights are added to it with empty ones.
    std::shared_ptr<SkinnedMesh> skin_mesh = skinned ? SkinnedMesh::create() : nullptr;
    std::shared_ptr<Mesh> mesh = skinned ? std::static_pointer_cast<Mesh>(skin_mesh) : Mesh::create();
    mesh->set_name(gm.name.empty() ? "Mesh" + std::to_string(index) : gm.name);
    // These three are reused for each accessor read in the loop, so data needed beyond the next
    // read must be copied out first.
    std::vector<double> buf;
    int comps = 0;
    size_t count = 0;
    for (const auto& p : gm.primitives) {
        PrimitiveType prim;
        // A mode of -1 means the file gave none, and glTF's default is triangles.
        if (p.mode == TINYGLTF_MODE_TRIANGLES || p.mode == -1) prim = PrimitiveType::TRIANGLES;
        else if (p.mode == TINYGLTF_MODE_LINE) prim = PrimitiveType::LINES;
        else continue;  // strips, fans and points are not used by our models
        auto pos = p.attributes.find("POSITION");
        if (pos == p.attributes.end()) continue;
        SurfaceArrays a;
        if (!read_accessor(ctx, pos->second, {3}, buf, comps, count) || !finite_all(buf)) {
            ctx.fail("mesh \"" + gm.name + "\" has unreadable positions");
            return nullptr;
        }
        // count is overwritten by the next read; nv keeps the vertex count that the other
        // attributes must match.
        size_t nv = count;
        a.positions.resize(nv);
        for (size_t i = 0; i < nv; ++i) a.positions[i] = glm::vec3(buf[i * 3], buf[i * 3 + 1], buf[i * 3 + 2]);
        // Loads an optional attribute into buf. A missing attribute and a broken one both return
        // false, but a broken one also records an error, which the check at the end of the loop
        // turns into a failure.
        auto attr = [&](const char* name, std::initializer_list<int> allowed) -> bool {
            auto it = p.attributes.find(name);
            if (it == p.attributes.end()) return false;
            if (!read_accessor(ctx, it->second, allowed, buf, comps, count)) return false;
            if (count != nv || !finite_all(buf)) {
                ctx.fail(std::string("mesh \"") + gm.name + "\" has a bad " + name);
                return false;
            }
            return true;
        };
        if (attr("NORMAL", {3})) {
            a.normals.resize(nv);
            for (size_t i = 0; i < nv; ++i) a.normals[i] = glm::vec3(buf[i * 3], buf[i * 3 + 1], buf[i * 3 + 2]);
        }
        if (attr("TANGENT", {4})) {
            a.tangents.resize(nv);
            for (size_t i = 0; i < nv; ++i)
                a.tangents[i] = glm::vec4(buf[i * 4], buf[i * 4 + 1], buf[i * 4 + 2], buf[i * 4 + 3] < 0 ? -1.0 : 1.0);
        }
        if (attr("TEXCOORD_0", {2})) {
            a.uvs.resize(nv);
            for (size_t i = 0; i < nv; ++i) a.uvs[i] = glm::vec2(buf[i * 2], buf[i * 2 + 1]);
        }
        if (attr("TEXCOORD_1", {2})) {
            a.uv2s.resize(nv);
            for (size_t i = 0; i < nv; ++i) a.uv2s[i] = glm::vec2(buf[i * 2], buf[i * 2 + 1]);
        }
        if (attr("COLOR_0", {3, 4})) {
            a.colors.resize(nv);
            for (size_t i = 0; i < nv; ++i) {
                // The step through buf is comps, as colours come with three or four values; those
                // with three get an alpha of 1.
                const double* c = &buf[i * size_t(comps)];
                Color s = srgb_color(c[0], c[1], c[2], comps == 4 ? c[3] : 1.0);
                a.colors[i] = glm::vec4(s.r, s.g, s.b, s.a);
            }
        }
        if (p.indices >= 0) {
            if (!read_accessor(ctx, p.indices, {1}, buf, comps, count)) return nullptr;
            a.indices.reserve(count);
            for (double v : buf) {
                // Written as a negated range test so that NaN, possible with a float accessor, is
                // refused too. Later code uses the indices to address the vertex arrays.
                if (!(v >= 0 && v < double(nv))) {
                    ctx.fail("mesh \"" + gm.name + "\" has an index out of range");
                    return nullptr;
                }
                a.indices.push_back(uint32_t(v));
            }
        }
        if (prim == PrimitiveType::TRIANGLES) {
            // glTF faces are counter-clockwise; ours are clockwise.
            if (a.indices.empty()) {
                // Indices are made even for unindexed triangles, so the swap below handles both
                // kinds. The count is rounded down: 7 vertices give 6 indices and the last vertex
                // is unused.
                a.indices.resize(nv / 3 * 3);
                for (size_t i = 0; i < a.indices.size(); ++i) a.indices[i] = uint32_t(i);
            }
            a.indices.resize(a.indices.size() / 3 * 3);
            // Swapping two corners reverses the winding, (0, 1, 2) becoming (0, 2, 1). It must
            // come before generate_normals, which expects the engine's order.
            for (size_t i = 0; i + 2 < a.indices.size(); i += 3) std::swap(a.indices[i + 1], a.indices[i + 2]);
            if (a.normals.empty()) generate_normals(a);
        }
        std::shared_ptr<Material> mat;
        if (p.material >= 0 && size_t(p.material) < materials.size()) {
            mat = materials[size_t(p.material)];
            // The material object is shared, so this flag holds for each mesh that uses the
            // material, not just for this surface.
            if (!a.colors.empty()) materials[size_t(p.material)]->vertex_color_use_as_albedo = true;
        }
        SkinnedMesh::Weights w;
        if (skinned && attr("JOINTS_0", {4})) {
            // A copy is needed because reading the weights overwrites buf.
            std::vector<double> joints = buf;
            if (attr("WEIGHTS_0", {4})) {
                w.joints.resize(nv);
                w.weights.resize(nv);
                for (size_t i = 0; i < nv; ++i) {
                    glm::vec4 wt(0.0f);
                    glm::uvec4 jt(0u);
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k) {
                        double jv = joints[i * 4 + size_t(k)], wv = buf[i * 4 + size_t(k)];
                        // An influence with no weight or an unusable joint number stays at joint 0
                        // with weight 0 and does not count towards the sum.
                        if (jv >= 0 && jv < 65536 && wv > 0) {
                            jt[k] = uint32_t(jv);
                            wt[k] = float(wv);
                            sum += float(wv);
                        }
                    }
                    w.joints[i] = jt;
                    // Scales the weights to add up to 1: (0.5, 0.25, 0, 0) becomes about (0.667,
                    // 0.333, 0, 0). A vertex with no usable influence keeps zero weights, which
                    // avoids dividing by zero.
                    w.weights[i] = sum > 0 ? wt / sum : glm::vec4(0.0f);
                }
            }
        }
        if (skin_mesh) skin_mesh->add_skinned_surface(std::move(a), std::move(w), mat, prim);
        else mesh->add_surface(std::move(a), mat, prim);
        // Catches errors recorded by attr, which does not stop the primitive itself. The surface
        // just added is thrown away with the mesh.
        if (!ctx.error.empty()) return nullptr;
    }
    return mesh;
}

// The encoded image bytes are kept as they are; they are decoded (and checked) by Image.
bool keep_image_bytes(tinygltf::Image* image, const int, std::string* err, std::string*, int, int,
                      const unsigned char* bytes, int size, void* user) {
    // user is the model being parsed, as set in load_from_memory. Its buffers and views must
    // already be filled in when an image arrives.
    const tinygltf::Model* model = static_cast<const tinygltf::Model*>(user);
    if (image->bufferView >= 0) {
        // The parser hands over the view's range without checking it against its buffer.
        const auto& views = model->bufferViews;
        if (size_t(image->bufferView) >= views.size()) return false;
        const auto& bv = views[size_t(image->bufferView)];
        if (bv.buffer < 0 || size_t(bv.buffer) >= model->buffers.size() ||
            uint64_t(bv.byteOffset) + uint64_t(bv.byteLength) > model->buffers[size_t(bv.buffer)].data.size()) {
            if (err) *err += "image buffer view out of range";
            return false;
        }
    }
    // An image without bytes is accepted and stays empty; texture() later treats it as missing
    // instead of failing the file.
    if (!bytes || size <= 0) return true;
    image->image.assign(bytes, bytes + size);
    // The real size is not known here, as nothing has been decoded; texture() gets it from the
    // bytes.
    image->width = image->height = -1;
    return true;
}

// A .glb carries its buffers and images inside; references to outside files (which could name
// any file, or a device that never ends) are not followed.
bool no_file_exists(const std::string&, void*) { return false; }
std::string keep_path(const std::string& path, void*) { return path; }
// Always fails, and names the file in the parser's error text, so the log shows which outside
// reference the model depends on.
bool no_file_read(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "external file \"" + path + "\" is not read";
    return false;
}
bool no_file_write(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "writing is not supported";
    return false;
}

// File name without folder and last extension: "models/hero.v2.glb" gives "hero.v2". A name whose
// only dot is the first character is kept whole.
std::string stem_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// Everything the conversion will read, counted before any of it is: a few bytes of JSON can
// name big (or buffer-less, zero-filled) accessors again and again.
uint64_t values_to_read(const tinygltf::Model& model) {
    uint64_t total = 0;
    auto add = [&](int index) {
        // Bad indices, including the -1 of an absent one, count as nothing here; the readers deal
        // with them later.
        if (index < 0 || size_t(index) >= model.accessors.size()) return;
        const tinygltf::Accessor& a = model.accessors[size_t(index)];
        int comps = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        uint64_t count = std::min<uint64_t>(uint64_t(a.count), MAX_FILE_VALUES + 1);  // no overflow below
        // Counts values, not elements: 1000 VEC3 add 3000. An accessor named by several primitives
        // is added each time, because each use makes its own copy.
        total += count * uint64_t(comps > 0 ? comps : 1);
    };
    for (const auto& mesh : model.meshes)
        for (const auto& p : mesh.primitives) {
            for (const auto& [name, index] : p.attributes) add(index);
            add(p.indices);
        }
    for (const auto& skin : model.skins) add(skin.inverseBindMatrices);
    for (const auto& anim : model.animations)
        for (const auto& smp : anim.samplers) add(smp.input), add(smp.output);
    return total;
}

// Converts a parsed model in dependency order. Returns null with error set when the data can't be
// used, though error may be empty; may also throw, for instance when memory runs out, which the
// caller catches.
std::shared_ptr<GltfScene> convert(const tinygltf::Model& model, const std::string& what, std::string& error) {
    if (values_to_read(model) > MAX_FILE_VALUES) {
        error = "more geometry and animation data than one model may hold";
        return nullptr;
    }
    Context ctx{model, what, {}, {}, {}};
    // Both lists are indexed by glTF texture index, so they need their full size before the first
    // material is made.
    ctx.textures.resize(model.textures.size());
    ctx.texture_tried.assign(model.textures.size(), false);
    auto scene = std::make_shared<GltfScene>();
    scene->root_name = stem_of(what);
    if (scene->root_name.empty()) scene->root_name = "Scene";

    // One entry per glTF material, in file order, so a primitive's material index can be used
    // directly on this list. Meshes need it filled first.
    for (size_t i = 0; i < model.materials.size(); ++i) scene->materials.push_back(make_material(ctx, model.materials[i], int(i)));
    for (size_t i = 0; i < model.meshes.size(); ++i) {
        auto mesh = make_mesh(ctx, model.meshes[i], int(i), scene->materials);
        if (!mesh) {
            error = ctx.error.empty() ? "mesh " + std::to_string(i) + " is unreadable" : ctx.error;
            return nullptr;
        }
        scene->meshes.push_back(mesh);
    }

    // Nodes: one parent each (a node claimed twice keeps its first parent). With one parent per
    // node a loop can only close on itself, away from every parentless root, so it is never built.
    size_t n = model.nodes.size();
    // Sized once, before any links are made, so engine node indices equal glTF node indices. Skins
    // and animation channels rely on that.
    scene->nodes.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const tinygltf::Node& gn = model.nodes[i];
        GltfScene::NodeData& d = scene->nodes[i];
        d.name = gn.name.empty() ? "Node" + std::to_string(i) : gn.name;
        d.transform = node_transform(gn);
        // Out-of-range references become -1 here, so later code sees them as no mesh or no skin.
        d.mesh = gn.mesh >= 0 && size_t(gn.mesh) < scene->meshes.size() ? gn.mesh : -1;
        d.skin = gn.skin >= 0 && size_t(gn.skin) < model.skins.size() ? gn.skin : -1;
    }
    for (size_t i = 0; i < n; ++i) {
        for (int c : model.nodes[i].children) {
            // If nodes 0 and 1 both list node 2 as a child, node 2 stays under node 0, because the
            // parent test refuses the second claim. Parent and children are set together and so
            // agree.
            if (c < 0 || size_t(c) >= n || size_t(c) == i || scene->nodes[size_t(c)].parent >= 0) continue;
            scene->nodes[size_t(c)].parent = int(i);
            scene->nodes[i].children.push_back(c);
        }
    }
    // Falls back to the first scene when the default is absent or invalid. Other scenes in the
    // file are not imported.
    int scene_index = model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size() ? model.defaultScene : 0;
    if (size_t(scene_index) < model.scenes.size()) {
        for (int r : model.scenes[size_t(scene_index)].nodes)
            if (r >= 0 && size_t(r) < n && scene->nodes[size_t(r)].parent < 0 &&
                std::find(scene->roots.begin(), scene->roots.end(), r) == scene->roots.end())
                scene->roots.push_back(r);
    } else {
        // A file without scenes still shows something: each node without a parent becomes a root.
        for (size_t i = 0; i < n; ++i)
            if (scene->nodes[i].parent < 0) scene->roots.push_back(int(i));
    }

    // Skins: skins that share joints share one skeleton.
    std::vector<double> buf;
    int comps = 0;
    size_t count = 0;
    for (size_t s = 0; s < model.skins.size(); ++s) {
        const tinygltf::Skin& gs = model.skins[s];
        GltfScene::SkinData sd;
        // The joint order must be kept, because vertex joint numbers are positions in this list,
        // not node indices.
        for (int j : gs.joints) {
            if (j < 0 || size_t(j) >= n) {
                error = "skin " + std::to_string(s) + " names a missing joint";
                return nullptr;
            }
            sd.joints.push_back(j);
        }
        int group = -1;
        for (int j : sd.joints)
            if (scene->nodes[size_t(j)].skeleton >= 0) group = scene->nodes[size_t(j)].skeleton;
        if (group < 0) group = scene->skeleton_count++;
        sd.skeleton = group;
        for (int j : sd.joints) {
            GltfScene::NodeData& d = scene->nodes[size_t(j)];
            // The first skin to claim a joint keeps it, so a node is a bone of one skeleton only.
            if (d.skeleton >= 0) continue;
            d.skeleton = group;
        }
        // Without inverse bind matrices in the file, these stay default transforms, which is
        // glTF's identity default.
        std::vector<Transform3D> inverse(sd.joints.size());
        if (gs.inverseBindMatrices >= 0) {
            // More matrices than joints are tolerated and the rest ignored; fewer would leave
            // joints without a bind.
            if (!read_accessor(ctx, gs.inverseBindMatrices, {16}, buf, comps, count) || count < sd.joints.size() ||
                !finite_all(buf)) {
                error = ctx.error.empty() ? "skin " + std::to_string(s) + " has bad inverse bind matrices" : ctx.error;
                return nullptr;
            }
            for (size_t j = 0; j < sd.joints.size(); ++j) {
                const double* m = &buf[j * 16];
                inverse[j] = Transform3D(Basis(Vec3(m[0], m[1], m[2]), Vec3(m[4], m[5], m[6]), Vec3(m[8], m[9], m[10])),
                                         Vec3(m[12], m[13], m[14]));
            }
        }
        // Bone names are known once every skin has claimed its joints; the binds are named below.
        sd.skin = Skin::create();
        // A temporary skin that only carries the name and the inverse binds, in joint order, to
        // the naming pass below, which replaces it.
        sd.skin->set_name(gs.name);
        for (const Transform3D& t : inverse) sd.skin->add_bind(std::string(), t);
        scene->skins.push_back(std::move(sd));
    }
    // Bone names: the node names, made unique within a skeleton.
    // Per skeleton: the names taken, and for each plain name the next number to try, so that
    // thousands of joints with one name stay linear.
    std::vector<std::unordered_set<std::string>> used(size_t(scene->skeleton_count));
    std::vector<std::unordered_map<std::string, int>> next_number(size_t(scene->skeleton_count));
    for (size_t i = 0; i < n; ++i) {
        GltfScene::NodeData& d = scene->nodes[i];
        if (d.skeleton < 0) continue;
        auto& taken = used[size_t(d.skeleton)];
        std::string name = d.name;
        if (taken.count(name)) {
            // k refers to the stored counter, so it keeps its place between joints. Three joints
            // named "Hip" become "Hip", "Hip2" and "Hip3"; if "Hip2" is already taken, the second
            // one becomes "Hip3" instead.
            int& k = next_number[size_t(d.skeleton)].try_emplace(d.name, 2).first->second;
            do name = d.name + std::to_string(k++);
            while (taken.count(name));
        }
        taken.insert(name);
        d.bone_name = name;
    }
    for (auto& sd : scene->skins) {
        // Binds are added again in the same order as the joints. An unclaimed name still gets its
        // bind, since leaving it out would shift the ones after it and attach vertices to the
        // wrong bones.
        auto skin = Skin::create();
        skin->set_name(sd.skin->get_name());
        for (size_t j = 0; j < sd.joints.size(); ++j) {
            const GltfScene::NodeData& d = scene->nodes[size_t(sd.joints[j])];
            // A joint that another skeleton took is not a bone of this one: it stays unbound.
            skin->add_bind(d.skeleton == sd.skeleton ? d.bone_name : std::string(), sd.skin->get_bind(int(j)).inverse_bind);
        }
        sd.skin = skin;
    }

    // Animations: tracks addressed by where the nodes land in a built copy.
    if (!model.animations.empty()) {
        GltfScene::Placement pl;
        // A trial copy used only to read off paths. Bone names must be final by now, as build()
        // hands them to the skeletons. root must stay alive while pl is used, because pl holds
        // plain pointers into this tree.
        auto root = scene->build(&pl);
        auto path_of = [&](Node* node) {
            std::string path;
            // Walks up to the root but leaves its name out, giving paths such as "Armature/Arm"
            // relative to the root. The root itself gives an empty path.
            for (Node* p = node; p && p != root.get(); p = p->get_parent())
                path = path.empty() ? p->get_name() : p->get_name() + "/" + path;
            return path;
        };
        for (size_t ai = 0; ai < model.animations.size(); ++ai) {
            const tinygltf::Animation& ga = model.animations[ai];
            auto anim = Animation::create();
            anim->set_name(ga.name.empty() ? "Animation" + std::to_string(ai) : ga.name);
            double length = 0.0;
            for (const auto& ch : ga.channels) {
                // A channel without a usable target or sampler is skipped and the rest of the clip
                // is kept.
                if (ch.target_node < 0 || size_t(ch.target_node) >= n) continue;
                if (ch.sampler < 0 || size_t(ch.sampler) >= ga.samplers.size()) continue;
                Animation::TrackType type;
                // Values per key, used both to check the output accessor and to step through it.
                int want;
                if (ch.target_path == "translation") type = Animation::TrackType::POSITION_3D, want = 3;
                else if (ch.target_path == "rotation") type = Animation::TrackType::ROTATION_3D, want = 4;
                else if (ch.target_path == "scale") type = Animation::TrackType::SCALE_3D, want = 3;
                else continue;  // morph weights are not supported
                const tinygltf::AnimationSampler& smp = ga.samplers[size_t(ch.sampler)];
                std::vector<double> times, values;
                size_t nt = 0, nvals = 0;
                int tc = 0, vc = 0;
                if (!read_accessor(ctx, smp.input, {1}, times, tc, nt) ||
                    !read_accessor(ctx, smp.output, {want}, values, vc, nvals)) {
                    error = ctx.error;
                    return nullptr;
                }
                bool cubic = smp.interpolation == "CUBICSPLINE";
                // Cubic splines keep in-tangent, value, out-tangent per key; only the values are used.
                size_t per_key = cubic ? 3 : 1;
                // With 10 keys, a cubic sampler needs 30 output elements and the others need 10.
                // Surplus values are ignored; too few would make the key loop read past the end.
                if (nvals < nt * per_key) {
                    error = "animation \"" + anim->get_name() + "\" has fewer values than keys";
                    return nullptr;
                }
                std::string path;
                const GltfScene::NodeData& d = scene->nodes[size_t(ch.target_node)];
                if (d.skeleton >= 0) {
                    Node* skel = pl.skeletons[size_t(d.skeleton)];
                    // No skeleton was built for this joint, for example because it lies outside
                    // the imported scene, so there is nothing to address.
                    if (!skel) continue;
                    // The colon separates the path of the skeleton node from the bone name, since
                    // a joint is not a node of its own in the built tree.
                    path = path_of(skel) + ":" + d.bone_name;
                } else {
                    Node* node = pl.nodes[size_t(ch.target_node)];
                    // Null for nodes that the chosen scene does not reach.
                    if (!node) continue;
                    path = path_of(node);
                }
                // Cubic splines also land here as LINEAR, because their tangents are not kept.
                auto interp = smp.interpolation == "STEP" ? Animation::Interpolation::NEAREST : Animation::Interpolation::LINEAR;
                int track = anim->add_track(type, path, interp);
                for (size_t k = 0; k < nt; ++k) {
                    // For cubic data the extra 1 steps over the in-tangent. Key 2 of a cubic
                    // translation starts at (2 * 3 + 1) * 3 = 21, while in plain data it starts at
                    // 2 * 3 = 6.
                    const double* v = &values[(k * per_key + (cubic ? 1 : 0)) * size_t(want)];
                    // Rotations keep glTF's x, y, z, w order here; positions and scales leave the
                    // fourth value at 0.
                    Vec4 value(v[0], v[1], v[2], want == 4 ? v[3] : 0.0);
                    anim->track_insert_key(track, times[k], value);
                    // The clip lasts until the latest key of its tracks, so shorter tracks don't
                    // cut it off.
                    if (std::isfinite(times[k])) length = std::max(length, times[k]);
                }
            }
            anim->set_length(length);
            scene->animations.push_back(anim);
        }
    }
    return scene;
}

// A static inside a function is created at first use, and C++ makes that creation thread-safe, so
// loading works even during the start-up of other static objects.
std::mutex& cache_mutex() {
    static std::mutex m;
    return m;
}
// Imported scenes by resolved file path. Hold cache_mutex() for each access.
std::map<std::string, std::shared_ptr<GltfScene>>& cache() {
    static std::map<std::string, std::shared_ptr<GltfScene>> c;
    return c;
}

// A file that exists under the path as given wins over the asset lookup.
std::string find_file(const std::string& path) {
    if (path.empty()) return {};
    if (Files::is_file(path)) return path;
    return Assets::resolve(path);
}

}  // namespace

// Tries the path itself first, then the same path with its extension replaced by ".glb".
// "models/hero.gltf" can thus find "models/hero.glb". Returns an empty string when neither is
// found.
std::string GltfSceneLoader::resolve_path(const std::string& path) {
    std::string found = find_file(path);
    if (!found.empty()) return found;
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // The dot must come after the last slash, or it belongs to a folder: "pack.v2/hero" has no
    // extension and becomes "pack.v2/hero.glb".
    std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    // That name was already looked up above, so a second search would give nothing new.
    if (base + ".glb" == path) return {};
    return find_file(base + ".glb");
}

// Parses and converts one file held in memory, without touching the cache. what is used in log
// messages, as the scene's name and, by its stem, as the name of the root node. Failures are
// logged here and give null, so callers need not log again.
std::shared_ptr<GltfScene> GltfSceneLoader::load_from_memory(const uint8_t* bytes, size_t size, const std::string& what) {
    // 12 bytes is the length of the .glb header (magic, version, total length), so the version
    // read at offset 4 below stays inside the data.
    if (!bytes || size < 12 || size > MAX_FILE_BYTES) {
        log_error("glTF: cannot read \"%s\": %s", what.c_str(), size > MAX_FILE_BYTES ? "file too large" : "file too short");
        return nullptr;
    }
    tinygltf::Model model;
    tinygltf::TinyGLTF reader;
    // The callbacks must be set before parsing. The model's address goes in as user data so
    // keep_image_bytes can check views against its buffers.
    reader.SetImageLoader(&keep_image_bytes, &model);
    reader.SetFsCallbacks(tinygltf::FsCallbacks{&no_file_exists, &keep_path, &no_file_read, &no_file_write, nullptr});
    std::string err, warn;
    bool ok = false;
    // Exceptions from the parser become ordinary load errors instead of leaving this function.
    try {
        ok = reader.LoadBinaryFromMemory(&model, &err, &warn, bytes, unsigned(size), "");
    } catch (const std::exception& e) {
        err = e.what();
        ok = false;
    }
    if (ok) {
        // glTF 1.0 (also packed) reads as an empty model; only version 2 is understood.
        uint32_t header_version = 0;
        std::memcpy(&header_version, bytes + 4, 4);
        // Both the container's version and the asset version in the JSON must say 2, as either one
        // alone could belong to a file this code can't read.
        if (header_version != 2 || model.asset.version.rfind("2.", 0) != 0) {
            log_error("glTF: cannot read \"%s\": glTF version %s is not supported (only 2.x)", what.c_str(),
                      model.asset.version.empty() ? std::to_string(header_version).c_str() : model.asset.version.c_str());
            return nullptr;
        }
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
        // The parser may report several lines; they are joined so that one failure makes one log
        // line.
        for (char& c : err)
            if (c == '\n') c = ' ';
        log_error("glTF: cannot read \"%s\": %s", what.c_str(), err.empty() ? "not a glTF binary" : err.c_str());
        return nullptr;
    }
    std::string error;
    std::shared_ptr<GltfScene> scene;
    try {
        scene = convert(model, what, error);
    } catch (const std::exception& e) {
        error = e.what();
        scene = nullptr;
    }
    if (!scene) {
        log_error("glTF: cannot read \"%s\": %s", what.c_str(), error.empty() ? "malformed file" : error.c_str());
        return nullptr;
    }
    // The scene is named by the full text of what, while its root node got only the stem.
    scene->set_name(what);
    return scene;
}

// Returns the shared scene for a path, importing it on first use. Failures are not cached, so a
// later call tries the file again. Later changes to a cached file are not noticed until
// clear_cache().
std::shared_ptr<GltfScene> GltfSceneLoader::load(const std::string& path) {
    std::string file = resolve_path(path);
    if (file.empty()) {
        log_error("glTF: cannot read \"%s\": file not found", path.c_str());
        return nullptr;
    }
    {
        // The lock covers only the lookup and is released before reading and parsing, so a slow
        // import does not hold up other threads.
        std::lock_guard<std::mutex> lock(cache_mutex());
        auto it = cache().find(file);
        if (it != cache().end()) return it->second;
    }
    std::string bytes;
    Files::ReadResult r = Files::read_all(file, bytes, MAX_FILE_BYTES);
    if (r != Files::ReadResult::OK) {
        log_error("glTF: cannot read \"%s\": %s", file.c_str(),
                  r == Files::ReadResult::TOO_LARGE ? "file too large" : "read failed");
        return nullptr;
    }
    // The key and the name are both the resolved file, so different spellings that resolve to the
    // same string share one scene.
    auto scene = load_from_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file);
    if (!scene) return nullptr;
    std::lock_guard<std::mutex> lock(cache_mutex());
    // Another thread may have imported it meanwhile: the first one stays.
    auto [it, inserted] = cache().emplace(file, scene);
    return it->second;
}

// Loads through the cache and builds a fresh node tree owned by the caller. Null if the load
// failed, which has already been logged.
std::unique_ptr<Node3D> GltfSceneLoader::instantiate(const std::string& path) {
    auto scene = load(path);
    return scene ? scene->instantiate() : nullptr;
}

// Drops only the cache's own references: scenes still held elsewhere live on, and the next load of
// the same path imports a separate new scene.
void GltfSceneLoader::clear_cache() {
    std::lock_guard<std::mutex> lock(cache_mutex());
    cache().clear();
}
