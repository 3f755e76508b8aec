/*
 * Keeps the members of one room, hands out seats and the host role, and passes messages between
 * the server and the room's game. einrichten has to succeed first: it sets the server pointer, the
 * seat limit and the game, and until then the forwarding methods drop what they get. Messages run
 * inwards through nachricht and outwards through senden and an_alle, which wrap the game's data in
 * an "s" message.
 */
#include "netz/kern/raum.h"

#include "engine/render/sub_viewport.h"
#include "netz/kern/server.h"
#include "netz/kern/spiele.h"

#include <algorithm>

bool Raum::einrichten(Server* server, const std::string& neuer_code, const std::string& typ) {
    const SpielTyp* eintrag = Spiele::finden(typ);
    if (!eintrag) return false;
    _server = server;
    code = neuer_code;
    spiel_typ = typ;
    max_spieler = eintrag->max_spieler;
    auto welt = std::make_unique<SubViewport>("Welt");
    welt->set_size({2, 2});
    welt->set_use_own_world_3d(true);
    welt->set_update_mode(SubViewport::UpdateMode::DISABLED);
    _welt = add_child(std::move(welt));
    std::unique_ptr<SpielServer> spiel = eintrag->server();
    spiel->set_name("Spiel");
    // Set before add_child, so the game already knows its room when it is hung into the world.
    spiel->raum = this;
    _spiel = _welt->add_child(std::move(spiel));
    return true;
}

bool Raum::ist_mitglied(int64_t id) const {
    return std::any_of(_spieler.begin(), _spieler.end(), [id](const Mitglied& m) { return m.id == id; });
}

void Raum::dazu(int64_t id, const std::string& spielername) {
    if (ist_mitglied(id)) return;
    std::vector<int> belegt = _spiel ? _spiel->eigene_plaetze() : std::vector<int>{};
    for (const Mitglied& m : _spieler) belegt.push_back(m.platz);
    // The lowest free seat, with the game's own seats counted as taken: members on 0 and 1 and the
    // game on 2 give 3. If max_spieler is 3, that is past the end and the game is asked to clear
    // one; a negative answer leaves the number of taken seats, here 3.
    int platz = 0;
    while (std::find(belegt.begin(), belegt.end(), platz) != belegt.end()) ++platz;
    if (platz >= max_spieler) {
        int frei = _spiel ? _spiel->platz_raeumen() : -1;
        platz = frei >= 0 ? frei : int(belegt.size());
    }
    _spieler.push_back({id, spielername, platz});
    if (host_id == 0) host_id = id;
    if (_spiel) _spiel->spieler_dazu(id, platz, spielername);
}

void Raum::weg(int64_t id) {
    auto it = std::find_if(_spieler.begin(), _spieler.end(), [id](const Mitglied& m) { return m.id == id; });
    if (it == _spieler.end()) return;
    _spieler.erase(it);
    if (_spiel) _spiel->spieler_weg(id);
    // Join order decides: the longest-standing member takes over, and 0 stands for an empty room.
    if (host_id == id) host_id = _spieler.empty() ? 0 : _spieler.front().id;
}

VariantArray Raum::info() const {
    VariantArray mitglieder;
    mitglieder.reserve(_spieler.size());
    for (const Mitglied& m : _spieler) mitglieder.push_back(VariantArray{m.id, m.name, int64_t(m.platz)});
    return VariantArray{"raum", code, spiel_typ, std::move(mitglieder), host_id, int64_t(max_spieler)};
}

std::vector<int64_t> Raum::ids() const {
    std::vector<int64_t> out;
    out.reserve(_spieler.size());
    for (const Mitglied& m : _spieler) out.push_back(m.id);
    return out;
}

void Raum::nachricht(int64_t id, const VariantArray& daten) {
    if (_spiel) _spiel->nachricht(id, daten);
}

void Raum::senden(int64_t id, const VariantArray& daten, bool zuverlaessig) {
    if (_server) _server->senden(id, VariantArray{"s", daten}, zuverlaessig);
}

void Raum::an_alle(const VariantArray& daten, bool zuverlaessig) {
    if (_server) _server->an_mehrere(ids(), VariantArray{"s", daten}, zuverlaessig);
}

void Raum::verweigern(int64_t id, const std::string& grund) {
    if (_server) _server->verweigern(id, grund);
}

bool Raum::rennen_erlaubt(int64_t id) { return !_server || _server->rennen_erlaubt(this, id); }

void Raum::ablehnen(const std::string& grund) {
    if (_server) _server->ablehnen(grund);
}
