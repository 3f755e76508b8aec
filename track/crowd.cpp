#include "track/crowd.h"

#include "core/audio/sfx.h"
#include "engine/core/rng.h"
#include "engine/render/animation_player.h"
#include "engine/core/features.h"
#include "engine/render/bone_attachment_3d.h"
#include "engine/render/camera_3d.h"
#include "engine/render/cpu_particles_3d.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/multi_mesh_instance_3d.h"
#include "engine/render/render_world.h"
#include "engine/render/skeleton_3d.h"
#include "engine/render/standard_material.h"
#include "engine/render/visible_on_screen_enabler_3d.h"
#include "engine/scene/scene_tree.h"
#include "toolkit/asset_images.h"
#include "toolkit/asset_paths/asset_entry.h"
#include "toolkit/kit.h"
#include "track/road_user.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

bool file_exists(const std::string& path) { return AssetImages::exists(path) || GltfSceneLoader::exists(path); }

// A seed that follows a position to the centimetre.
uint64_t position_seed(const Vec3& p) {
    // Goes through a signed integer because converting a negative double straight to an unsigned
    // one is undefined. -1.234 becomes -123 and then wraps.
    auto q = [](double v) { return uint64_t(int64_t(std::llround(v * 100.0))); };
    return q(p.x) * 73856093ULL ^ q(p.y) * 19349663ULL ^ q(p.z) * 83492791ULL;
}

// Searches depth first: a child is tested, then everything below it, before its next sibling. The
// node itself is not tested, and null means nothing of that type was found.
template <class T>
T* first_below(Node* node) {
    for (Node* c : node->get_children()) {
        if (auto* t = dynamic_cast<T*>(c)) return t;
        if (T* t = first_below<T>(c)) return t;
    }
    return nullptr;
}

struct WorldTri {
    Vec3 a, b, c;
};

// Gathers the triangles of a whole subtree in world coordinates, so that parts with different
// transforms can be compared directly.
void collect(Node* node, std::vector<WorldTri>& out) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(node); mi && mi->get_mesh()) {
        const Transform3D& xf = mi->get_global_transform();
        const Mesh& mesh = *mi->get_mesh();
        for (int s = 0; s < mesh.get_surface_count(); ++s) {
            if (mesh.surface_get_primitive(s) != PrimitiveType::TRIANGLES) continue;
            const SurfaceArrays& a = mesh.surface_get_arrays(s);
            size_t n = a.index_count();
            for (size_t t = 0; t + 2 < n; t += 3) {
                Vec3 p[3];
                for (int k = 0; k < 3; ++k) {
                    // A mesh without an index list uses its vertices in stored order, three to a
                    // triangle.
                    uint32_t i = a.indices.empty() ? uint32_t(t + k) : a.indices[t + k];
                    p[k] = xf.xform(Vec3(a.positions[i]));
                }
                out.push_back({p[0], p[1], p[2]});
            }
        }
    }
    for (Node* c : node->get_children()) collect(c, out);
}

// Where a vertical line through (x, z) meets the triangle, if it does.
bool vertical_hit(const WorldTri& t, double x, double z, double& y, double& up) {
    // Twice the signed area of the triangle as seen from above; it scales the three corner weights
    // below. For a=(0,10,0), b=(4,14,0), c=(0,10,4) and the point x=1, z=1 it is 16, the weights
    // are 0.5, 0.25 and 0.25, and the height comes to 11.
    double d = (t.b.z - t.c.z) * (t.a.x - t.c.x) + (t.c.x - t.b.x) * (t.a.z - t.c.z);
    if (std::abs(d) < 1e-12) return false;  // seen edge-on from above
    double l1 = ((t.b.z - t.c.z) * (x - t.c.x) + (t.c.x - t.b.x) * (z - t.c.z)) / d;
    double l2 = ((t.c.z - t.a.z) * (x - t.c.x) + (t.a.x - t.c.x) * (z - t.c.z)) / d;
    double l3 = 1.0 - l1 - l2;
    // A little slack, so that a line through an edge shared by two triangles does not slip between
    // them through rounding.
    const double e = -1e-9;
    if (l1 < e || l2 < e || l3 < e) return false;
    y = l1 * t.a.y + l2 * t.b.y + l3 * t.c.y;
    Vec3 n = glm::cross(t.b - t.a, t.c - t.a);
    double len = glm::length(n);
    // 1 for a level surface, 0 for a wall. The absolute value makes the winding irrelevant, so an
    // underside counts like a top.
    up = len > 0 ? std::abs(n.y) / len : 0.0;
    return true;
}

