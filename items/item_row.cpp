/*
 * Builds and runs a row of boxes that cars collect by driving through them. setup creates the
 * nodes for each lane; a body entering a trigger goes through _on_body_entered to _take, which
 * hides the box and starts its wait, and _process counts that down until _respawn brings it back
 * with a newly chosen kind. In passive mode nothing returns by itself: set_box applies the state
 * given from outside. Each path that shows or hides a box must end in _refresh_positions, because
 * the autopilots' lists are copies.
 */
#include "items/item_row.h"

#include "engine/physics/area_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/render/quad_mesh.h"
#include "engine/render/standard_material.h"
#include "engine/scene/scene_tree.h"
#include "items/item_capsule.h"
#include "toolkit/special_fx.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

namespace {

Color box_color(bool trap) { return Color::html(trap ? ItemRow::RED : ItemRow::GREEN); }

Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// The beam and the ground ring of every box of a kind are one mesh and one material each, so that
// the boxes' beams (and rings) can be drawn together.
struct BoxGlow {
    std::shared_ptr<QuadMesh> beam_mesh = QuadMesh::create(Vec2(1.8, ItemRow::BEAM_HEIGHT));
    std::shared_ptr<QuadMesh> ring_mesh = QuadMesh::create(Vec2(2.15, 2.15));
    std::shared_ptr<StandardMaterial> beams[2], rings[2];  // item box, trap box
    BoxGlow() {
        for (int trap = 0; trap < 2; ++trap) {
            const Color c = box_color(trap == 1);
            auto beam = SpecialFx::material("circle_05");
            beam->vertex_color_use_as_albedo = false;
            beam->billboard_mode = StandardMaterial::BillboardMode::FIXED_Y;
            beam->billboard_keep_scale = true;
            beam->albedo_color = with_alpha(c, 0.045f);
            beams[trap] = beam;
            auto ring = SpecialFx::material("circle_02", true);
            ring->vertex_color_use_as_albedo = false;
            ring->albedo_color = with_alpha(c, 0.16f);
            rings[trap] = ring;
        }
    }
};

const BoxGlow& box_glow() {
    static const BoxGlow glow;
    return glow;
}

}  // namespace

void ItemRow::setup(const Transform3D& spot) { setup(spot, SceneTree::rng_of(this).randi()); }

void ItemRow::setup(const Transform3D& spot, uint64_t seed) {
    _rng.set_seed(seed);
    set_transform(spot);
    for (Box& b : _boxes) remove_child(b.trigger);
    _boxes.clear();
    const int trap_lane = int(_rng.randi_range(0, BOXES - 1));
    _boxes.reserve(BOXES);
    // Either list may have to hold the whole row, since set_box can make any box a trap; with this
    // room _refresh_positions never has to allocate.
    _bombs.reserve(BOXES);
    _greens.reserve(BOXES);
    for (int i = 0; i < BOXES; ++i) {
        Box box;
        auto* trigger = create_child<Area3D>("Box" + std::to_string(i + 1));
        trigger->set_position(Vec3(LANES[size_t(i)], HEIGHT, 0.0));
        trigger->set_collision_layer(0);
        trigger->set_collision_mask(1);
        trigger->set_monitorable(false);
        trigger->create_child<CollisionShape3D>("Form")->set_shape(Shape3D::box(Vec3(1.9, 2.4, 1.9)));
        box.trigger = trigger;
        box.holder = trigger->create_child<Node3D>("Blase");

        auto* beam = trigger->create_child<MeshInstance3D>("Lichtsaeule");
        beam->set_mesh(box_glow().beam_mesh);
        // The quad is centred on its node: 1.1 - 1.3 = -0.2 from the trigger puts its middle 1.1
        // above the row's origin, so the beam spans 0 to 2.2.
        beam->set_position(Vec3(0.0, BEAM_HEIGHT * 0.5 - HEIGHT, 0.0));
        beam->set_cast_shadow(false);
        box.beam = beam;

        auto* ring = trigger->create_child<MeshInstance3D>("Bodenring");
        ring->set_mesh(box_glow().ring_mesh);
        ring->set_position(Vec3(0.0, 0.12 - HEIGHT, 0.0));
        ring->set_rotation(Vec3(-M_PI * 0.5, 0.0, 0.0));
        ring->set_cast_shadow(false);
        box.ring = ring;

        _boxes.push_back(std::move(box));
        _set_kind(_boxes.back(), i == trap_lane);
        trigger->body_entered.connect(this, [this, i](Node* body) { _on_body_entered(i, body); });
    }
    _refresh_positions();
}

