#pragma once
// The race as the room client drives it: the own car with its input and uplink every tick, the
// copies of the other cars pulled towards the snapshots, the moving track parts and crossings,
// the minimap, the HUD and the results board, the grand prix's podium and ceremony, and the
// preload of the next track. The room client owns one and calls it at its hook points.
#include "engine/core/math.h"
#include "engine/scene/node_ref.h"
#include "netz/nachrichten.h"
#include "netz/rennen_client_eigen.h"
#include "netz/rennen_client_fremde.h"
#include "netz/siegerehrung_online.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AiDriver;
class BattleArena;
class ArcadeCar;
class ChaseCamera;
class Minimap;
class Node;
class OnlineHud;
class RennenClient;

class RennenFahrt {
public:
    static constexpr double VORWAERMEN_DAUER = 0.6;
    explicit RennenFahrt(RennenClient& client);
    ~RennenFahrt();

    // --- Hooks of the room client
    void hud_bauen();
    void rennen_aufbauen();
    void rennen_abbauen();
    void snap_empfangen(const Nachrichten::Snap& s);
    // The newest snapshot read, confirmed to the server in every input message.
    void bestaetigen(int64_t tick) { _uplink.bestaetigen(tick); }
    // After a room state: `alt` is the phase before it.
    void zustand(const std::string& alt);
    void ergebnis(const Nachrichten::Ergebnis& e);
    void tick(double delta);
    void bild(double delta);
    std::unique_ptr<Node> strecke_szene(int index) { return _vorlader.szene(index); }
    void _siegerehrung_zeigen();
    void _siegerehrung_schliessen();
    // The continue button and the test option `weiter_nach`: the host sends "weiter" once.
    void _weiter();

    // --- State (read by tests and the other client parts)
    double _server_tick_jetzt() const;
    ArcadeCar* eigenes_auto() const { return _auto.get(); }
    const std::map<int, NodeRef<ArcadeCar>>& fremde() const { return _fremde; }
    OnlineHud* hud() const { return _hud; }
    const Fremde::Zaehler& zaehler() const { return _zaehler; }
    Node* zeremonie() const { return _zeremonie.get(); }

    Eigen::RaumUhr _uhr;
    Eigen::Freigabe _freigabe;
    Eigen::Uplink _uplink;
    Fremde::SnapPuffer _puffer;
    std::optional<Nachrichten::AutoEintrag> _eigener_snap;
    std::map<int, std::pair<int, double>> _raenge;  // id -> place, finish time
    std::map<int, Fremde::Ziel> _ziel;
    double _road_offset = 0.0;
    double _abseits_zeit = 0.0;
    Siegerehrung::Podium _podium;
    std::optional<Nachrichten::GpInfo> _gp_info;
    std::vector<Nachrichten::ErgebnisZeile> _ergebnis;
    std::optional<Nachrichten::BattleInfo> _battle_info;

private:
    RennenClient& _c;
    NodeRef<ArcadeCar> _auto;
    // Per device: the press counts of reset, fire and switch the last tick saw, so that a tap
    // between two ticks still goes out as pressed for one tick.
    std::map<std::string, std::array<uint32_t, 3>> _gesehene_druecke;
    NodeRef<ChaseCamera> _kamera;
    NodeRef<Minimap> _karte;
    std::map<int, NodeRef<ArcadeCar>> _fremde;
    std::map<int, std::unique_ptr<AiDriver>> _piloten;
    std::unique_ptr<AiDriver> _ki;  // the own car's autopilot of the option `ki_fahrer`
    std::map<int, Fremde::Verlauf> _zittern_v;
    Fremde::Verlauf _zittern_ich;
    Fremde::Zaehler _zaehler;
    double _stat_zeit = 0.0;
    int _snaps_pro_s = 0;
    int _bilder = 0;
    OnlineHud* _hud = nullptr;
    StreckenVorlader _vorlader;
    NodeRef<Node> _zeremonie;
    bool _zeremonie_offen = false;

    bool _ort() const;
    double _ping() const;
    void _auto_erstellen(const Nachrichten::AutoEintrag& s);
    ArcadeCar* _kopie_bauen(int id, const Fremde::Pose& pose, const Nachrichten::AutoEintrag& e);
    void _kopien_steuern(double delta);
    void _fremde_bewegen(double delta);
    void _teile_bewegen(const Fremde::Paar& p);
    void _geschosse_bewegen(const Fremde::Paar& p, double vorlauf);
    void _neben_der_strecke(double delta);
    void _zuruecksetzen();
    Transform3D _freier_platz(const BattleArena& arena) const;
    Nachrichten::Eingabe _eingabe_lesen();
    Nachrichten::Eingabe _testfahrer() const;
    Nachrichten::Eingabe _ki_eingabe(double delta);
    void _pose_fuellen(Nachrichten::Pose& p) const;
    void _karte_bauen();
    void _karte_auffrischen();
    void _statistik(double delta);
    void _rennanzeige();
    double _seitlich(const Vec3& ort) const;
    void _vorwaermen();
    void _zuschauen();
    // The copy's sphere touches another car (the statistics' jolt lines).
    bool _beruehrt_auto(const ArcadeCar& k) const;
};
