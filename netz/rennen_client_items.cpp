// The room client's items and battles: the item side (effects, boxes, projectiles, specials,
// hazards, eruptions) and the battle side kept in step with the race scene and fed the
// messages that are for them.
#include "netz/rennen_client.h"

#include "battle/arenas/battle_arena.h"
#include "core/input/controls.h"
#include "core/audio/sfx.h"
#include "items/item_row.h"
#include "netz/battle_klient.h"
#include "netz/items_klient.h"
#include "netz/kern/verbindung.h"
#include "netz/rennen_client_fahrt.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <cstdio>

namespace N = Nachrichten;

// _welt must already exist, as its signal is connected here. The callbacks look up the connection,
// ids and battle state when they run, so later changes reach them without setting them again.
void RennenClient::_items_einrichten() {
    _items = std::make_unique<ItemsKlient>();
    _kampf = std::make_unique<BattleKlient>();
    _items->senden = [this](const VariantArray& n, bool zuverlaessig) {
        if (verbindung) verbindung->spiel_senden(n, zuverlaessig);
    };
    _items->statistik = optionen.has("statistik");
    _kampf->statistik = _items->statistik;
    _items->welt = _welt;
    _kampf->welt = _welt;
    // Teammates exist only in a team battle; otherwise the list is empty. Copies whose node is
    // gone are skipped.
    _items->freunde = [this] {
        std::vector<ArcadeCar*> out;
        if (!_ist_battle() || !_battle_teams()) return out;
        const int mein = _kampf->team_von_id(eigene_id);
        for (const auto& [id, ref] : _items->fremde)
            if (ArcadeCar* c = ref.get(); c && _kampf->team_von_id(id) == mein) out.push_back(c);
        return out;
    };
    _kampf->auto_von = [this](int64_t id) { return _items->auto_von(id); };
    _welt->child_entered_tree.connect(this, [this](Node* n) { _items->welt_kind_dazu(n); });
}

// Each payload goes through its reader first, and one that yields no value is dropped. Effects,
// bangs, specials and removed hazards that name the own id as origin are ignored, because the own
// car's actions were already handled locally.
void RennenClient::_items_nachricht(const std::string& tag, const VariantArray& daten) {
    ItemsKlient& it = *_items;
    if (tag == "wirkung") {
        if (auto w = N::lies_wirkung(daten); w && w->herkunft != eigene_id) it.wirkung(*w);
    } else if (tag == "kapseln") {
        if (auto k = N::lies_kapseln(daten)) it.kapseln(*k);
    } else if (tag == "kapsel") {
        if (auto k = N::lies_kapsel(daten)) it.kapsel(*k);
    } else if (tag == "knall") {
        // A bang without an origin is shown to everyone; only one naming the own id is skipped.
        // The strength is clamped before use.
        if (auto k = N::lies_knall(daten); k && rennplatz() && (!k->von || *k->von != eigene_id))
            it.knall(k->position, std::clamp(k->staerke, N::KNALL_MIN, N::KNALL_MAX));
    } else if (tag == "spezial") {
        if (auto s = N::lies_spezial(daten); s && rennplatz() && s->von != eigene_id) it.spezial(s->von, s->spezial);
    } else if (tag == "hindernis_weg") {
        if (auto h = N::lies_hindernis_weg(daten); h && rennplatz() && (!h->von || *h->von != eigene_id))
            it.hindernis_weg(h->art, h->position);
    } else if (tag == "ausbruch") {
        if (auto a = N::lies_ausbruch(daten)) it.ausbruch(Variant(a->seed));
    } else if (tag == "snap") {
        // Reads the stored snapshot rather than `daten`, so _letzter_snap has to be updated before
        // this call.
        if (!_letzter_snap || !_ist_battle()) return;
        for (const N::AutoEintrag& a : _letzter_snap->autos)
            if (a.battle) _kampf->anwenden(a.id, *a.battle);
    } else if (tag == "ergebnis") {
        // Likewise needs _ergebnis stored beforehand; a result without battle data ends here, with
        // no sound and no rumble stop.
        if (!_ergebnis || !_ergebnis->battle) return;
        const N::BattleInfo& info = *_ergebnis->battle;
        if (Sfx* sfx = Sfx::instance()) sfx->play(_kampf->gewonnen(info) ? "win" : "finish");
        Controls::instance().stop_all_rumble();
        if (_kampf->statistik) {
            for (const std::string& zeile : _kampf->ende_zeilen(info)) std::printf("%s\n", zeile.c_str());
            std::fflush(stdout);
        }
    }
}

