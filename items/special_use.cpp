/*
 * Turns a special's key into its effect on the cars: `use` checks its arguments, gathers the cars
 * that may be hit through `enemies`, and either acts within the call or passes the key to a new
 * SpecialAction. The horn and the spring landing share `shockwave` for their push, while the flash
 * and the pulse measure distance themselves. The spring is split in time: the jump starts at once
 * and the push waits for the user's `landed` signal, so cars and world are held as references
 * until then. `tint` stands apart from this and works on a display node.
 */
#include "items/special_use.h"

#include "core/audio/sfx.h"
#include "engine/render/mesh_instance_3d.h"
#include "engine/ui/control.h"
#include "engine/render/standard_material.h"
#include "engine/render/torus_mesh.h"
#include "engine/scene/node_ref.h"
#include "items/car_handles.h"
#include "items/screen_tint.h"
#include "items/special_action.h"
#include "toolkit/special_fx.h"
#include "vehicle/arcade_car.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cmath>

namespace {

// Callers test the result before playing, so the effects still run when there is no Sfx instance.
Sfx* sfx() { return Sfx::instance(); }

bool holds(const std::vector<ArcadeCar*>& list, const ArcadeCar* car) {
    return std::find(list.begin(), list.end(), car) != list.end();
}

void dust(Node* world, const Vec3& at) {
    SpecialFx::burst(world, at + Vec3(0, 0.4, 0), "smoke_04", 3.2, Color(0.85f, 0.8f, 0.68f, 0.8f),
                     Color(0.75f, 0.7f, 0.6f, 0.0f), 14, 0.8, 7.0, false, 1.0);
}

// Six loops under the car's model that stretch out and back, then go.
class SpringCoil : public Node3D {
public:
    // Seconds to stretch and to return; the node frees itself after their sum, 0.63 s.
    static constexpr double OUT = 0.18, BACK = 0.45;
    SpringCoil() : Node3D("Sprungfeder") {
        auto metal = std::make_shared<StandardMaterial>();
        metal->albedo_color = Color(0.82f, 0.84f, 0.88f);
        metal->metallic = 0.8;
        metal->roughness = 0.3;
        auto mesh = TorusMesh::create(0.42, 0.6);
        mesh->set_rings(18);
        mesh->set_ring_segments(8);
        for (int k = 1; k <= 6; ++k) {
            auto* loop = create_child<MeshInstance3D>("Windung" + std::to_string(k));
            loop->set_mesh(mesh);
            loop->set_material_override(metal);
            loop->rotate_x(0.16);
            _loops.push_back(loop);
        }
        _place();
    }
    void _physics_process(double delta) override {
        _age += delta;
        if (_age >= OUT + BACK) {
            queue_free();
            return;
        }
        _place();
    }
    // Climbs evenly from 0.2 to 2.6 during OUT, then sinks back to 0.2 during BACK. At 0.09 s it
    // is 0.2 + 1.2 = 1.4, and at 0.405 s, halfway back, 2.6 - 1.2 = 1.4 again. The min stops it
    // from falling below 0.2.
    double stretch() const {
        if (_age < OUT) return 0.2 + 2.4 * _age / OUT;
        return 2.6 - 2.4 * std::min((_age - OUT) / BACK, 1.0);
    }

private:
    // Spaces the loops evenly downwards from y = 0.3: at a stretch of 2.4 the third loop sits at
    // 0.3 - 2.4 * 3 / 6 = -0.9. x and z stay as they are.
    void _place() {
        const double a = stretch();
        for (int k = 1; k <= 6; ++k) {
            Vec3 p = _loops[k - 1]->get_position();
            p.y = 0.3 - a * k / 6.0;
            _loops[k - 1]->set_position(p);
        }
    }
    double _age = 0.0;
    std::vector<MeshInstance3D*> _loops;
};

void speed_camera(ArcadeCar* user, const std::vector<ArcadeCar*>& foes, Node* world) {
    const Vec3 forward = -user->car_mesh->get_global_transform().basis[2];
    const Vec3 centre = user->ball->get_global_position();
    const Vec3 lamp = centre + Vec3(0, 1.5, 0);
    if (sfx()) sfx()->play_at("zap", centre, 4.0);
    // A car pointing almost straight up or down has no usable heading, so the cone is left out;
    // the glows and the hits below still happen.
    if (glm::length(flat(forward)) > 1e-3) SpecialFx::flash_cone(world, lamp, forward, 14.0, 0.15);
    SpecialFx::glow(world, lamp, "star_06", 8.0, Color(1, 1, 1), 0.15);
    SpecialFx::glow(world, lamp + Vec3(-0.7, 0, 0), "flare_01", 2.5, Color(0.3f, 0.45f, 1.0f), 0.4);
    SpecialFx::glow(world, lamp + Vec3(0.7, 0, 0), "flare_01", 2.5, Color(1.0f, 0.2f, 0.2f), 0.4);
    SpecialFx::light_flash(world, lamp, Color(1, 1, 1), 6.0, 24.0, 0.14);
    for (ArcadeCar* foe : foes) {
        const Vec3 to = foe->ball->get_global_position() - centre;
        const double d = glm::length(to);
        // The lower bound also keeps the division by d in the next test valid.
        if (d >= SpecialUse::FLASH_REACH || d < 1e-6) continue;
        // The dot product of two unit vectors is the cosine of the angle between them, so 0.5
        // admits foes up to 60° to either side of forward. One at 45° gives 0.71 and is hit, one
        // at 70° gives 0.34 and is passed over.
        if (glm::dot(to / d, forward) <= SpecialUse::FLASH_CONE) continue;
        if (!foe->slow_down(SpecialUse::FLASH_SLOW)) continue;
        // `tint` picks the blinding overlay for exactly this opaque white; any other colour would
        // just fade.
        foe->screen_tint.emit(Color(1, 1, 1, 1), SpecialUse::FLASH_BLIND_TIME);
        SpecialFx::glow(world, foe->ball->get_global_position() + Vec3(0, 1, 0), "star_06", 2.4, Color(1, 1, 1), 0.2);
    }
}

void emp_pulse(ArcadeCar* user, const std::vector<ArcadeCar*>& foes, Node* world) {
    const Vec3 centre = user->ball->get_global_position();
    const Color blue(0.4f, 0.8f, 1.0f);
    if (sfx()) {
        sfx()->play_at("zap", centre, 6.0);
        sfx()->play_at("power_off", centre, 3.0);
    }
    SpecialFx::energy_wave(world, centre + Vec3(0, 0.2, 0), SpecialUse::EMP_REACH);
    SpecialFx::ground_ring(world, centre, blue, SpecialUse::EMP_REACH, 0.5);
    const Vec3 up = centre + Vec3(0, 1, 0);
    SpecialFx::glow(world, up, "spark_02", 3.0, blue, 0.5);
    SpecialFx::glow(world, up, "circle_05", 3.5, blue, 0.35);
    SpecialFx::burst(world, up, "spark_02", 0.55, Color(0.7f, 0.9f, 1, 1), Color(0.3f, 0.6f, 1, 0), 12, 0.45, 10.0,
                     true);
    SpecialFx::light_flash(world, centre, blue, 3.0, 15.0, 0.4);
    for (ArcadeCar* foe : foes) {
        // Distance alone counts here, so foes behind the user are hit too. Unlike the flash, the
        // crackle does not depend on what slow_down returns.
        if (glm::length(foe->ball->get_global_position() - centre) >= SpecialUse::EMP_REACH) continue;
        foe->strip_powers();
        foe->slow_down(SpecialUse::EMP_SLOW);
        SpecialFx::crackle(foe, SpecialUse::EMP_SLOW);
    }
}

void spring(ArcadeCar* user, const std::vector<ArcadeCar*>& cars, const std::vector<ArcadeCar*>& friends,
            Node* world) {
    dust(world, user->car_mesh->get_global_position());
    // As a child of the model the coil moves with the car, and it removes itself.
    user->car_mesh->add_child(std::make_unique<SpringCoil>());
    user->spring_jump();
    // The foes are taken at the landing; cars that left by then are skipped.
    CarHandles::List all = CarHandles::of(cars), mates = CarHandles::of(friends);
    // The world can be gone before the car lands, so it is held by reference as well.
    NodeRef<Node> where(world);
    user->landed.connect(
        user,
        [user, all, mates, where](double) {
            Node* w = where.get();
            // Without a world or a body there is no place for the landing, and the push is
            // dropped.
            if (!w || !user->ball) return;
            std::vector<ArcadeCar*> now, pals;
            for (const auto& r : all)
                if (ArcadeCar* c = r.get()) now.push_back(c);
            for (const auto& r : mates)
                if (ArcadeCar* c = r.get()) pals.push_back(c);
            if (sfx()) sfx()->play_at("thud", user->ball->get_global_position(), 2.0);
            dust(w, user->car_mesh->get_global_position());
            // The foes are filtered again at this moment, so a car that turned invisible during
            // the jump is spared. The centre is the landing point, not the take-off.
            SpecialUse::shockwave(user, SpecialUse::enemies(user, now, pals), w, SpecialUse::LANDING_REACH,
                                  SpecialUse::LANDING_PUSH, Color(0.95f, 0.9f, 0.75f));
        },
        CONNECT_ONE_SHOT);
}

}  // namespace