// The mean colour (averaged as light, not as sRGB levels) of a figure's vertices whose height lies
// within [from, to] of its own, as it looks from afar.
Color band_colour(const Mesh& mesh, double from, double to) {
    // Heights are measured over all surfaces first, since the band is a share of the whole figure
    // and not of one surface.
    float lo = 1e30f, hi = -1e30f;
    for (int s = 0; s < mesh.get_surface_count(); ++s)
        for (const glm::vec3& p : mesh.surface_get_arrays(s).positions) {
            lo = std::min(lo, p.y);
            hi = std::max(hi, p.y);
        }
    glm::dvec3 sum(0.0);
    double n = 0.0;
    for (int s = 0; s < mesh.get_surface_count(); ++s) {
        const SurfaceArrays& a = mesh.surface_get_arrays(s);
        const auto* m = dynamic_cast<const StandardMaterial*>(mesh.surface_get_material(s).get());
        const Color albedo = m ? m->albedo_color : Color(1, 1, 1);
        // Vertex colours count only when the material uses them and there is exactly one per
        // position; otherwise the material's plain colour is taken.
        const bool own = m && m->vertex_color_use_as_albedo && a.colors.size() == a.positions.size();
        for (size_t v = 0; v < a.positions.size(); ++v) {
            const double h = (a.positions[v].y - lo) / std::max(hi - lo, 1e-6f);
            if (h < from || h > to) continue;
            glm::dvec3 c(albedo.r, albedo.g, albedo.b);
            if (own) c *= glm::dvec3(a.colors[v]);
            // Levels 0 and 1 average to 0.5 as light, which turns back into a level of about 0.73
            // rather than 0.5.
            sum += glm::pow(glm::max(c, 0.0), glm::dvec3(2.2));
            n += 1.0;
        }
    }
    if (n <= 0.0) return Color(0.5f, 0.5f, 0.5f);
    const glm::dvec3 c = glm::pow(sum / n, glm::dvec3(1.0 / 2.2));
    return Color(float(c.x), float(c.y), float(c.z));
}

// How many pixels high something of `size` metres standing at `at` shows in the camera's view; 0
// when neither it nor its shadow (within `size` around) is in the view.
double pixels_high(const Camera3D::DrawnView& v, const Vec3& at, double size) {
    if (!VisibleOnScreenEnabler3D::frustum_sees(v.view_projection, Aabb(at - Vec3(size), Vec3(2.0 * size)))) return 0.0;
    return v.pixels_high(at, size);
}

}  // namespace

const std::vector<std::string>& Crowd::NAMES() {
    static const std::vector<std::string> n = {"female-a", "female-b", "female-c", "female-d", "female-e", "female-f",
                                               "male-a",   "male-b",   "male-c",   "male-d",   "male-e",   "male-f"};
    return n;
}

// Probes the first figure only; _populate checks each of the others as it needs them.
bool Crowd::available() { return file_exists(asset_path(MODELS, NAMES()[0])); }

// Only notes the request. The spots are searched for in _populate, because that needs the stand's
// global transform.
std::unique_ptr<Crowd> Crowd::on_stand(Node3D* stand, int count, bool covered) {
    auto c = std::make_unique<Crowd>("Crowd");
    c->_stand = stand;
    c->_count = count;
    c->_covered = covered;
    return c;
}

