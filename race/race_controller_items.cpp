// The race's items and hazards: the rows of item boxes, what a car gets from a box, and the
// race's answers to a car's drone and hits. The projectiles and the specials join here.
#include "core/game.h"
#include "core/sfx.h"
#include "items/item_odds.h"
#include "items/item_row.h"
#include "items/item_row_spots.h"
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
    racer.car->drone_launched.connect(this, [this, r] { _launch_drone(*r); });
    racer.car->hit_taken.connect(this, [this, r] { _on_hit(*r); });
    // Rockets, bombs, specials and screen tints connect here with their projectiles and effects.
}

Racer* RaceController::_racer_of(const ArcadeCar* car) {
    for (auto& r : _racers)
        if (r->car == car) return r.get();
    return nullptr;
}

void RaceController::_on_item_picked(ArcadeCar* car, bool bomb, const Vec3& where) {
    Racer* r = _racer_of(car);
    if (!r || r->finished) return;
    Sfx* sfx = Sfx::instance();
    if (bomb) {
        if (sfx) sfx->play_at("crash", where);
        car->take_hit();
        return;
    }
    if (sfx) sfx->play_at("pickup", where);
    _give_drawn_item(*r);
    if (car->vehicle_trait == "paketdienst" && _rng.randf() < ArcadeCar::PARCEL_CHANCE) _give_drawn_item(*r);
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
    // No drone is alive while the projectile is missing, so only the pause holds a second one back.
    const bool drone_free = race_clock - last_drone > ItemOdds::drone_pause(lead, game.difficulty);
    const int place = std::max(r.place - finished_count, 1);
    const ItemWeights weights =
        ItemOdds::weights(*r.car, place, running, gap, lead, drone_free, game.difficulty, game.weapons);
    const std::string key = ItemRow::pick_weighted(weights, _rng);
    if (!key.empty()) r.car->give_item(key);  // a full car refuses; the box is used up all the same
}

void RaceController::_launch_drone(Racer& racer) {
    (void)racer;
    // The drone projectile joins here; its launch time already holds the next one back.
    last_drone = race_clock;
}

void RaceController::_on_hit(Racer& racer) {
    if (racer.is_ai || racer.finished) return;
    _flash_message(racer, "GETROFFEN!");
}
