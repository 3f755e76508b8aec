#include "engine/render/see_through_batches.h"

#include "engine/render/mesh_lod.h"
#include "engine/render/shader_library.h"
#include "engine/render/shader_material.h"
#include "engine/render/standard_material.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace see_through {
namespace {

// How a material's program places the mesh: as the mesh has it, turned to face the view about
// the copy's origin (sizes kept), turned about the upright through the origin, or unknown.
enum class Reach : uint8_t { BOX, FACES_VIEW, UPRIGHT, UNKNOWN };

Reach reach_of(const Material& m) {
    if (m.kind() == Material::Kind::STANDARD) {
        const auto& sm = static_cast<const StandardMaterial&>(m);
        if (sm.fixed_size) return Reach::UNKNOWN;
        if (sm.billboard_mode == StandardMaterial::BillboardMode::ENABLED) return Reach::FACES_VIEW;
        if (sm.billboard_mode == StandardMaterial::BillboardMode::FIXED_Y) return Reach::UPRIGHT;
        return Reach::BOX;
    }
    const ShaderLibrary::Program& p = ShaderLibrary::get().program(static_cast<const ShaderMaterial&>(m).get_program_name());
    if (!p.ok || !p.has_vertex) return Reach::BOX;  // a broken program draws as a plain material
    return m.get_meta(ShaderMaterial::FACES_VIEW).as_bool() ? Reach::FACES_VIEW : Reach::UNKNOWN;
}

// Calls looked back over for one that a copy may join: a long sorted list of see-through draws
// that share nothing costs no more than this per draw.
constexpr size_t LOOK_BACK = 48;

struct Scratch {
    struct Call {
        uint32_t head = 0, tail = 0;  // first and last item, linked through `next`
        Footprint reach;              // holds every member's footprint
    };
    std::vector<Call> calls;
    std::vector<uint32_t> next;
    std::vector<Footprint> places;
    std::vector<float> near_keys, far_keys;  // an item's least and greatest coarse-list key
    struct KnownReach {
        uint64_t material = 0, build = 0;
        Reach reach = Reach::UNKNOWN;
    };
    std::array<KnownReach, 256> reaches{};
    uint64_t builds = 0;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

Reach known_reach(Scratch& s, Material* m) {
    Scratch::KnownReach& k = s.reaches[m->get_id() % s.reaches.size()];
    if (k.material != m->get_id() || k.build != s.builds) k = {m->get_id(), s.builds, reach_of(*m)};
    return k.reach;
}

bool is_perspective(const RenderFrame& frame) { return frame.projection[2][3] != 0.0; }

// The rectangle grown a little for the rounding of single precision on the way to the screen.
Footprint rounded(double x0, double y0, double x1, double y1) {
    const double grow = 1e-4 * (1.0 + std::max({std::abs(x0), std::abs(x1), std::abs(y0), std::abs(y1)}));
    return {float(x0 - grow), float(y0 - grow), float(x1 + grow), float(y1 + grow), false};
}

// A box (local corners `lo`, `hi` taken into view space by `to_view`) on the plane one unit
// ahead: a convex shape's extremes there lie at its corners. Nothing known when it reaches the
// camera's plane.
Footprint box_on_screen(const RenderFrame& frame, const glm::dmat4& to_view, const glm::dvec3& lo, const glm::dvec3& hi) {
    const bool perspective = is_perspective(frame);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (int k = 0; k < 8; ++k) {
        const glm::dvec4 p = to_view * glm::dvec4(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z, 1.0);
        if (perspective && p.z > -1e-3) return Footprint{};
        const double w = perspective ? -p.z : 1.0;
        x0 = std::min(x0, p.x / w);
        x1 = std::max(x1, p.x / w);
        y0 = std::min(y0, p.y / w);
        y1 = std::max(y1, p.y / w);
    }
    return rounded(x0, y0, x1, y1);
}

// A ball (view-space centre, radius) on that plane: along each axis the two lines from the eye
// that touch it.
Footprint ball_on_screen(const RenderFrame& frame, const glm::dvec3& c, double r) {
    if (!is_perspective(frame)) return rounded(c.x - r, c.y - r, c.x + r, c.y + r);
    const double d = -c.z, k = d * d - r * r;
    if (d - r < 1e-3) return Footprint{};
    const double sx = std::sqrt(c.x * c.x + k), sy = std::sqrt(c.y * c.y + k);
    return rounded((c.x * d - r * sx) / k, (c.y * d - r * sy) / k, (c.x * d + r * sx) / k, (c.y * d + r * sy) / k);
}

Footprint both(const Footprint& a, const Footprint& b) {
    if (a.everywhere) return b;
    if (b.everywhere) return a;
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1), false};
}