// Clears the old state before handing over the new scene. The track and arena go over as plain
// pointers, so _items_abbauen() or another call here is due when they are replaced. The box states
// are applied only after rows and scene are set.
void RennenClient::_items_aufbauen() {
    ItemsKlient& it = *_items;
    it.abbauen();
    it.reihen = _reihen;
    it.strecke = _strecke.get();
    it.arena = _arena.get();
    it.richtung = _richtung;
    it.kapseln_anwenden();
    // Forgetting the known cars makes _items_frame() treat the next ones as new and connect them.
    // It must therefore go with freshly built cars, or the same car would be connected twice.
    _items_auto = NodeRef<ArcadeCar>();
    _items_kopien.clear();
    _kampf->leeren();
    _kampf->art = _battle_art();
    _kampf->teams = _battle_teams();
}

void RennenClient::_items_abbauen() {
    // The rows are the race scene's; the item side only forgets them.
    _items->reihen.clear();
    _items->abbauen();
    _kampf->leeren();
    _items_auto = NodeRef<ArcadeCar>();
    _items_kopien.clear();
}

// Copies the client's current state into the item and battle sides, connects cars not seen before,
// and only then runs the item tick, so takt() works with this frame's cars, places and phase.
void RennenClient::_items_frame() {
    ItemsKlient& it = *_items;
    it.eigene_id = eigene_id;
    it.phase = _phase;
    _kampf->eigene_id = eigene_id;
    _kampf->ende_tick = _einstellungen.battle_ende;
    ArcadeCar* car = _fahrt ? _fahrt->eigenes_auto() : _auto.get();
    it.eigenes_auto = car;
    if (_fahrt) {
        // The copies of the race part: every new one reports what the own items do to it.
        it.fremde.clear();
        for (const auto& [id, ref] : _fahrt->fremde()) {
            it.fremde.emplace_back(id, ref);
            ArcadeCar* kopie = ref.get();
            // Compares the node, not just the id: a copy rebuilt under the same id is connected
            // again, while an unchanged one is connected once. An unknown id starts as an empty
            // reference and so counts as new.
            if (kopie && _items_kopien[id].get() != kopie) {
                _items_kopien[id] = NodeRef<ArcadeCar>(kopie);
                it.auto_verbinden(kopie, id);
            }
        }
        // Rebuilt from scratch so that ids that have left the race do not linger.
        it.raenge.clear();
        for (const auto& [id, rang] : _fahrt->_raenge) it.raenge[id] = rang;
    }
    if (car && car != _items_auto.get()) {
        // The own car is new: its effects are reported, its launches and specials go through here.
        _items_auto = NodeRef<ArcadeCar>(car);
        for (ItemRow* r : _reihen) r->own_car = NodeRef<ArcadeCar>(car);
        it.auto_verbinden(car, eigene_id);
        car->fired.connect(car, [this] { _items->rakete_los(); });
        car->bomb_thrown.connect(car, [this](bool rueckwaerts) { _items->bombe_los(rueckwaerts); });
        car->drone_launched.connect(car, [this] { _items->drohne_los(); });
        car->special_used.connect(car, [this](const std::string& art) { _items->spezial_los(art); });
        if (_waffen() || _ist_battle()) it.item_leiste_bauen(_hud_wurzel);
    }
    if (_letzter_snap) {
        // Reset first, so an own car absent from the snapshot counts as not finished. A negative
        // finish time means still driving; 0 or more means finished.
        it.im_ziel = false;
        for (const N::AutoEintrag& a : _letzter_snap->autos)
            if (a.id == eigene_id) it.im_ziel = a.zielzeit >= 0.0;
    }
    it.takt();
    it.frame_ende();
}
