// The cars of a race on the server: building and parking them, players' inputs and poses (the
// puppet follows what its client reports, checked for plausibility), the bots' resets and the
// snapshot every client mirrors.
#include "netz/rennen_server.h"

#include "battle/arenas/battle_arena.h"
#include "battle/battle_rules.h"
#include "core/game/tuning.h"
#include "engine/scene/scene_tree.h"
#include "items/item_row.h"
#include "netz/items_server.h"
#include "netz/kern/raum.h"
#include "netz/ki_protokoll.h"
#include "netz/strecken.h"
#include "race/course_line.h"
#include "race/followed_course.h"
#include "track/race_track.h"
#include "vehicle/ai_driver.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cmath>

namespace {

using Grenzen::PLAUSIBEL_TICKS_MAX, Grenzen::PLAUSIBEL_ZUGABE, Grenzen::RUECKHOL_TOLERANZ;
const Vec3 PARKPLATZ{0.0, -500.0, 0.0};

// Needed ahead of the limit checks: a comparison with NaN is false, so a NaN position would pass a
// test of the form "greater than allowed".
bool endlich(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// --- Building and parking

void RennenServer::_auto_bauen(Teilnehmer& t, int startplatz, int anzahl) {
    // The track's grid is always the full field's; an arena spreads the fighters over its spots.
    if (!_arena && (!_strecke || !_linie)) return;
    std::unique_ptr<ArcadeCar> neu = ArcadeCar::instantiate_scene();
    neu->vehicle_id = t.wahl.fahrzeug;
    if (_arena) {
        neu->set_transform(_kampfplatz(startplatz, anzahl));
    } else {
        Strecken::auto_einrichten(*neu, *_strecke);
        neu->set_transform(Strecken::startplatz(*_strecke, startplatz, _richtung, Strecken::NEUE_AUTOS_HOEHE));
    }
    neu->device.clear();
    neu->quiet = true;
    neu->frozen = true;
    neu->on_grid = true;
    // Only players' tuning is cut to the number of parts usable at this difficulty. The shortened
    // list goes back into the record, so the room state shows what the car really has.
    std::vector<std::string> tuning = t.wahl.tuning;
    if (!t.bot) {
        const int erlaubt = std::max(Tuning::usable(t.wahl.fahrzeug, _einstellungen.staerke), 0);
        if (int(tuning.size()) > erlaubt) tuning.resize(size_t(erlaubt));
        t.wahl.tuning = tuning;
    }
    neu->apply_tuning(tuning);
    if (!t.bot) {
        neu->make_puppet();
        neu->net_items = false;
        neu->net_server = true;
        neu->special_override = Nachrichten::spezial_von(t.wahl);
    }
    // From here the scene tree owns the car, and t.car is a plain pointer that _auto_abbauen() has
    // to clear.
    ArcadeCar* car = add_child(std::move(neu));
    t.car = car;
    t.startplatz = startplatz;
    const int64_t id = t.id;
    // Captures the id and not the record, which may be gone by the time the signal fires.
    // Comparing the car keeps a parked one from resetting its successor.
    car->respawn_requested.connect([this, id, car] {
        if (Teilnehmer* d = _finden(id); d && d->car == car) _zuruecksetzen(*d);
    });
    // Sequence numbers count anew for each car. As later checks ask for a number above the stored
    // one, the first usable number is 1.
    t.eingaben.clear();
    t.hoechste = 0;
    t.letzte_eingabe.reset();
    t.lage.reset();
    t.lage_seq = 0;
    t.lage_tick = 0;
    t.unplausibel = 0;
    t.ping = 0.0;
    t.objekte.clear();
    t.jetzt_ort.reset();
    t.ziel_tick = -1;
    t.raus = false;
    _items->auto_verbinden(t.id, car);
    if (_arena) {
        _kaempfer_einrichten(t);
        return;
    }

    // The start offset comes from where the ball really stands, so course, road offset and lap
    // state begin at the same point.
    const Vec3 p = car->ball->get_global_position();
    const double kurve = _linie->closest_offset(p);
    t.kurs = std::make_unique<FollowedCourse>(*_strecke, *_linie, kurve);
    t.runde = LapState{};
    t.off_time = 0.0;
    t.road_offset = kurve;
    t.runde.prev_offset = RaceRules::since_line(kurve, _ziel_offset, _richtung, _laenge);
    // Progress starts one lap short. On a course of 1000 with the car 980 past the line, it begins
    // at -20, and reaching the line brings it to 0.
    t.runde.progress = t.runde.prev_offset - _laenge;
    if (t.bot) {
        auto fahrer = std::make_unique<AiDriver>(SceneTree::rng_of(this));
        fahrer->track = t.kurs.get();
        fahrer->direction = _richtung;
        fahrer->difficulty = std::clamp(_einstellungen.staerke, 0, 2);
        const double spuren[3] = {-2.5, 2.5, 0.0};
        // Bots 0, 1 and 2 take the lanes -2.5, 2.5 and 0, and bot 3 starts over at -2.5. The max()
        // keeps an unset number of -1 from giving a negative index.
        fahrer->lane = spuren[std::max(t.nummer, 0) % 3];
        fahrer->base_max_speed = car->max_speed;
        car->autopilot = fahrer.get();
        t.fahrer = std::move(fahrer);
    }
}

// Takes the car from its record, either parking it or freeing it at once. Clearing t.car first
// makes a second call do nothing. The autopilot is cut before the driver goes, and the driver goes
// before the course its track pointer refers to.
void RennenServer::_auto_abbauen(Teilnehmer& t) {
    if (!t.car) return;
    ArcadeCar* car = t.car;
    t.car = nullptr;
    car->autopilot = nullptr;
    if (_strecke || _arena) {
        // Others may still point at it this tick: parked out of the way until the cleanup.
        car->hide();
        car->set_process(false);
        car->set_physics_process(false);
        car->frozen = true;
        if (car->ball) {
            car->ball->set_freeze_enabled(true);
            car->ball->set_global_position(PARKPLATZ);
        }
        _beiseite.push_back(car);
    } else {
        // The car is freed as soon as the returned pointer leaves the block.
        std::unique_ptr<Node> weg = remove_child(car);
    }
    t.fahrer.reset();
    t.kurs.reset();
}

// Takes the whole race down in order of dependence: item side, other children, cars with their
// drivers and courses, then the track and last the course line. Players' records stay, bots'
// records go.
void RennenServer::_aufraeumen() {
    _bau.verwerfen();
    _protokoll.reset();
    // The item side forgets its nodes; they go with the other children below.
    _items->aufraeumen(false);
    _items->strecke = nullptr;
    _items->arena = nullptr;
    // Item rows, projectiles, effects and anything else hung below us; the cars follow.
    _reihen.clear();
    std::vector<Node*> kinder;
    // Cars and track are held back, since they have to go later and in a fixed order. The arena is
    // not excepted and goes with this group.
    for (Node* k : get_children())
        if (!dynamic_cast<ArcadeCar*>(k) && k != _strecke) kinder.push_back(k);
    for (Node* k : kinder) std::unique_ptr<Node> weg = remove_child(k);
    RaceTrack* strecke = _strecke;
    // With both pointers null, _auto_abbauen() takes its freeing branch, so no car is parked
    // during the cleanup. The local copy keeps the track reachable until the cars are gone.
    _strecke = nullptr;
    _arena = nullptr;
    _teile.clear();
    for (auto& t : _autos) _auto_abbauen(*t);
    _autos.erase(std::remove_if(_autos.begin(), _autos.end(), [](const auto& t) { return t->bot; }), _autos.end());
    for (ArcadeCar* car : _beiseite) std::unique_ptr<Node> weg = remove_child(car);
    _beiseite.clear();
    if (strecke) std::unique_ptr<Node> weg = remove_child(strecke);
    _linie.reset();
}

// --- Inputs and poses

void RennenServer::_eingaben_merken(Teilnehmer& d, const Nachrichten::Ein& daten) {
    // A message of another race says nothing about this one.
    if (daten.pose.start_tick != _start_tick) {
        if (raum) raum->ablehnen("ein_anderes_rennen");
        return;
    }
    for (const Nachrichten::Eingabe& e : daten.eingaben) {
        // Messages may repeat inputs. If 10 is the highest seen, a message with 9 to 12 adds only
        // 11 and 12.
        if (e.sequenz <= d.hoechste) continue;
        d.hoechste = e.sequenz;
        Nachrichten::Eingabe neu = e;
        neu.gas = std::clamp(neu.gas, -1.0, 1.0);
        neu.lenkung = std::clamp(neu.lenkung, -1.0, 1.0);
        d.eingaben.push_back(neu);
        d.letzte_eingabe = neu;
    }
    // Over the limit the oldest inputs go and the newest stay. hoechste is not lowered, so the
    // dropped ones cannot come back in a later message.
    if (d.eingaben.size() > size_t(MAX_EINGABEN_WARTEND))
        d.eingaben.erase(d.eingaben.begin(), d.eingaben.end() - MAX_EINGABEN_WARTEND);
    _lage_merken(d, daten.pose);
}

// Needs a track; callers check for one first. The lift raises the spot above the road.
Transform3D RennenServer::_rueckhol_ort(const Teilnehmer& d) const {
    const double offset = _strecke->safe_offset(d.road_offset, _richtung);
    Transform3D ort = _strecke->transform_at(offset, _richtung);
    ort.origin.y += RaceRules::RESPAWN_LIFT;
    return ort;
}

bool RennenServer::_rueckhol_glaubhaft(const Teilnehmer& d, const Vec3& kugel) const {
    auto nah = [&](const Transform3D& ort) {
        // Poses report the sphere, while a spot is the car's origin. Taking off SPHERE_OFFSET
        // brings both to the same point before the distance is measured.
        return glm::length(kugel - (ort.origin - ArcadeCar::SPHERE_OFFSET)) <= RUECKHOL_TOLERANZ;
    };
    if (_strecke) return nah(_rueckhol_ort(d));
    // In an arena the client picks the free spot by the copies it sees, which need not be the
    // server's choice: any of the spots will do.
    if (const auto* arena = dynamic_cast<const BattleArena*>(_arena)) {
        for (int i = 0; i < BattleRules::SPAWN_SLOTS; ++i) {
            Transform3D ort = arena->spawn_transform(i, BattleRules::SPAWN_SLOTS);
            ort.origin.y += BattleRules::RESPAWN_LIFT;
            if (nah(ort)) return true;
        }
    }
    return false;
}

// Takes a pose over as the player's latest, or returns false and leaves the last accepted one
// standing. Old or foreign poses are dropped first, then non-finite values, excessive speed and
// finally jumps too long for the time passed.
bool RennenServer::_lage_merken(Teilnehmer& d, const Nachrichten::Pose& l) {
    if (l.sequenz <= d.lage_seq || l.start_tick != _start_tick) return false;
    if (!endlich(l.position) || !endlich(l.geschwindigkeit)) return false;
    if (glm::length(l.geschwindigkeit) > 1.5 * LAGE_TEMPO_MAX) {
        if (raum) raum->ablehnen("pose_zu_schnell");
        return false;
    }
    // A benched pose is the client putting its car back: only believable on a respawn spot;
    // anywhere else it is judged like any other pose.
    const bool beiseite_glaubhaft = l.beiseite && _rueckhol_glaubhaft(d, l.position);
    // The first pose has nothing to be compared with, and a credible respawn may cover any
    // distance.
    if (d.lage && !beiseite_glaubhaft) {
        // Time is counted in sequence steps, 60 to the second, since the last accepted pose. Three
        // steps allow a twentieth of LAGE_TEMPO_MAX plus the fixed extra. Rejected poses leave
        // lage_seq alone, so the allowance grows until the cap.
        const int64_t ticks = std::min(l.sequenz - d.lage_seq, PLAUSIBEL_TICKS_MAX);
        const double erlaubt = LAGE_TEMPO_MAX * double(ticks) / 60.0 + PLAUSIBEL_ZUGABE;
        if (glm::length(l.position - d.lage->position) > erlaubt) {
            ++d.unplausibel;
            // Jumps below the limit count are rejected. The one that reaches it is accepted and
            // becomes the new reference, so server and client do not stay apart for good.
            if (d.unplausibel < UNPLAUSIBEL_GRENZE) {
                if (raum) raum->ablehnen("pose_sprung");
                return false;
            }
        }
    }
    d.unplausibel = 0;
    _items->pose(d.id, l);
    Nachrichten::Pose p = l;
    for (double& b : p.blick) b = std::clamp(b, -1.0, 1.0);
    // A benched flag away from the respawn spots is dropped, though the pose itself still counts
    // as a normal one.
    p.beiseite = l.beiseite && beiseite_glaubhaft;
    d.ping = std::clamp(l.ping, 0.0, PING_MAX);
    if (d.car) d.car->set_net_inventory(Nachrichten::inventar_liste(l.inventar));
    d.objekte.assign(l.projektile.begin(), l.projektile.begin() + std::min<ptrdiff_t>(l.projektile.size(), MAX_OBJEKTE));
    // Projectiles and inventory have just been stored elsewhere, so the kept pose carries only the
    // movement.
    p.projektile.clear();
    p.inventar = {};
    d.lage = std::move(p);
    d.lage_seq = l.sequenz;
    // The server's own tick, from which _spieler_bewegen() works out how old the pose is.
    d.lage_tick = _tick;
    return true;
}

// Feeds the waiting inputs to the puppet, then moves it towards the place where the client's car
// should be by now. Without a pose so far, only the inputs take effect.
void RennenServer::_spieler_bewegen(Teilnehmer& d) {
    ArcadeCar* car = d.car;
    if (!car) return;
    for (const Nachrichten::Eingabe& e : d.eingaben) car->set_net_input(e.gas, e.lenkung, e.flags);
    d.eingaben.clear();
    if (!d.lage) return;
    const Nachrichten::Pose& l = *d.lage;
    // Benches once per respawn, as is_benched() stops repeats while the flag stays set. Cars past
    // the finish are left out.
    if (l.beiseite && !car->is_benched() && d.ziel_tick < 0)
        car->bench(Transform3D(basis_from_quat(l.drehung), l.position + ArcadeCar::SPHERE_OFFSET));
    const Vec3 v{l.geschwindigkeit.x, 0.0, l.geschwindigkeit.z};
    // Half the ping plus the ticks since arrival, in seconds. A ping of 100 and a pose 3 ticks old
    // give 0.05 + 0.05 = 0.1 s. The cap of 0.25 s keeps a silent client's car from running on for
    // long.
    const double alter = std::clamp(d.ping / 2000.0 + double(_tick - d.lage_tick) / 60.0, 0.0, 0.25);
    const Vec3 ziel = l.position + v * alter;
    Vec3 ort = d.jetzt_ort.value_or(ziel) + v / 60.0;
    const Vec3 fehler = ziel - ort;
    // Gaps above 8 units and respawns are jumped. Smaller ones close by about 8 percent per tick,
    // since 1 - exp(-5/60) is roughly 0.08, so late poses do not make the car jerk.
    if (glm::length(fehler) > 8.0 || l.beiseite) ort = ziel;
    else ort += fehler * (1.0 - std::exp(-5.0 / 60.0));
    d.jetzt_ort = ort;
    car->puppet_update(ort, l.drehung, l.geschwindigkeit, VariantArray{l.blick[0], l.blick[1], l.blick[2]}, 1.0 / 60.0);
}

// Benches a bot that is still racing. In an arena the item side picks a free spot; on a track the
// course and lap bookkeeping move back with the car.
void RennenServer::_zuruecksetzen(Teilnehmer& d) {
    // Players put themselves back on their clients.
    if (!d.bot || !d.car || d.ziel_tick >= 0 || d.car->is_benched()) return;
    if (_arena) {
        d.car->bench(_items->freier_platz(d.car));
        return;
    }
    if (!_strecke) return;
    const double offset = _strecke->safe_offset(d.road_offset, _richtung);
    // Has to come before road_offset is overwritten: _rueckhol_ort() works from the old value, and
    // a second safe_offset() on the new one could lead to another spot.
    d.car->bench(_rueckhol_ort(d));
    if (d.kurs) d.kurs->reset(offset);
    // The lap state takes the new place as its previous one, so the jump back is not measured as
    // distance driven.
    d.runde.prev_offset = RaceRules::since_line(offset, _ziel_offset, _richtung, _laenge);
    d.road_offset = offset;
}

// --- Snapshot

std::array<double, 7> RennenServer::_steuerung(const Teilnehmer& t) const {
    // Slots left unset stay zero. A bot fills all seven, a player the first three, and slot 2 then
    // holds the raw input flags instead of the drift mark 0 or 1.
    std::array<double, 7> s{};
    if (t.fahrer && t.car) {
        const CarDrive& dr = t.car->drive();
        s = {dr.throttle, dr.steer, t.car->drift().dir != 0.0 ? 1.0 : 0.0, t.car->max_speed, t.fahrer->lane,
             t.fahrer->_time, t.fahrer->_phase};
    } else if (t.letzte_eingabe) {
        s[0] = t.letzte_eingabe->gas;
        s[1] = t.letzte_eingabe->lenkung;
        s[2] = double(t.letzte_eingabe->flags);
    }
    return s;
}

// Collects cars, loose track parts, projectiles and crossings for the current tick. With neither
// track nor arena it carries only the tick number.
Nachrichten::Snap RennenServer::snapshot() {
    Nachrichten::Snap s;
    s.tick = _tick;
    if (!_strecke && !_arena) return s;
    // Ranked once before the loop, so all entries take their places from the same order.
    const std::vector<int64_t> reihe = rangliste();
    for (const auto& tp : _autos) {
        const Teilnehmer& t = *tp;
        if (!t.car || !t.car->ball) continue;
        Nachrichten::AutoEintrag a;
        a.id = int(t.id);
        a.startplatz = t.startplatz;
        // Players are sent with the smoothed position but the speed and rotation their client
        // reported, along with the number of that pose. Until a first pose is in, a player's entry
        // is read from the car like a bot's.
        if (!t.bot && t.lage) {
            a.position = t.jetzt_ort.value_or(t.lage->position);
            a.geschwindigkeit = t.lage->geschwindigkeit;
            a.drehgeschwindigkeit = Vec3(0.0);
            a.drehung = t.lage->drehung;
            a.blick = t.lage->blick;
            a.pose_sequenz = t.lage_seq;
        } else {
            a.position = t.car->ball->get_global_position();
            a.geschwindigkeit = t.car->ball->get_linear_velocity();
            a.drehgeschwindigkeit = t.car->ball->get_angular_velocity();
            a.drehung = quat_from_basis(t.car->car_mesh->get_global_basis());
            const VariantArray blick = t.car->net_look();
            for (size_t i = 0; i < 3 && i < blick.size(); ++i) a.blick[i] = blick[i].as_real();
        }
        a.runden = t.runde.laps_done;
        const auto platz = std::find(reihe.begin(), reihe.end(), t.id);
        // Places count from 1; 0 marks a car that the ranking does not contain.
        a.platz = platz == reihe.end() ? 0 : int(platz - reihe.begin()) + 1;
        a.zielzeit = zielzeit(t);
        a.beiseite = t.car->is_benched();
        if (!t.bot) a.inventar = Nachrichten::inventar_von(t.car->net_inventory()).value_or(Nachrichten::Inventar{});
        a.steuerung = _steuerung(t);
        a.battle = _items->battle_stand(t.id);
        s.autos.push_back(std::move(a));
    }
    // Each part comes as an array with the position at index 0 and the rotation at index 1.
    for (const Variant& v : Strecken::teile_zustand(_teile)) {
        const VariantArray& teil = v.as_array();
        Nachrichten::TeilZustand z;
        z.position = teil[0].as_vec3();
        z.drehung = teil[1].as_quat();
        s.teile.push_back(z);
    }
    // Players' projectiles come from their own reports. They are handed over under the player's
    // id, and the item side returns the list that is sent.
    std::vector<GeschossRegister::Gemeldet> spieler;
    for (const auto& t : _autos)
        if (!t->bot && t->car) spieler.push_back({t->id, t->objekte});
    s.objekte = _items->objekte_zustand(spieler);
    s.kreuzungen = _items->kreuzungen_zustand();
    return s;
}
