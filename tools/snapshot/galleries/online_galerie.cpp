/*
 * Shows the online HUD with made-up data over a real track, without any connection. Each
 * registered scene hands szene() a function that fills the HUD. szene() builds the track, the
 * camera and the HUD, then stores that function in the Kulisse root, whose _process() waits for
 * the track, aims the camera and calls it once. The boards go through tafel(), the mid-race
 * picture straight to _rennanzeige(). The HUD must be built with _hud_bauen() before any of this
 * data reaches it.
 */
#include "tools/snapshot/galleries/online_galerie.h"

#include "core/game/game.h"
#include "engine/render/camera_3d.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/scene_registry.h"
#include "engine/ui/canvas_layer.h"
#include "engine/ui/control.h"
#include "netz/online_hud.h"
#include "track/race_track.h"

#include <functional>

namespace {

// The farm track behind the HUD, seen from behind the grid once the track is built.
class Kulisse : public Node3D {
public:
    Kulisse() : Node3D("OnlineGalerie") {}
    RaceTrack* strecke = nullptr;
    Camera3D* kamera = nullptr;
    std::function<void()> nach_aufbau;
    // Latch for the one-time setup. It is set before the callback runs, so later frames return at
    // once and the camera stays where it was put.
    bool _fertig = false;
    void _process(double) override {
        // is_built() is asked again every frame until the track is ready, because transform_at()
        // is needed for the camera.
        if (_fertig || !strecke || !strecke->is_built()) return;
        _fertig = true;
        // Both points are measured along the track from the finish line: the camera stands 4 past
        // it and 4.5 up, and looks at a point 30 past it and 1 up.
        Transform3D vor = strecke->transform_at(strecke->finish_offset() + 30.0);
        Transform3D hinter = strecke->transform_at(strecke->finish_offset() + 4.0);
        kamera->look_at_from_position(hinter.origin + Vec3(0, 4.5, 0), vor.origin + Vec3(0, 1.0, 0));
        if (nach_aufbau) nach_aufbau();
    }
};

// fuellen runs once in either case: after the track is built, or immediately when there is no
// track.
std::unique_ptr<Node> szene(const std::function<void(OnlineHud&)>& fuellen) {
    auto root = std::make_unique<Kulisse>();
    root->set_process(true);
    std::unique_ptr<Node> track = SceneRegistry::instantiate("scenes/tracks/bauernhof");
    if (auto* t = dynamic_cast<RaceTrack*>(track.get())) {
        // Ownership passes to the tree under the concrete type, so that add_child() returns a
        // RaceTrack pointer. If the cast fails, track keeps the node and deletes it on return, and
        // strecke stays null.
        track.release();
        root->strecke = root->add_child(std::unique_ptr<RaceTrack>(t));
    }
    root->kamera = root->create_child<Camera3D>("Kamera");
    root->kamera->set_fov(70);
    root->kamera->make_current();
    auto* ebene = root->create_child<CanvasLayer>("HUD", 0);
    auto* wurzel = ebene->create_child<Control>("Wurzel");
    wurzel->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
    wurzel->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
    auto* hud = root->create_child<OnlineHud>();
    hud->_hud_bauen(wurzel);
    // fuellen is captured by copy because the reference ends with this call, while the callback
    // runs frames later. hud can be a plain pointer, since the root that holds the callback also
    // owns the HUD.
    root->nach_aufbau = [hud, fuellen] { fuellen(*hud); };
    // Without a track _process() returns early every time and would never reach the callback.
    if (!root->strecke) fuellen(*hud);
    return root;
}

HudDaten mitten_im_rennen() {
    HudDaten d;
    d.phase = "rennen";
    d.start_tick = 1000;
    // 83.42 seconds at 60 ticks each, counted from start_tick: 1000 + 5005.2 = 6005.2.
    d.uhr = 1000 + 60 * 83.42;
    Nachrichten::AutoEintrag e;
    e.runden = 1;
    e.platz = 3;
    d.eigener = e;
    d.runden = 3;
    d.fahrer = 8;
    d.gp = true;
    d.gp_runde = 1;
    d.gp_rennen = 4;
    d.ping = 212;
    d.kmh = 97;
    d.max_kmh = 150;
    return d;
}

TafelDaten rennergebnis() {
    TafelDaten t;
    t.strecke = "Bauernhof";
    // Matches the id of the "Kira" row below. The standings and the battle use the same id for
    // her, so the player's own entry is the same on every board.
    t.eigene_id = 2;
    t.host = true;
    t.ergebnis = {{-1, "Bolt", 82.14, true, 10, false},  {2, "Kira", 83.02, false, 8, false},
                  {7, "Jonas", 85.51, false, 6, false},  {-2, "Rita", 86.9, true, 5, false},
                  {-3, "Otto", 88.07, true, 4, false},   {-4, "Mila", 91.3, true, 3, true},
                  {-5, "Brumm", 95.76, true, 2, true},   {9, "Pia", -1.0, false, 0, false}};
    return t;
}

// One helper for both standings: fertig picks the later round and the higher totals. The ids are
// those of rennergebnis(), and both sets of totals already run from highest to lowest, so a
// changed number should keep that order.
Nachrichten::GpInfo wertung(bool fertig) {
    Nachrichten::GpInfo g;
    g.runde = fertig ? 3 : 1;
    g.rennen = 4;
    g.welt = 0;
    g.fertig = fertig;
    g.wertung = {{-1, "Bolt", fertig ? 36 : 20, true}, {2, "Kira", fertig ? 33 : 16, false},
                 {7, "Jonas", fertig ? 24 : 14, false}, {-2, "Rita", fertig ? 20 : 9, true},
                 {-3, "Otto", fertig ? 15 : 8, true},  {-4, "Mila", fertig ? 11 : 6, true},
                 {-5, "Brumm", fertig ? 7 : 4, true},  {9, "Pia", fertig ? 2 : 0, false}};
    return g;
}

// Puts the HUD in its results phase. What the board shows comes from t alone; apart from phase and
// ping, d keeps its defaults.
void tafel(OnlineHud& hud, const TafelDaten& t) {
    HudDaten d;
    d.phase = "ergebnis";
    d.ping = 48;
    hud._rennanzeige(d, t);
}

}  // namespace

