#pragma once
// The room client's item side: what the own car's items do is simulated here and reported to the
// server; what other machines decided arrives relayed and is applied or shown. Boxes hide at
// once when the own car touches them and come back when the server refuses; the own
// projectiles go up in every pose, other machines' ones are mirrored from the snapshots; other
// cars' specials, explosions and early-removed hazards are shown; eruptions follow the server's
// seeds.
//
// The owner (the room client) keeps the fields below current and hands in the messages.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "netz/geschosse_online.h"
#include "netz/kisten_online.h"
#include "netz/nachrichten.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class ArcadeCar;
class Control;
class ItemRow;
class RaceTrack;
class SpecialHazard;

class ItemsKlient {
public:
    static constexpr double KNALL_WACKELN_NAH = 12.0;
    static constexpr double KNALL_WACKELN = 0.6;
    static constexpr double HINDERNIS_SUCHE = 6.0;

    // --- Kept current by the owner
    int64_t eigene_id = 0;
    std::string phase;
    Node3D* welt = nullptr;
    RaceTrack* strecke = nullptr;  // none in an arena
    Node* arena = nullptr;         // the arena scene, none on a track
    double richtung = 1.0;
    NodeRef<ArcadeCar> eigenes_auto;
    std::vector<std::pair<int64_t, NodeRef<ArcadeCar>>> fremde;  // the copies, in table order
    std::vector<ItemRow*> reihen;
    bool statistik = false;
    // The own snapshot entry shows a finish time: boxes give nothing any more.
    bool im_ziel = false;
    // Friends of the own items (teammates' copies in a team battle).
    std::function<std::vector<ArcadeCar*>()> freunde;
    // Every message leaves through here.
    std::function<void(const VariantArray&, bool zuverlaessig)> senden;
    // Shakes the camera (none without one).
    std::function<void(double)> wackeln;
    // The seconds clock the refused boxes wait on (the platform's monotonic clock by default).
    std::function<double()> uhr;

    // --- Cars
    // The own car first, then every copy still there.
    std::vector<ArcadeCar*> alle_lokal() const;
    int id_lokal(ArcadeCar* car) const;
    ArcadeCar* auto_von(int64_t id) const;

    // --- Effects
    // An effect happened on the own car (ziel = own id) or a copy: reported to the server.
    void wirkung_melden(const std::string& methode, const VariantArray& args, int64_t ziel);
    // A relayed effect (its origin is not the own id).
    void wirkung(const Nachrichten::Wirkung& w);
    // Connects the own car's or a copy's net_request to wirkung_melden.
    void auto_verbinden(ArcadeCar* car, int64_t id);

    // --- Boxes
    void kapsel_beruehrt(int box, bool falle, int reihe);
    void kapseln(const std::vector<Nachrichten::KapselReihe>& stand);
    void kapseln_anwenden();
    void kapsel(const Nachrichten::Kapsel& k);
    // Every frame: boxes the server kept silent about show again.
    void takt();

    // --- Own projectiles and specials (the own car's signals)
    void rakete_los();
    void bombe_los(bool rueckwaerts);
    void drohne_los();
    void spezial_los(const std::string& art);
    void geschoss_anmelden(Node3D* node, const std::string& art);
    // The own projectiles for the pose; gone ones are dropped from the list.
    std::vector<Nachrichten::Projektil> geschosse_zustand();
    // The leader for the own drone: the car of the best place among those still racing.
    std::map<int64_t, std::pair<int, double>> raenge;  // id -> [place, finish time]

    // --- Shown from other machines
    SpiegelTabelle spiegel;
    void knall(const Vec3& ort, double staerke);
    void spezial(int64_t id, const std::string& art);
    void hindernis_weg(const std::string& art, const Vec3& ort);
    // "ausbruch": the crater arena erupts with the server's seed; false when it refused.
    bool ausbruch(const Variant& seed);
    // Every node that enters the world: own explosions are reported, own hazards watched.
    void welt_kind_dazu(Node* node);
    // End of frame: the explosions that entered this frame are reported now.
    void frame_ende();

    // The item bar of the own car on the HUD (an older one goes); it shows what relayed
    // give_item effects put into the own car's inventory.
    void item_leiste_bauen(Control* hud_wurzel);
    Control* item_leiste() const { return _item_leiste.get(); }

    // Race teardown: rows, mirrors, hazards, specials, corks, projectiles, the place table.
    void abbauen();

    KapselWache wache;

private:
    double _jetzt() const;
    bool _im_rennen() const { return phase == "rennen"; }

    std::vector<Nachrichten::KapselReihe> _kapsel_zustand;
    struct Eigenes {
        int nummer = 0;
        std::string art;
        NodeRef<Node3D> node;
    };
    std::vector<Eigenes> _eigene_geschosse;
    int _geschoss_nummer = 0;
    std::vector<NodeRef<Node3D>> _neue_knalle;
    NodeRef<Control> _item_leiste;
    // Connections on cars and hazards may outlive this object during a teardown: they check this.
    std::shared_ptr<bool> _lebt = std::make_shared<bool>(true);
};
