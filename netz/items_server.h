#pragma once
// The room server's item side: the server-owned item boxes and their draws, the relay of every
// effect between the instances of a car (with the checks of Relais on what players ask for), the
// server's own projectiles, specials and hazards and what the clients must see of them, the
// flame-coat contacts, and the online battle's score and end.
//
// The room server owns one and keeps the hooks below current; the items live under `wurzel`.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "netz/battle_online.h"
#include "netz/geschosse_online.h"
#include "netz/nachrichten.h"
#include "netz/relais.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

class ArcadeCar;
class CowCrossing;
class Drone;
class ItemRow;
class RaceTrack;

class ItemsServer {
public:
    // What the server knows of one participant of the current race.
    struct Fahrer {
        int64_t id = 0;
        std::string name;
        bool bot = false;
        ArcadeCar* car = nullptr;  // none: no car in this race
        double fortschritt = 0.0;  // metres
        bool im_ziel = false;
    };

    // --- Kept current by the room server
    Node3D* wurzel = nullptr;       // the room server node: projectiles and effects go under it
    RaceTrack* strecke = nullptr;   // none in an arena
    Node* arena = nullptr;          // the arena scene, none on a track
    double richtung = 1.0;
    int stufe = 1;                  // the room's difficulty
    std::function<std::string()> phase;
    std::function<int64_t()> tick;
    // Every record with a car first in record order (players in join order, then the bots).
    std::function<std::vector<Fahrer>()> fahrer;
    // The race ranking (ids in race order); the drone hunts the first that has not finished.
    std::function<std::vector<int64_t>()> rangliste;
    std::function<void(const VariantArray&, bool zuverlaessig)> senden;
    // The battle is over: the owner enters the results phase and sends these results.
    std::function<void(const BattleOnline::Ende&)> battle_beendet;

    ItemsServer();
    ~ItemsServer();

    // --- Cars
    // Wires a car the room server built (bots and players alike).
    void auto_verbinden(int64_t id, ArcadeCar* car);
    std::vector<ArcadeCar*> alle_autos() const;
    int id_von(ArcadeCar* car) const;
    ArcadeCar* auto_von(int64_t id) const;
    // Teammates of the car in a team battle (the friends of its rockets, bombs and specials).
    std::vector<ArcadeCar*> freunde(ArcadeCar* car) const;

    // --- Messages from players (each checked; a failing one is dropped without an answer)
    void wirk(int64_t von, const VariantArray& daten);
    void knall(int64_t von, const VariantArray& daten);
    void spezial(int64_t von, const VariantArray& daten);
    void hindernis_weg(int64_t von, const VariantArray& daten);
    void kapsel_hol(int64_t von, const VariantArray& daten);
    void rausgefallen(int64_t von);
    // A player's pose arrived (its projectiles and items tell the relay what it can cause).
    void pose(int64_t von, const Nachrichten::Pose& pose);
    void spieler_weg(int64_t id);

    // --- Race
    // Where the rows stand: the arena's item spots, or on a track the transforms at the row offsets
    // after the finish line in the track's own direction.
    std::vector<Transform3D> reihen_orte() const;
    // The item rows at these spots, in order; announced to all.
    void reihen_aufstellen(const std::vector<Transform3D>& orte);
    const std::vector<ItemRow*>& reihen() const { return _reihen; }
    std::vector<Nachrichten::KapselReihe> kapsel_stand() const;
    // The track's road crossings, after the cars are built; they touch only the bots' cars here.
    void kreuzungen_aufstellen();
    const std::vector<CowCrossing*>& kreuzungen() const { return _kreuzungen; }
    // Each crossing's state for the snapshot, in creation order.
    std::vector<Nachrichten::Kreuzung> kreuzungen_zustand() const;
    // Every node added under `wurzel` (the owner connects its child_entered_tree here).
    void kind_dazu(Node* node);
    // Every room tick before the race work: explosions of the last tick go out; in the race
    // the flame coats are checked and the battle's time is watched.
    void takt();
    // The snapshot's object list: the server's projectiles, then every player's reported ones.
    std::vector<Nachrichten::Objekt> objekte_zustand(const std::vector<GeschossRegister::Gemeldet>& spieler);
    // At every race preparation and on the way back to the lobby. Without `freigeben` the owner
    // frees the nodes itself and the lists are only forgotten.
    void aufraeumen(bool freigeben = true);

    // --- Battle
    // After every car is built: the fighters' standings; an arena with eruptions relays its seeds.
    void battle_vorbereiten(const std::string& art, bool teams);
    BattleOnline& battle() { return _battle; }
    const BattleOnline& battle() const { return _battle; }
    bool ist_battle() const { return arena != nullptr; }
    std::optional<Nachrichten::BattleStand> battle_stand(int64_t id) const;
    bool raus(int64_t id) const;
    void battle_ende();
    // A bot's reset spot in an arena: of the eight spawn spots the one farthest from the nearest
    // other car still in, raised a little.
    Transform3D freier_platz(ArcadeCar* car) const;

    // The drone of the room and the tick of its last launch (never reset while the room lives).
    int64_t letzte_drohne() const { return _letzte_drohne; }
    Relais& relais() { return _relais; }

private:
    void _wirkung(int64_t id, const std::string& methode, const VariantArray& args);
    void _kapsel_genommen(ArcadeCar* car, bool falle);
    void _rakete(ArcadeCar* car);
    void _bombe(bool rueckwaerts, ArcadeCar* car);
    void _drohne_los(ArcadeCar* car);
    void _spezial_benutzt(ArcadeCar* car, const std::string& art);
    void _treffer(ArcadeCar* angreifer, int64_t ziel);
    void _ausscheiden(int64_t id);
    std::optional<Fahrer> _fahrer_von(int64_t id) const;
    bool _im_rennen() const { return phase && phase() == "rennen"; }
    double _sekunden() const { return tick ? double(tick()) / 60.0 : 0.0; }
    void _senden(const VariantArray& n) const {
        if (senden) senden(n, true);
    }

    Relais _relais;
    BattleOnline _battle;
    GeschossRegister _objekte;
    std::vector<ItemRow*> _reihen;
    std::vector<CowCrossing*> _kreuzungen;
    std::vector<NodeRef<Node3D>> _knalle;
    NodeRef<Drone> _drohne;
    int64_t _letzte_drohne = std::numeric_limits<int64_t>::min() / 2;
    int64_t _ursprung = 0;
    std::shared_ptr<bool> _lebt = std::make_shared<bool>(true);
};