// Null entries in `cars` are dropped. The test for `ball` is what allows the effects to read
// foe->ball without checking it again.
std::vector<ArcadeCar*> SpecialUse::enemies(const ArcadeCar* user, const std::vector<ArcadeCar*>& cars,
                                            const std::vector<ArcadeCar*>& friends) {
    std::vector<ArcadeCar*> out;
    for (ArcadeCar* c : cars)
        if (c && c != user && c->ball && c->is_visible() && !holds(friends, c)) out.push_back(c);
    return out;
}

void SpecialUse::shockwave(ArcadeCar* user, const std::vector<ArcadeCar*>& foes, Node* world, double reach,
                           double push, const Color& color) {
    const Vec3 centre = user->ball->get_global_position();
    SpecialFx::ground_ring(world, centre, color, reach, 0.45);
    for (ArcadeCar* foe : foes) {
        // The push has the same strength anywhere inside the reach; the offset gives just its
        // direction. A foe 3 m to the side and 4 m ahead has d = 5 and is pushed along (0.6, 0.8).
        // Nearly coincident cars have no dependable direction and are skipped.
        const Vec3 offset = flat(foe->ball->get_global_position() - centre);
        const double d = glm::length(offset);
        if (d >= reach || d <= 0.1) continue;
        foe->push_away(offset / d, push);
    }
}