void OnlineGalerie::register_scenes() {
    SceneRegistry::register_scene("demo/online/rennen", [] {
        return szene([](OnlineHud& h) { h._rennanzeige(mitten_im_rennen(), {}); });
    });
    SceneRegistry::register_scene("demo/online/ergebnis", [] {
        return szene([](OnlineHud& h) { tafel(h, rennergebnis()); });
    });
    SceneRegistry::register_scene("demo/online/gp", [] {
        return szene([](OnlineHud& h) {
            TafelDaten t = rennergebnis();
            // Overrides the true from rennergebnis(), so this board is drawn for a guest. The
            // final standings in the next scene keep the host's view.
            t.host = false;
            t.gp = wertung(false);
            tafel(h, t);
        });
    });
    SceneRegistry::register_scene("demo/online/gp_ende", [] {
        return szene([](OnlineHud& h) {
            TafelDaten t = rennergebnis();
            t.gp = wertung(true);
            tafel(h, t);
        });
    });
    SceneRegistry::register_scene("demo/online/battle", [] {
        return szene([](OnlineHud& h) {
            TafelDaten t;
            t.eigene_id = 2;
            t.host = true;
            Nachrichten::BattleInfo b;
            b.art = "balloons";
            b.titel = "Ballon-Battle · Kira gewinnt!";
            b.eintraege = {{2, "Kira", 1, 2, 5, 0, false, "kart"},  {-1, "Bolt", 2, 1, 3, 0, true, "buggy"},
                           {7, "Jonas", 3, 0, 2, 0, false, "kart"}, {-2, "Rita", 4, 0, 0, 0, true, "kart"}};
            t.battle = b;
            tafel(h, t);
        });
    });
}
