/*
 * Carries flying objects such as rockets, bombs and drones from the room to the clients' screens.
 * GeschossRegister lists the server's own objects together with those the players report, and
 * SpiegelTabelle shows such a list as mirror nodes, placed between two snapshots. The object id
 * links the two sides: as long as it stays in the list, the same mirror is moved, and when it is
 * missing the mirror goes.
 */
#include "netz/geschosse_online.h"

#include "engine/render/physics_interpolation.h"
#include "items/bomb.h"
#include "items/drone.h"
#include "items/item_row.h"
#include "items/rocket.h"
#include "items/special_action.h"
#include "items/special_cork.h"
#include "items/special_hazard.h"
#include "vehicle/explosion.h"

#include <algorithm>
#include <set>

const std::vector<std::string> GeschosseOnline::ARTEN = {"rocket", "bomb", "drone"};

int GeschosseOnline::objekt_id(int64_t spieler, int nummer) {
    // The second modulo brings negative numbers into range, so -1 becomes NUMMERN - 1. Each player
    // thus owns a block of NUMMERN ids, and numbers NUMMERN apart share one; the + 1 keeps player
    // 0 from producing id 0.
    const int n = ((nummer % NUMMERN) + NUMMERN) % NUMMERN;
    return -int(spieler * NUMMERN + n + 1);
}

std::unique_ptr<Node3D> GeschosseOnline::spiegel_bauen(const std::string& art) {
    std::unique_ptr<Node3D> node;
    if (art == "rocket") {
        auto r = std::make_unique<Rocket>();
        r->_build_visuals();
        node = std::move(r);
    } else if (art == "bomb") {
        auto b = std::make_unique<Bomb>();
        b->_build_visuals();
        node = std::move(b);
    } else if (art == "drone") {
        auto d = std::make_unique<Drone>();
        d->_build_model();
        node = std::move(d);
    } else {
        return nullptr;
    }
    // A mirror is moved by SpiegelTabelle::bewegen alone, so its own flight logic and the engine's
    // interpolation are switched off and cannot pull against it.
    node->set_process(false);
    node->set_physics_process(false);
    PhysicsInterpolation::set_enabled(node.get(), false);
    return node;
}

void GeschosseOnline::items_freigeben(Node* welt, std::vector<ItemRow*>& reihen, bool explosionen) {
    for (ItemRow* r : reihen)
        if (r) r->queue_free();
    reihen.clear();
    if (!welt) return;
    // Only direct children of the world are looked at. Explosions stay unless asked for.
    for (Node* n : welt->get_children())
        if (dynamic_cast<SpecialHazard*>(n) || dynamic_cast<SpecialAction*>(n) || dynamic_cast<SpecialCork*>(n) ||
            dynamic_cast<Rocket*>(n) || dynamic_cast<Bomb*>(n) || dynamic_cast<Drone*>(n) ||
            (explosionen && dynamic_cast<Explosion*>(n))) {
            // Deletion is merely queued, so processing is stopped as well to keep the node from
            // acting until then.
            n->set_process(false);
            n->set_physics_process(false);
            n->queue_free();
        }
}

int GeschossRegister::anmelden(Node3D* node, const std::string& art) {
    const int id = _naechstes++;
    _objekte[id] = {NodeRef<Node3D>(node), art};
    return id;
}

std::vector<Nachrichten::Objekt> GeschossRegister::zustand(const std::vector<Gemeldet>& spieler) {
    std::vector<Nachrichten::Objekt> out;
    for (auto it = _objekte.begin(); it != _objekte.end();) {
        Node3D* n = it->second.node.get();
        // Objects that have exploded or left the tree are dropped here, so nobody has to sign them
        // off. erase returns the next entry, hence no step forward in this branch.
        if (!n || !n->is_inside_tree() || n->is_queued_for_deletion()) {
            it = _objekte.erase(it);
            continue;
        }
        // Owner 0 marks an object of the server; the reported ones below carry their player's id.
        out.push_back({it->first, it->second.art, n->get_global_position(), quat_from_basis(n->get_global_basis()), 0});
        ++it;
    }
    for (const Gemeldet& s : spieler) {
        // Reports beyond the limit are ignored, keeping the first ones.
        const size_t n = std::min(s.second.size(), size_t(GeschosseOnline::MAX_JE_SPIELER));
        for (size_t i = 0; i < n; ++i) {
            const Nachrichten::Projektil& p = s.second[i];
            out.push_back({GeschosseOnline::objekt_id(s.first, p.nummer), p.art, p.position, p.drehung, int(s.first)});
        }
    }
    return out;
}