// Swaps the capsule and the glow materials to match the kind. It neither shows the box nor updates
// the position lists; callers see to that.
void ItemRow::_set_kind(Box& box, bool trap) {
    box.bomb = trap;
    while (box.holder->get_child_count() > 0) box.holder->remove_child(box.holder->get_child(0));
    box.holder->add_child(ItemCapsule::create(trap));
    box.beam->set_material_override(box_glow().beams[trap ? 1 : 0]);
    box.ring->set_material_override(box_glow().rings[trap ? 1 : 0]);
}

// Walks along the weights until the roll is used up. With weights A 1 and B 3 and a roll of 0.5,
// left starts at 2, falls to 1 after A and to -2 after B, so B is returned; a roll of 0.25 leaves
// exactly 0 after A and still gives A. If no weight is above 0, the total is 0 and the first key
// comes back.
std::string ItemRow::pick_at(const ItemWeights& weights, double roll) {
    if (weights.empty()) return std::string();
    double total = 0.0;
    for (const auto& [key, w] : weights) total += std::max(w, 0.0);
    double left = roll * total;
    for (const auto& [key, w] : weights) {
        left -= std::max(w, 0.0);
        if (left <= 0.0) return key;
    }
    // For a roll below 1 this is reached only if rounding leaves a tiny rest after the last
    // weight.
    return weights[0].first;
}

std::string ItemRow::pick_weighted(const ItemWeights& weights, Rng& rng) { return pick_at(weights, rng.randf()); }

void ItemRow::_on_body_entered(int index, Node* body) {
    if (!_valid(index) || !body) return;
    Box& box = _boxes[size_t(index)];
    // A hidden box can still report bodies, as monitoring goes off late in _take and not at all in
    // passive mode.
    if (!box.trigger->is_visible()) return;
    auto* car = dynamic_cast<ArcadeCar*>(body->get_parent());
    if (!car || !car->is_visible()) return;
    // A passive row only shows the touch at once and reports it; no wait is started, so the box
    // stays hidden until set_box shows it again.
    if (passive) {
        if (car != own_car.get()) return;
        _burst(box);
        box.trigger->set_visible(false);
        _refresh_positions();
        touched.emit(index, box.bomb);
        return;
    }
    if (car->puppet) return;
    _take(index, car);
}

void ItemRow::_take(int index, ArcadeCar* car) {
    Box& box = _boxes[size_t(index)];
    _burst(box);
    box.trigger->set_visible(false);
    box.trigger->set_monitoring(false);  // takes effect at the end of the step; hidden already stops a second car
    box.wait = RESPAWN_TIME;
    _refresh_positions();
    // Kind and place are read before the signals go out, so that picked still describes the taken
    // box if a box_changed handler alters the row.
    const bool trap = box.bomb;
    const Vec3 where = box.trigger->get_global_position();
    box_changed.emit(index, false, trap);
    picked.emit(car, trap, where);
}

void ItemRow::_burst(const Box& box) {
    Node* parent = get_parent();
    if (!parent) return;
    const Color c = box_color(box.bomb);
    const Vec3 at = box.holder->get_global_position();
    SpecialFx::burst(parent, at, "star_06", 0.16, c, with_alpha(c, 0.0f), 6, 0.38, 1.6, true, -0.3);
    SpecialFx::glow(parent, at, "circle_02", 1.7, with_alpha(c, 0.32f), 0.28);
}