void SpecialUse::use(const std::string& kind, ArcadeCar* car, const std::vector<ArcadeCar*>& cars,
                     const std::vector<ArcadeCar*>& friends, Node* world, const RaceTrack* track) {
    // Unknown keys (a fault or a network message) and cars without a body do nothing at all.
    if (!car || !car->ball || !car->car_mesh || !world || !Specials::INFO.contains(kind)) return;
    // The flash, the horn and the pulse use this list. The spring and SpecialAction take the
    // unfiltered lists, since their targets are chosen later.
    const std::vector<ArcadeCar*> foes = enemies(car, cars, friends);
    const Vec3 centre = car->ball->get_global_position();
    if (kind == "blitzer") {
        speed_camera(car, foes, world);
    } else if (kind == "hupkonzert") {
        if (sfx()) sfx()->play_at("horn", centre, 3.0);
        const Color ring(1, 0.85f, 0.5f, 0.42f);
        SpecialFx::ground_ring(world, centre, ring, 0.8 * HORN_REACH, 0.45, 0.12);
        SpecialFx::ground_ring(world, centre, ring, 0.8 * HORN_REACH, 0.45, 0.24);
        shockwave(car, foes, world, HORN_REACH, HORN_PUSH, Color(1, 0.85f, 0.2f));
    } else if (kind == "emp") {
        emp_pulse(car, foes, world);
    } else if (kind == "turbo") {
        car->start_boost(TURBO_TIME);
    } else if (kind == "wheelie") {
        car->start_wheelie();
    } else if (kind == "sprungfeder") {
        spring(car, cars, friends, world);
    } else {
        auto* action = world->add_child(std::make_unique<SpecialAction>());
        action->start(kind, car, cars, friends, track != nullptr);
    }
}

void SpecialUse::tint(Node* hud, const Color& color, double seconds) {
    // The finite test is needed for NaN, which would pass the comparison with zero.
    if (!hud || !std::isfinite(seconds) || seconds <= 0.0) return;
    if (color.r == 1.0f && color.g == 1.0f && color.b == 1.0f && color.a == 1.0f) {
        // A running blind is found by its name. queue_free leaves the old node in place for the
        // moment, so it is renamed first to keep the name free for its successor.
        if (Node* old = hud->get_node_or_null(FlashBlind::NAME)) {
            // Gone from the screen now; the new one takes its name.
            old->set_name("WeaponFlashBlindAlt");
            if (auto* c = dynamic_cast<Control*>(old)) c->set_visible(false);
            old->queue_free();
        }
        hud->add_child(std::make_unique<FlashBlind>(seconds));
        return;
    }
    // Coloured tints do not look for an earlier one, so several can overlap.
    hud->add_child(std::make_unique<ScreenTint>(color, seconds));
}