std::unique_ptr<Crowd> Crowd::at_spots(const std::vector<Transform3D>& spots) {
    auto c = std::make_unique<Crowd>("Crowd");
    c->_spots = spots;
    return c;
}

// The flag also keeps the marshal from being replaced by a blob and from setting off the crowd
// sound.
std::unique_ptr<Crowd> Crowd::marshal(const Transform3D& spot) {
    auto c = std::make_unique<Crowd>("Marshal");
    c->_spots = {spot};
    c->_flag = true;
    return c;
}

// Hands on the inputs that decide who stands where, not the spawned players, phases or timers. The
// copy refers to the same stand, not to a copy of it.
std::unique_ptr<Node> Crowd::_copy_self() const {
    auto c = std::make_unique<Crowd>();
    Node3D::_copy_into(*c);
    c->_stand = _stand;
    c->_count = _count;
    c->_covered = _covered;
    c->_spots = _spots;
    c->_flag = _flag;
    return c;
}

// Walks down one vertical column and takes the highest surface that is flat enough and has more
// than 1.9 of free height above it. Covered, with the roof line at 7 and hits at 8 and 5.5, the 8
// is the roof and 5.5 is chosen, having 2.5 above it. Without a match out_y stays untouched.
bool Crowd::standing_point(std::vector<Hit> hits, bool covered, double roof, double& out_y) {
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.y > b.y; });
    bool has_above = false;
    double above = 0.0;
    for (size_t i = 0; i < hits.size(); ++i) {
        const Hit& h = hits[i];
        // Under a roof the topmost hit is never a place to stand, even below the roof line, so a
        // column with a single hit yields nothing.
        if (covered && (i == 0 || h.y > roof)) {
            has_above = true;
            above = h.y;
            continue;
        }
        // 0.7 allows slopes up to about 45 degrees. Anything steeper still counts as a ceiling for
        // what lies beneath.
        if (h.up >= 0.7 && (!has_above || above - h.y > 1.9)) {
            out_y = h.y;
            return true;
        }
        has_above = true;
        above = h.y;
    }
    return false;
}