// Lets a trap return only while no other box carries the flag. A taken trap keeps its flag while
// hidden, so a box returning before it becomes green. The 0.5 draw is made only when it can
// matter, which is part of the sequence a seed repeats.
void ItemRow::_respawn(int index) {
    Box& box = _boxes[size_t(index)];
    bool other_trap = false;
    for (int j = 0; j < int(_boxes.size()); ++j)
        if (j != index && _boxes[size_t(j)].bomb) other_trap = true;
    const bool trap = !other_trap && _rng.randf() < 0.5;
    box.wait = 0.0;
    _set_kind(box, trap);
    box.trigger->set_visible(true);
    box.trigger->set_monitoring(true);
    _refresh_positions();
    box_changed.emit(index, true, trap);
}

bool ItemRow::take_box(int index, ArcadeCar* car) {
    if (!_valid(index) || !_boxes[size_t(index)].trigger->is_visible()) return false;
    _take(index, car);
    return true;
}

std::vector<std::pair<bool, bool>> ItemRow::states() const {
    std::vector<std::pair<bool, bool>> out;
    out.reserve(_boxes.size());
    for (const Box& b : _boxes) out.emplace_back(b.trigger->is_visible(), b.bomb);
    return out;
}

void ItemRow::set_box(int index, bool shown, bool bomb) {
    if (!_valid(index)) return;
    Box& box = _boxes[size_t(index)];
    const bool visible = box.trigger->is_visible();
    if (shown) {
        if (bomb != box.bomb || !visible) _set_kind(box, bomb);
        box.trigger->set_visible(true);
    } else {
        // Stops a second burst when the box is already hidden, as after the own car's touch. The
        // given kind is not stored for a hidden box.
        if (!visible) return;
        _burst(box);
        box.trigger->set_visible(false);
    }
    _refresh_positions();
}

void ItemRow::_process(double delta) {
    _time += delta;
    const double t = _time;
    for (int i = 0; i < int(_boxes.size()); ++i) {
        Box& box = _boxes[size_t(i)];
        const double k = double(i);
        box.holder->set_rotation(Vec3(0.055 * std::sin(1.4 * t + k), 0.65 * t + k, 0.055 * std::cos(1.2 * t + k)));
        box.holder->set_position(Vec3(0.0, HOVER + 0.15 * std::sin(2.5 * t + k), 0.0));
        const double omega = box.bomb ? 7.0 : 3.5;
        // Maps the sine to 0..1, so the ring grows by up to 12 percent; a trap pulses twice as
        // fast.
        const double p = 0.5 + 0.5 * std::sin(omega * t + k);
        // The ring is a quad turned flat: its own X and Y lie on the road.
        box.ring->set_scale(Vec3(1.0 + 0.12 * p, 1.0 + 0.12 * p, 1.0));
        if (!passive && box.wait > 0.0) {
            box.wait -= delta;
            if (box.wait <= 0.0) _respawn(i);
        }
    }
}

// Stores world positions as they are now: moving the row after setup leaves the lists behind until
// a box next changes.
void ItemRow::_refresh_positions() {
    _bombs.clear();
    _greens.clear();
    for (const Box& b : _boxes)
        if (b.trigger->is_visible()) (b.bomb ? _bombs : _greens).push_back(b.trigger->get_global_position());
}

// An index outside the row gets a neutral answer from these getters: false, 0.0 or null.
bool ItemRow::is_shown(int index) const { return _valid(index) && _boxes[size_t(index)].trigger->is_visible(); }
bool ItemRow::is_trap(int index) const { return _valid(index) && _boxes[size_t(index)].bomb; }
double ItemRow::wait_of(int index) const { return _valid(index) ? _boxes[size_t(index)].wait : 0.0; }
Node3D* ItemRow::holder_of(int index) const { return _valid(index) ? _boxes[size_t(index)].holder : nullptr; }
Area3D* ItemRow::trigger_of(int index) const { return _valid(index) ? _boxes[size_t(index)].trigger : nullptr; }
