// The race's items and hazards: the rows of item boxes, what a car gets from a box, and the
// race's answers to a car's drone and hits. The projectiles and the specials join here.
#include "core/game/game.h"
#include "core/audio/sfx.h"
#include "items/bomb.h"
#include "items/drone.h"
#include "items/item_odds.h"
#include "items/item_row.h"
#include "items/item_row_spots.h"
#include "items/rocket.h"
#include "items/special_use.h"
#include "race/race_controller.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <algorithm>

void RaceController::_place_item_rows() {
    if (!track || !world) return;
    for (double spot : ItemRowSpots::spots(*track)) {
        auto* row = world->add_child(std::make_unique<ItemRow>());
        // On the centre line, facing the curve's own direction in either race direction.
        row->setup(track->transform_at(finish + spot), _rng.randi());
        row->picked.connect(this, [this](ArcadeCar* car, bool bomb, Vec3 where) { _on_item_picked(car, bomb, where); });
        item_rows.push_back(row);
    }
}

void RaceController::_connect_items(Racer& racer) {
    Racer* r = &racer;
    racer.car->fired.connect(this, [this, r] { _fire_rocket(*r); });
    racer.car->bomb_thrown.connect(this, [this, r](bool backwards) { _throw_bomb(backwards, *r); });
    racer.car->drone_launched.connect(this, [this, r] { _launch_drone(*r); });
    racer.car->hit_taken.connect(this, [this, r] { _on_hit(*r); });
    racer.car->special_used.connect(this, [this, r](const std::string& kind) {
        if (world && r->car) SpecialUse::use(kind, r->car, _all_cars, {}, world, track);
    });
}

Racer* RaceController::_racer_of(const ArcadeCar* car) { return record_of(_racers, car); }

void RaceController::_on_item_picked(ArcadeCar* car, bool bomb, const Vec3& where) {
    Racer* r = _racer_of(car);
    if (!r || r->finished) return;
    _open_box(car, bomb, where, [this, r] { _give_drawn_item(*r); });
}

void RaceController::_give_drawn_item(Racer& r) {
    const Game& game = Game::instance();
    // Progress of the leader and of the second among those still racing.
    const double none = -std::numeric_limits<double>::infinity();
    double top = none, second = none;
    int running = 0;
    for (auto& x : _racers) {
        if (x->finished) continue;
        ++running;
        if (x->progress > top) {
            second = top;
            top = x->progress;
        } else if (x->progress > second) {
            second = x->progress;
        }
    }
    if (running == 0) return;
    const double gap = std::max(top - r.progress, 0.0) / ItemOdds::METERS_PER_SECOND;
    const double lead = running >= 2 ? (top - second) / ItemOdds::METERS_PER_SECOND : 0.0;
    const bool free = drone_free(lead);
    const int place = std::max(r.place - finished_count, 1);
    const ItemWeights weights =
        ItemOdds::weights(*r.car, place, running, gap, lead, free, game.difficulty, game.weapons);
    const std::string key = ItemRow::pick_weighted(weights, _rng);
    if (!key.empty()) r.car->give_item(key);  // a full car refuses; the box is used up all the same
}

bool RaceController::drone_free(double lead) const {
    if (live_drone && !live_drone->is_done()) return false;
    return race_clock - last_drone > ItemOdds::drone_pause(lead, Game::instance().difficulty);
}

void RaceController::_fire_rocket(Racer& racer) {
    if (!world || !racer.car) return;
    auto* rocket = world->add_child(std::make_unique<Rocket>());
    rocket->launch(racer.car, _all_cars, track, direction);
    if (Sfx* sfx = Sfx::instance()) sfx->play_at("launch", rocket->get_global_position());
    _boom_on(rocket->exploded);
}

void RaceController::_throw_bomb(bool backwards, Racer& racer) {
    if (!world || !racer.car) return;
    world->add_child(std::make_unique<Bomb>())->launch(racer.car, _all_cars, backwards);
}

ArcadeCar* RaceController::_leading_car() {
    Racer* best = nullptr;
    for (auto& x : _racers)
        if (!x->finished && (!best || x->place < best->place)) best = x.get();
    return best ? best->car : nullptr;
}

void RaceController::_launch_drone(Racer& racer) {
    if (!world || !racer.car) return;
    auto* drone = world->add_child(std::make_unique<Drone>());
    drone->leader = [this] { return _leading_car(); };
    drone->launch(racer.car, _all_cars, track, direction);
    _boom_on(drone->exploded);
    drone->warn.connect(this, [this](ArcadeCar* target) {
        for (auto& x : _racers)
            if (!x->is_ai && x->car == target) {
                _flash_message(*x, "ACHTUNG – DROHNE!");
                if (Sfx* s = Sfx::instance()) s->play("beep");
            }
    });
    // A drone held from before may still go up while another flies: the one in the air counts.
    if (!live_drone || live_drone->is_done()) live_drone = drone;
    last_drone = race_clock;
}

void RaceController::_on_hit(Racer& racer) {
    if (racer.is_ai || racer.finished) return;
    _flash_message(racer, "GETROFFEN!");
}
