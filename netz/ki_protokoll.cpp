/*
 * Counts what the watched cars do in a race and turns the counts into a text report. beobachten
 * hooks into a car's signals, so hits and used items are counted as they happen, while takt
 * samples speed, bench and place once per tick. bericht reads both without changing them. Entries
 * stay in the list for good, even when their car has left the scene.
 */
#include "netz/ki_protokoll.h"

#include "core/text/utf8.h"
#include "vehicle/arcade_car.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string zeile(const char* format, auto... werte) {
    char puffer[512];
    std::snprintf(puffer, sizeof puffer, format, werte...);
    return puffer;
}

// Connects `signal` of `car` to `was` and returns how to disconnect it again.
template <typename S, typename F>
std::function<void()> verbinden(ArcadeCar* car, S ArcadeCar::*signal, F was) {
    auto id = (car->*signal).connect(std::move(was));
    NodeRef<ArcadeCar> ref(car);
    // The reference turns null once the car is gone, and then there is nothing left to disconnect.
    return [ref, signal, id] {
        if (ArcadeCar* c = ref.get()) (c->*signal).disconnect(id);
    };
}

}  // namespace

// The handlers hold `this`, so a car that outlives the statistics must not keep them.
KiProtokoll::~KiProtokoll() {
    for (auto& t : _trennen) t();
}

void KiProtokoll::beobachten(const std::string& fahrername, ArcadeCar* car) {
    if (!car) return;
    // The handlers keep the index instead of a reference, because adding the next entry can move
    // the whole vector.
    const size_t i = _eintraege.size();
    Eintrag e;
    e.name = fahrername;
    e.fahrzeug = car->vehicle_id;
    e.car = car;
    _eintraege.push_back(std::move(e));
    _trennen.push_back(verbinden(car, &ArcadeCar::hit_taken, [this, i] { ++_eintraege[i].treffer; }));
    _trennen.push_back(verbinden(car, &ArcadeCar::fired, [this, i] { ++_eintraege[i].raketen; }));
    _trennen.push_back(verbinden(car, &ArcadeCar::bomb_thrown, [this, i](bool) { ++_eintraege[i].bomben; }));
    _trennen.push_back(verbinden(car, &ArcadeCar::special_used, [this, i](std::string) { ++_eintraege[i].spezial; }));
    _trennen.push_back(verbinden(car, &ArcadeCar::drone_launched, [this, i] { ++_eintraege[i].drohnen; }));
}

void KiProtokoll::takt(double delta, const std::vector<const ArcadeCar*>& reihenfolge) {
    _zeit += delta;
    for (Eintrag& e : _eintraege) {
        const ArcadeCar* car = e.car.get();
        if (!car) continue;
        const bool bank = car->is_benched();
        // Counts the change onto the bench, not the ticks spent there.
        if (bank && !e.bank) ++e.zurueck;
        e.bank = bank;
        // A frozen car adds neither speed nor sample, so the time it has to stand does not pull
        // its average down.
        if (!car->frozen) {
            e.tempo += car->speed_kmh();
            ++e.proben;
        }
        const auto it = std::find(reihenfolge.begin(), reihenfolge.end(), car);
        const int p = it == reihenfolge.end() ? -1 : int(it - reihenfolge.begin());
        // Moving from index 5 to index 2 adds 3; falling back adds nothing. The first known place
        // has no predecessor and just sets the start.
        if (e.platz >= 0 && p >= 0 && p < e.platz) e.ueberholt += e.platz - p;
        // A car missing from the order keeps its last place, and its next one is compared with
        // that.
        if (p >= 0) e.platz = p;
    }
}

std::string KiProtokoll::bericht(const std::string& titel,
                                 const std::function<double(const ArcadeCar*)>& rueckstand) const {
    std::string out = zeile("KI %s  Dauer %.1f s", titel.c_str(), _zeit);
    double tempo_summe = 0.0, rueck_summe = 0.0;
    int treffer = 0, raketen = 0, bomben = 0, spezial = 0, drohnen = 0, zurueck = 0, ueberholt = 0;
    for (const Eintrag& e : _eintraege) {
        // An entry without samples gives 0 instead of a division by zero.
        const double tempo = e.tempo / std::max(e.proben, 1);
        const ArcadeCar* car = e.car.get();
        // Without a living car or a gap function the gap counts as 0, and the entry still takes
        // part in the average.
        const double rueck = car && rueckstand ? rueckstand(car) : 0.0;
        // Padded by characters: a name with umlauts keeps the columns.
        out += "\n" + zeile("KI   %s %s tempo=%5.1f rueck=%7.1f treffer=%d raketen=%d bomben=%d spezial=%d "
                            "drohnen=%d zurueck=%d ueberholt=%d",
                            Utf8::pad_right(e.name, 22).c_str(), Utf8::pad_right(e.fahrzeug, 14).c_str(), tempo, rueck, e.treffer, e.raketen, e.bomben,
                            e.spezial, e.drohnen, e.zurueck, e.ueberholt);
        tempo_summe += tempo;
        rueck_summe += rueck;
        treffer += e.treffer;
        raketen += e.raketen;
        bomben += e.bomben;
        spezial += e.spezial;
        drohnen += e.drohnen;
        zurueck += e.zurueck;
        ueberholt += e.ueberholt;
    }
    const int n = int(_eintraege.size());
    // At least 1, so an empty report divides by 1 while `fahrer` still shows 0.
    const double teiler = std::max(n, 1);
    out += "\n" + zeile("KI SUMME %s fahrer=%d tempo=%.1f rueck=%.1f treffer=%d raketen=%d bomben=%d spezial=%d "
                        "drohnen=%d zurueck=%d ueberholt=%d",
                        titel.c_str(), n, tempo_summe / teiler, rueck_summe / teiler, treffer, raketen, bomben,
                        spezial, drohnen, zurueck, ueberholt);
    return out;
}