// Lays a grid over the stand, drops a vertical line at each grid point and keeps the heights where
// someone can stand. It returns at most count world transforms, fewer when the stand has less
// room, and none for a stand without triangles.
std::vector<Transform3D> Crowd::stand_spots(Node3D* stand, int count, bool covered, Rng& shuffle) {
    std::vector<Transform3D> out;
    if (!stand || count <= 0) return out;
    std::vector<WorldTri> tris;
    collect(stand, tris);
    if (tris.empty()) return out;

    const Transform3D& sx = stand->get_global_transform();
    Transform3D inv = sx.affine_inverse();
    Vec3 lo(1e300), hi(-1e300);
    double top = -1e300, bottom = 1e300;
    for (const WorldTri& t : tris) {
        // The box is taken in the stand's own axes so that the grid turns with it, while top and
        // bottom are world heights because the hits are too.
        for (const Vec3& p : {t.a, t.b, t.c}) {
            Vec3 l = inv.xform(p);
            lo = glm::min(lo, l);
            hi = glm::max(hi, l);
            top = std::max(top, p.y);
            bottom = std::min(bottom, p.y);
        }
    }
    // One world metre in the stand's local units, read from its x axis, so the stand is taken to
    // be scaled evenly. At scale 2 it is 0.5, and the step of 1.3 becomes 0.65 local units.
    double unit = 1.0 / std::max(glm::length(sx.basis[0]), 0.001);
    // For a stand from 0 to 10 high the roof line lies at 8.5. Covered places may then reach up to
    // 6.6 and open ones up to 9.6, which keeps people off the topmost rim.
    double roof = top - 0.15 * (top - bottom);

    std::vector<Vec3> kept;
    for (double x = lo.x + 0.8 * unit; x < hi.x - 0.6 * unit; x += 1.3 * unit) {
        for (double z = lo.z + 0.6 * unit; z < hi.z - 0.6 * unit; z += 1.5 * unit) {
            Vec3 from = sx.xform(Vec3(x, hi.y + unit, z));
            std::vector<Hit> hits;
            // Each column tests all triangles, so the cost is grid points times triangles; it is
            // paid once, when the crowd is filled.
            for (const WorldTri& t : tris) {
                double y, up;
                if (vertical_hit(t, from.x, from.z, y, up) && y <= from.y) hits.push_back({y, up});
            }
            double y;
            if (!standing_point(hits, covered, roof, y)) continue;
            if (covered && y > roof - 1.9) continue;
            if (!covered && y > top - 0.04 * (top - bottom)) continue;
            kept.push_back(Vec3(from.x, y, from.z));
        }
    }
    if (kept.empty()) return out;

    Vec3 front = sx.basis[2];
    front.y = 0.0;
    // A stand whose z axis points straight up or down has no level front, and normalizing a zero
    // vector would give no direction.
    front = length_squared(front) < 1e-12 ? Vec3(0, 0, 1) : normalized(front);
    // Other places in every race; the same headings for the same stand.
    for (size_t i = kept.size(); i > 1; --i) std::swap(kept[i - 1], kept[size_t(shuffle.randi_range(0, int64_t(i) - 1))]);
    // Headings go by position in the shuffled list, not by place: the first person turns by the
    // same angle each time, wherever the shuffle puts them. The list being shuffled, its first n
    // entries are a random choice.
    Rng turns(position_seed(sx.origin));
    size_t n = std::min(kept.size(), size_t(count));
    for (size_t i = 0; i < n; ++i) {
        Vec3 dir = rotated(front, Vec3(0, 1, 0), turns.randf_range(-0.3, 0.3));
        out.push_back(Transform3D(basis_looking_at(dir), kept[i]));
    }
    return out;
}

void Crowd::_ready() {
    // Entering the tree again must not spawn a second set of people.
    if (_made) return;
    _made = true;
    // A generator of its own, so that cheers, which come only where someone watches, leave the
    // scene's other draws alone.
    _chance.set_seed(SceneTree::rng_of(this).randi());
    _populate();
    if (_people.empty()) set_process(false);
}