// The most the linear part `m` lengthens any vector. A stretched parent over a turned child shears,
// and then that is more than its longest column: bounded by the largest row sum of the columns'
// dot products (the root of an eigenvalue bound), which is the longest column where they are
// square to each other.
double most_stretch(const glm::dmat3& m) {
    double most = 0.0;
    for (int i = 0; i < 3; ++i)
        most = std::max(most, std::abs(glm::dot(m[i], m[0])) + std::abs(glm::dot(m[i], m[1])) +
                                  std::abs(glm::dot(m[i], m[2])));
    return std::sqrt(most);
}

Footprint place_of(const RenderFrame& frame, const DrawItem& it, Reach reach) {
    const Mesh::Surface* surf = it.mesh ? it.mesh->get_surface(it.surface) : nullptr;
    if (reach == Reach::UNKNOWN || it.instance_count != 1 || !surf) return Footprint{};
    const glm::dmat4 model(frame.instances[it.first_instance].model);
    glm::dvec3 lo(surf->aabb.position), hi(surf->aabb.end());
    const double scale = std::max({glm::length(model[0]), glm::length(model[1]), glm::length(model[2])});
    if (reach == Reach::BOX) {
        // The box as placed, and the ball about its centre that holds the vertices.
        const Footprint box = box_on_screen(frame, frame.view * model, lo, hi);
        if (surf->radius <= 0.0f) return box;
        const glm::dvec3 c(frame.view * model * glm::dvec4((lo + hi) * 0.5, 1.0));
        return both(box, ball_on_screen(frame, c, double(surf->radius) * most_stretch(glm::dmat3(model))));
    }
    // A turned copy keeps its sizes: each axis at most the largest scale, about the origin.
    lo = glm::min(lo, glm::dvec3(0.0)) * scale;
    hi = glm::max(hi, glm::dvec3(0.0)) * scale;
    glm::dmat4 turned(1.0);
    if (reach == Reach::FACES_VIEW) {
        // Its axes are the view's own.
        turned[3] = frame.view * model[3];
        return box_on_screen(frame, turned, lo, hi);
    }
    // Upright: turned about the world's up to face along the view, as the standard program does.
    const glm::dvec3 back(frame.view[0][2], frame.view[1][2], frame.view[2][2]);
    glm::dvec3 bz(back.x, 0.0, back.z);
    bz = glm::length(bz) > 1e-5 ? glm::normalize(bz) : glm::dvec3(0.0, 0.0, 1.0);
    const glm::dvec3 by(0.0, 1.0, 0.0), bx = glm::cross(by, bz);
    turned[0] = glm::dvec4(bx, 0.0);
    turned[1] = glm::dvec4(by, 0.0);
    turned[2] = glm::dvec4(bz, 0.0);
    turned[3] = model[3];
    return box_on_screen(frame, frame.view * turned, lo, hi);
}

// The distance over scale that picks a copy's coarse list: a call draws its copies coarse ones
// first, so a copy may join a call only if it is no farther by it than the call's last and than
// every copy of the call that shares its pixels (then no copy is drawn before one it followed and
// covers). The least and the greatest over an item's copies.
std::pair<float, float> lod_keys(const RenderFrame& frame, const DrawItem& it) {
    std::pair<float, float> keys{0.0f, 0.0f};
    for (uint32_t k = 0; k < it.instance_count; ++k) {
        const glm::mat4& m = frame.instances[it.first_instance + k].model;
        const float scale =
            std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
        const float key = glm::length(glm::vec3(m[3]) - glm::vec3(frame.camera_position)) / std::max(scale, 1e-30f);
        keys = k == 0 ? std::pair{key, key} : std::pair{std::min(keys.first, key), std::max(keys.second, key)};
    }
    return keys;
}

bool prepass(const Material& m) {
    return m.kind() == Material::Kind::STANDARD &&
           static_cast<const StandardMaterial&>(m).transparency == StandardMaterial::Transparency::ALPHA_DEPTH_PRE_PASS;
}

