#pragma once
// Statistics of the bots of one online race, printed as a report when it ends; for tuning the
// computer drivers (server option --ki_protokoll).
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node_ref.h"

class ArcadeCar;

class KiProtokoll {
public:
    struct Eintrag {
        std::string name;
        std::string fahrzeug;
        NodeRef<ArcadeCar> car;
        int treffer = 0, raketen = 0, bomben = 0, spezial = 0, drohnen = 0, zurueck = 0, ueberholt = 0;
        double tempo = 0.0;  // sum of sampled speeds, km/h
        int proben = 0;
        int platz = -1;
        bool bank = false;
    };

    KiProtokoll() = default;
    ~KiProtokoll();
    KiProtokoll(const KiProtokoll&) = delete;
    KiProtokoll& operator=(const KiProtokoll&) = delete;

    void beobachten(const std::string& fahrername, ArcadeCar* car);
    // One tick; `reihenfolge` holds every car in race order, leader first.
    void takt(double delta, const std::vector<const ArcadeCar*>& reihenfolge);
    // One line per bot and a total; `rueckstand` gives a car's gap in metres.
    std::string bericht(const std::string& titel, const std::function<double(const ArcadeCar*)>& rueckstand) const;

    const std::vector<Eintrag>& eintraege() const { return _eintraege; }
    double zeit() const { return _zeit; }

private:
    std::vector<Eintrag> _eintraege;
    std::vector<std::function<void()>> _trennen;  // undoes every connection to a car still alive
    double _zeit = 0.0;
};