void Crowd::_populate() {
    if (!available()) return;
    // Replaces any spots already held, so a copied stand crowd searches afresh.
    if (_stand) _spots = stand_spots(_stand.get(), _count, _covered, _chance);
    if (_spots.empty()) return;

    // Seeded by the first spot: the same list of spots always gets the same figures and sizes.
    Rng rng(position_seed(_spots[0].origin));
    Vec3 lo(1e300), hi(-1e300);
    for (const Transform3D& spot : _spots) {
        const std::string& name = NAMES()[size_t(rng.randi_range(0, int64_t(NAMES().size()) - 1))];
        double factor = rng.randf_range(0.9, 1.1);
        lo = glm::min(lo, spot.origin);
        hi = glm::max(hi, spot.origin);
        std::string path = asset_path(MODELS, name);
        // A missing figure leaves its place empty; the draws of the others stay the same.
        if (!file_exists(path)) {
            AssetImages::report_missing(path, "Crowd");
            continue;
        }
        auto holder = Kit::spawn_height(path, HEIGHT * factor);
        // Read before the next transform is set, since that replaces the whole transform,
        // including the scale that gives the figure its height.
        Vec3 scale = holder->get_scale();
        Node3D* person = add_child(std::move(holder));
        person->set_global_transform(
            Transform3D(basis_orthonormalized(spot.basis) * FACE_FRONT * basis_from_scale(scale), spot.origin));
        if (_flag)
            _give_flag(person);
        else if (Skeleton3D* skeleton = first_below<Skeleton3D>(person))
            skeleton->show_in_one_material(ROUGHNESS);
        if (_stand_ins.body && _stand_ins.head && !_flag && !Features::never_draws())
            _add_stand_in(person, spot, factor);
        AnimationPlayer* player = first_below<AnimationPlayer>(person);
        if (!player) continue;
        for (const char* clip : {"idle", "emote-yes", "jump"})
            if (player->has_animation(clip)) player->set_animation_loop(clip, true);
        // A few shared phases rather than one each: people of one figure in one phase stand
        // exactly alike, so their skinning is done once for all of them.
        const int phase = int(rng.randi_range(0, PHASES - 1));
        // Phase share 0.5 starts halfway through the clip at speed 1.025; the speeds run from 0.85
        // to 1.2. Speed depends on the phase alone, otherwise people sharing a phase would drift
        // apart.
        if (player->has_animation("idle")) {
            player->play("idle");
            player->seek(phase_share(phase) * player->get_animation_length("idle"), true);
            player->set_speed_scale(0.85 + 0.35 * phase_share(phase));
        }
        // Both lists must grow together, because _cheer and _idle look up a person's phase by the
        // same index. A figure without an animation player joins neither.
        _people.push_back(player);
        _phases.push_back(phase);
    }
    // The centre covers all spots, including those left empty by a missing figure.
    _centre = (lo + hi) * 0.5;
    // A run that never draws has the same nodes, empty.
    if (_stand_ins.body && _stand_ins.head && !_flag && !_people.empty()) {
        auto layer = [&](const char* name, const std::shared_ptr<Mesh>& mesh) {
            auto mm = MultiMesh::create();
            mm->set_use_colors(true);
            mm->set_mesh(mesh);
            // Room for everyone at once: swapping people for blobs later allocates nothing.
            mm->set_instance_count(int(_far.size()));
            mm->set_instance_count(0);
            auto* node = add_child(std::make_unique<MultiMeshInstance3D>(name));
            node->set_multimesh(std::move(mm));
            auto m = StandardMaterial::create(Color(1, 1, 1), 0.9);
            m->vertex_color_use_as_albedo = true;
            node->set_material_override(m);
            node->set_cast_shadow(false);
            return node;
        };
        _far_bodies = layer("Fernkoerper", _stand_ins.body);
        _far_heads = layer("Fernkoepfe", _stand_ins.head);
    }

    auto enabler = std::make_unique<VisibleOnScreenEnabler3D>("Sichtbarkeit");
    // The box below is in world coordinates, so it must not be moved by the crowd's own transform.
    // It is widened by 1 on each side and by a person's height at the top, as the spots mark feet.
    enabler->set_as_top_level(true);
    Vec3 from = lo - Vec3(1.0, 1.0, 1.0);
    Vec3 to = hi + Vec3(1.0, 1.0 + HEIGHT, 1.0);
    enabler->set_aabb(Aabb(from, to - from));
    add_child(std::move(enabler));
}

// Prepares the blob pair for one person, with colours taken from the figure's own mesh. Someone
// without a mesh gets no entry and is therefore never swapped.
void Crowd::_add_stand_in(Node3D* person, const Transform3D& spot, double factor) {
    MeshInstance3D* shown = first_below<MeshInstance3D>(person);
    if (!shown || !shown->get_mesh()) return;
    StandIn s;
    s.person = person;
    const Basis b = basis_orthonormalized(spot.basis) * basis_from_scale(Vec3(factor));
    // The lift passes through the basis, so it grows with the person: a factor of 1.1 also raises
    // body and head 1.1 times as far.
    s.body = Transform3D(b, spot.origin + b * Vec3(0, _stand_ins.body_lift, 0));
    s.head = Transform3D(b, spot.origin + b * Vec3(0, _stand_ins.head_lift, 0));
    s.coat = band_colour(*shown->get_mesh(), 0.2, 0.6);
    s.top = band_colour(*shown->get_mesh(), 0.65, 1.0);
    _far.push_back(s);
}

