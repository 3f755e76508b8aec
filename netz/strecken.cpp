/*
 * Answers the online race's questions about a track by passing them to RaceRules, ItemRowSpots and
 * the track table. Table lookups go through gueltig first, so a bad index yields an empty string
 * or the default laps. The bodies found by bewegliche_teile are the input of teile_zustand, which
 * keeps their order, so an entry is known by its position alone.
 */
#include "netz/strecken.h"

#include "core/game/game.h"
#include "engine/physics/rigid_body_3d.h"
#include "items/item_row_spots.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

namespace {

// Depth first: a body comes before the bodies below it, and the search goes on beneath it. The
// starting node itself is not tested.
void koerper_sammeln(const Node* knoten, std::vector<RigidBody3D*>& out) {
    for (Node* kind : knoten->get_children()) {
        if (auto* k = dynamic_cast<RigidBody3D*>(kind)) out.push_back(k);
        koerper_sammeln(kind, out);
    }
}

}  // namespace

// Compared at 64 bits, so a large index is refused before it is cast for the table.
bool Strecken::gueltig(int64_t index) { return index >= 0 && index < int64_t(Game::TRACKS.size()); }

std::string Strecken::szene(int index) { return gueltig(index) ? Game::TRACKS[size_t(index)].scene : std::string(); }

std::string Strecken::name_von(int64_t index) { return gueltig(index) ? Game::TRACKS[size_t(index)].name : std::string(); }

int Strecken::runden(int index) {
    if (!gueltig(index)) return Game::DEFAULT_LAPS;
    // A track without a lap count of its own gets the default too.
    return Game::TRACKS[size_t(index)].laps.value_or(Game::DEFAULT_LAPS);
}

void Strecken::auto_einrichten(ArcadeCar& car, const RaceTrack& track) { RaceRules::fit_car(car, track); }

Transform3D Strecken::startplatz(const RaceTrack& track, int platz, double richtung, double hoehe) {
    // Online every place has its lane, even a lone car's: the grid is the full field's.
    return RaceRules::grid_pose(track, platz, Game::MAX_DRIVERS, richtung, hoehe);
}

double Strecken::offset_seit_linie(const RaceTrack& track, const ArcadeCar& car, double ziel_offset, double richtung,
                                   double laenge) {
    // Without a ball there is no position to measure, so the car counts as on the line.
    if (!car.ball) return 0.0;
    return RaceRules::since_line(track.closest_offset(car.ball->get_global_position()), ziel_offset, richtung, laenge);
}

bool Strecken::abseits(const RaceTrack& track, const ArcadeCar& car) {
    if (!car.ball) return false;
    const Vec3 p = car.ball->get_global_position();
    // The point of the track nearest to the ball, against which the distance is judged.
    const Vec3 n = track.transform_at(track.closest_offset(p)).origin;
    return RaceRules::is_off_track(p, n, track.off_track_limit, track.lagoon);
}

std::vector<RigidBody3D*> Strecken::bewegliche_teile(const RaceTrack& track) {
    std::vector<RigidBody3D*> out;
    koerper_sammeln(&track, out);
    return out;
}

VariantArray Strecken::teile_zustand(const std::vector<RigidBody3D*>& teile) {
    VariantArray out;
    out.reserve(teile.size());
    for (const RigidBody3D* k : teile) {
        const Transform3D& g = k->get_global_transform();
        out.push_back(VariantArray{g.origin, quat_from_basis(g.basis)});
    }
    return out;
}

std::vector<double> Strecken::kapsel_stellen(const RaceTrack& track) { return ItemRowSpots::spots(track); }