void GeschossRegister::aufraeumen() {
    for (auto& [id, e] : _objekte)
        if (Node3D* n = e.node.get()) n->queue_free();
    // The id counter runs on, so a later object does not take over the id of a cleared one.
    _objekte.clear();
}

Node3D* SpiegelTabelle::spiegel(int id) const {
    auto it = _spiegel.find(id);
    return it == _spiegel.end() ? nullptr : it->second.get();
}

void SpiegelTabelle::bewegen(const Bild& a, const Bild& b, double anzeige_tick, double vorlauf, int64_t eigene_id,
                             Node* welt) {
    // No list at all leaves the mirrors as they are; an empty list removes them all further down.
    if (!a.objekte) return;
    std::map<int, const Nachrichten::Objekt*> spaeter;
    if (b.objekte)
        for (const Nachrichten::Objekt& o : *b.objekte) spaeter[o.id] = &o;
    const double spanne = double(b.tick - a.tick);
    // Between ticks 100 and 106 a display tick of 103 gives 0.5. Without a later list or a
    // positive span the older pose is used.
    const double t = b.objekte && spanne > 0.0 ? std::clamp((anzeige_tick - double(a.tick)) / spanne, 0.0, 1.0) : 0.0;
    std::set<int> gesehen;
    for (const Nachrichten::Objekt& o : *a.objekte) {
        // The player's own objects get no mirror. The test for 0 keeps the server's objects
        // visible even while eigene_id is 0.
        if (o.besitzer != 0 && o.besitzer == eigene_id) continue;
        gesehen.insert(o.id);
        auto it = _spiegel.find(o.id);
        // Also true when the entry exists but its node is gone; the mirror is then built anew
        // under the same id.
        if (it == _spiegel.end() || !it->second) {
            if (!welt) continue;
            std::unique_ptr<Node3D> neu = GeschosseOnline::spiegel_bauen(o.art);
            if (!neu) continue;
            Node3D* n = welt->add_child(std::move(neu));
            if (!n) continue;
            n->set_global_position(o.position);
            if (o.art == "rocket" && rakete_gesehen) rakete_gesehen(o.position);
            it = _spiegel.insert_or_assign(o.id, NodeRef<Node3D>(n)).first;
        }
        Vec3 ort = o.position;
        Quat drehung = o.drehung;
        if (auto s = spaeter.find(o.id); s != spaeter.end()) {
            const Nachrichten::Objekt& n = *s->second;
            ort = o.position + (n.position - o.position) * t;
            drehung = glm::slerp(o.drehung, n.drehung, t);
            // Speed in metres per second, from ticks at 60 per second: 2 m in 6 ticks are 20 m/s,
            // and a vorlauf of 0.05 s moves the mirror 1 m ahead. An object missing from the later
            // snapshot rests at its older pose.
            const Vec3 tempo = (n.position - o.position) / std::max(spanne / 60.0, 0.001);
            ort += tempo * vorlauf;
        }
        if (Node3D* n = it->second.get()) n->set_global_transform(Transform3D(basis_from_quat(drehung), ort));
    }
    // Whatever the older snapshot did not name is removed, so an object disappears once the
    // display reaches the snapshot without it.
    for (auto it = _spiegel.begin(); it != _spiegel.end();) {
        if (gesehen.count(it->first)) {
            ++it;
            continue;
        }
        if (Node3D* n = it->second.get()) n->queue_free();
        it = _spiegel.erase(it);
    }
}

void SpiegelTabelle::leeren() {
    for (auto& [id, ref] : _spiegel)
        if (Node3D* n = ref.get()) n->queue_free();
    _spiegel.clear();
}