int Crowd::stood_in_count() const {
    int n = 0;
    for (const StandIn& s : _far) n += s.far ? 1 : 0;
    return n;
}

// Decides for each person whether the figure or the blob is shown, and rewrites the instances only
// when somebody changed over.
void Crowd::_update_stand_ins() {
    RenderWorld* rw = RenderWorld::of(get_world_3d());
    if (_far.empty() || !rw || rw->current_camera_count() == 0) return;
    std::array<Camera3D::DrawnView, 4> views;
    size_t seen = 0;
    for (size_t i = 0; i < rw->current_camera_count(); ++i) {
        Camera3D* cam = rw->current_camera_at(i);
        if (!cam || !cam->is_inside_tree()) continue;
        if (seen == views.size()) return;  // more views than kept here: the people stay as they are
        views[seen++] = cam->get_drawn_view();
    }
    bool changed = false;
    for (StandIn& s : _far) {
        Node3D* person = s.person.get();
        if (!person) continue;
        // Tall in any view: the person itself. A little apart both ways, so that one standing at the
        // line does not swap every frame.
        const double size = HEIGHT * glm::length(s.body.basis[1]);
        // With a limit of 20 pixels, say, a person turns into a blob below 20 and returns only at
        // 22 or more.
        const double limit = STAND_IN_PIXELS * (s.far ? 1.1 : 1.0);
        bool far = true;
        // One view in which the person is tall enough settles it. Someone outside all views
        // measures 0 and so becomes a blob.
        for (size_t i = 0; i < seen && far; ++i) far = pixels_high(views[i], s.body.origin, size) < limit;
        if (far == s.far) continue;
        s.far = far;
        person->set_visible(!far);
        changed = true;
    }
    if (!changed || !_far_bodies || !_far_heads) return;
    const int n = stood_in_count();
    MultiMesh& bodies = *_far_bodies->get_multimesh();
    MultiMesh& heads = *_far_heads->get_multimesh();
    // The instances are packed from 0 without gaps, so one person changing over can shift all that
    // follow; hence both lists are written anew, in the same order.
    bodies.set_instance_count(n);
    heads.set_instance_count(n);
    int i = 0;
    for (const StandIn& s : _far) {
        if (!s.far) continue;
        bodies.set_instance_transform(i, s.body);
        bodies.set_instance_color(i, s.coat);
        heads.set_instance_transform(i, s.head);
        heads.set_instance_color(i, s.top);
        ++i;
    }
}

// Expects the person to be placed already, because the flag's size is worked out from the hand's
// world scale. Without a skeleton, arm bone or flag model the marshal simply stays empty-handed.
void Crowd::_give_flag(Node3D* person) {
    Skeleton3D* skeleton = first_below<Skeleton3D>(person);
    char buf[256];
    std::snprintf(buf, sizeof buf, Kit::RACING_KIT, "flagCheckers");
    if (!skeleton || skeleton->find_bone("arm-right") < 0 || !file_exists(buf)) return;
    auto* hand = skeleton->create_child<BoneAttachment3D>("Flaggenhand");
    hand->set_bone_name("arm-right");
    // The bone's pose has to be current before the hand takes it over, or the scale measured next
    // would belong to another pose.
    skeleton->force_update();
    hand->pull_pose();
    double world_scale = std::max(glm::length(hand->get_global_transform().basis[0]), 1e-6);
    auto flag = Kit::spawn("flagCheckers", 1.0);
    // Dividing cancels the scale inherited from the hand: at a world scale of 0.5 the flag gets
    // 2.6 locally, which is 1.3 in the world.
    flag->set_scale(Vec3(1.3 / world_scale));
    flag->set_position(Vec3(0, -0.2 / world_scale, 0));
    hand->add_child(std::move(flag));
}