// Whether item `i` would be drawn after every copy of `call` it shares pixels with. Only a surface
// with coarse lists (its own, or enough triangles for the renderer to derive them) reorders them.
bool follows_what_it_covers(const Scratch& s, const Scratch::Call& call, const DrawItem& it, uint32_t i) {
    const Mesh::Surface* surf = it.mesh->get_surface(it.surface);
    if (it.full_detail || !surf || (surf->lods.empty() && surf->index_count / 3 < size_t(LOD_MIN_TRIANGLES)))
        return true;
    for (uint32_t m = call.head;; m = s.next[m]) {
        if (s.near_keys[m] < s.far_keys[i] && s.places[m].overlaps(s.places[i])) return false;
        if (m == call.tail) return true;
    }
}

bool touches(const Scratch& s, const Scratch::Call& call, const Footprint& f) {
    if (!call.reach.overlaps(f)) return false;
    for (uint32_t i = call.head;; i = s.next[i]) {
        if (s.places[i].overlaps(f)) return true;
        if (i == call.tail) return false;
    }
}

void grow(Footprint& into, const Footprint& f) {
    if (into.everywhere || f.everywhere) {
        into.everywhere = true;
        return;
    }
    into.x0 = std::min(into.x0, f.x0);
    into.y0 = std::min(into.y0, f.y0);
    into.x1 = std::max(into.x1, f.x1);
    into.y1 = std::max(into.y1, f.y1);
}

// The call item `i` joins, looking back from the last: the first of its surface and material,
// when every call passed on the way is clear of the copy's place, or none (-1).
int call_for(const RenderFrame& frame, Scratch& s, uint32_t i) {
    const std::vector<DrawItem>& items = frame.transparent;
    const DrawItem& it = items[i];
    const Footprint& place = s.places[i];
    const size_t stop = s.calls.size() > LOOK_BACK ? s.calls.size() - LOOK_BACK : 0;
    for (size_t c = s.calls.size(); c-- > stop;) {
        const Scratch::Call& call = s.calls[c];
        if (FrameBuilder::same_call(items[call.tail], it, false)) {
            // Right after its last copy with no call drawn between, as consecutive copies always
            // joined; past other calls it joins from afar, as below.
            if (call.tail + 1 == i && c + 1 == s.calls.size()) return int(c);
            if (!frame.join_see_through) return -1;
            // Spread meshes pick their coarse lists by their bounds, and a depth pre-pass draws
            // every copy's depth before any colour: neither keeps the order when copies join
            // from afar.
            const bool keeps_order = !it.mesh->is_spread() && !prepass(*it.material) &&
                                     s.far_keys[i] <= s.near_keys[call.tail] && follows_what_it_covers(s, call, it, i);
            return keeps_order ? int(c) : -1;
        }
        if (touches(s, call, place)) return -1;
    }
    return -1;
}

}  // namespace

Footprint footprint(const RenderFrame& frame, const DrawItem& item) {
    return place_of(frame, item, reach_of(*item.material));
}

void batch(RenderFrame& frame) {
    Scratch& s = scratch();
    ++s.builds;
    const std::vector<DrawItem>& items = frame.transparent;
    s.calls.clear();
    s.next.assign(items.size(), 0);
    s.places.resize(items.size());
    s.near_keys.resize(items.size());
    s.far_keys.resize(items.size());
    for (uint32_t i = 0; i < uint32_t(items.size()); ++i) {
        const DrawItem& it = items[i];
        s.places[i] = place_of(frame, it, known_reach(s, it.material));
        std::tie(s.near_keys[i], s.far_keys[i]) = lod_keys(frame, it);
        const int c = call_for(frame, s, i);
        if (c < 0) {
            s.calls.push_back({i, i, s.places[i]});
            continue;
        }
        Scratch::Call& call = s.calls[size_t(c)];
        s.next[call.tail] = i;
        call.tail = i;
        grow(call.reach, s.places[i]);
    }
    std::vector<RenderFrame::Batch>& out = frame.transparent_batches;
    out.clear();
    for (const Scratch::Call& call : s.calls) {
        RenderFrame::Batch& b = out.emplace_back();
        b.item = &items[call.head];
        b.first = uint32_t(frame.batched_instances.size());
        for (uint32_t i = call.head;; i = s.next[i]) {
            FrameBuilder::add_copies(frame, b, items[i]);
            if (i == call.tail) break;
        }
    }
}

}  // namespace see_through