bool Crowd::_car_near() const {
    SceneTree* tree = get_tree();
    if (!tree) return false;
    // Only reads the cars, so the group's own list will do (no copy per frame).
    for (Node* n : tree->group_view("cars")) {
        auto* car = dynamic_cast<RoadUser*>(n);
        Vec3 position;
        double speed = 0.0;
        if (!car || !car->racing_at(position, speed)) continue;
        // The absolute value lets a car rolling backwards count too, while standing and crawling
        // cars draw no cheers.
        if (std::abs(speed) <= 4.0) continue;
        if (length_squared(position - _centre) < CHEER_RADIUS * CHEER_RADIUS) return true;
    }
    return false;
}

// Spreads the phases evenly from 0 to 1, both included: of five phases, number 2 gives 0.5. A
// single phase gives 0 instead of dividing by zero.
double Crowd::phase_share(int phase) { return PHASES > 1 ? double(phase) / double(PHASES - 1) : 0.0; }

// Starts a cheer for everyone, with about two phases in five jumping and the others nodding. All
// draws come before the loop, so their number does not depend on how many people there are.
void Crowd::_cheer() {
    // One draw per phase, so that people sharing a phase go on sharing their pose.
    Rng& r = _chance;
    double start[PHASES];
    bool jump[PHASES];
    for (int k = 0; k < PHASES; ++k) {
        jump[k] = r.randf() < 0.4;
        start[k] = r.randf();
    }
    for (size_t i = 0; i < _people.size(); ++i) {
        AnimationPlayer* p = _people[i].get();
        if (!p) continue;
        const int k = _phases[i];
        const char* clip = jump[k] ? "jump" : "emote-yes";
        if (!p->has_animation(clip)) continue;
        p->play(clip, 0.2);
        // Starts within the first 0.4 seconds, or within the whole clip if it is shorter: a draw
        // of 0.5 on a long clip begins at 0.2.
        p->seek(start[k] * std::min(0.4, p->get_animation_length(clip)));
    }
}

// Takes everyone back to idling, again with one start per phase so that shared poses stay shared.
void Crowd::_idle() {
    Rng& r = _chance;
    double start[PHASES];
    for (double& s : start) s = r.randf();
    for (size_t i = 0; i < _people.size(); ++i) {
        AnimationPlayer* p = _people[i].get();
        if (!p || !p->has_animation("idle")) continue;
        p->play("idle", 0.4);
        p->seek(start[_phases[i]] * std::min(0.4, p->get_animation_length("idle")));
    }
}

void Crowd::_process(double delta) {
    if (_people.empty()) return;
    _update_stand_ins();
    // Runs down on every frame, cheering or not, so the gap is measured from the last sound.
    _sound_wait = std::max(0.0, _sound_wait - delta);
    _check_timer -= delta;
    if (_check_timer <= 0.0) {
        _check_timer = CHECK_INTERVAL;
        if (_car_near()) {
            // Only a crowd at rest starts a cheer. While one is running, a car nearby just renews
            // the time below, and the clips are not restarted at every check.
            if (_cheer_time <= 0.0) {
                _cheer();
                if (!_flag && _people.size() >= 4 && _sound_wait <= 0.0) {
                    if (Sfx* sfx = Sfx::instance()) sfx->play_at("crowd_cheer", _centre + Vec3(0, 1, 0), -6.0, 64.0);
                    ++_sounds;
                    // The gap and the count apply even when there is no Sfx to play the sound.
                    _sound_wait = CHEER_SOUND_GAP;
                }
            }
            // Set again at each check that finds a car, so the cheering outlasts the last such
            // check by this long.
            _cheer_time = CHEER_TIME;
        }
    }
    if (_cheer_time > 0.0) {
        _cheer_time -= delta;
        // Reached once per cheer, as the time is then held at 0 until a car comes near again.
        if (_cheer_time <= 0.0) {
            _cheer_time = 0.0;
            _idle();
        }
    }
}
