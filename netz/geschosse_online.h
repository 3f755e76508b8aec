#pragma once
// Projectiles online. Each rocket, bomb and drone flies on the machine of the car that fired it;
// everybody else sees a mirror that only follows the snapshots. The server lists its own
// projectiles under ids from 1 that it never gives twice, and each player's reported ones under
// negative ids made from the player id and the player's own numbers 0..99.
#include "engine/core/math.h"
#include "engine/scene/node_3d.h"
#include "engine/scene/node_ref.h"
#include "netz/nachrichten.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ItemRow;

class GeschosseOnline {
public:
    static constexpr int NUMMERN = 100;
    // At most this many of a player's reported projectiles go into the snapshot.
    static constexpr int MAX_JE_SPIELER = 12;
    static const std::vector<std::string> ARTEN;

    // The snapshot id of player `spieler`'s projectile number `nummer`.
    static int objekt_id(int64_t spieler, int nummer);
    // The own numbers run 1, 2, ... 99, 0, 1, ...
    static int naechste_nummer(int nummer) { return ((nummer % NUMMERN) + NUMMERN + 1) % NUMMERN; }
    // A display copy of a projectile of that kind: its look only, never launched, no updates of its
    // own, colliding with nothing; none for a kind that is not one of the three.
    static std::unique_ptr<Node3D> spiegel_bauen(const std::string& art);
    // Frees the rows and every item thing under `welt`: hazards, timed specials, corks, rockets,
    // bombs, drones and (with `explosionen`) explosions, each stopped at once.
    static void items_freigeben(Node* welt, std::vector<ItemRow*>& reihen, bool explosionen);
};

// The server's own projectiles in flight.
class GeschossRegister {
public:
    // Registers a projectile that was just added to the tree; gives its id.
    int anmelden(Node3D* node, const std::string& art);
    // The snapshot's object list: the server's own still in the tree, then every player's reported
    // ones (the first MAX_JE_SPIELER of each). Entries whose node is gone are dropped.
    using Gemeldet = std::pair<int64_t, std::vector<Nachrichten::Projektil>>;
    std::vector<Nachrichten::Objekt> zustand(const std::vector<Gemeldet>& spieler);
    // Frees every registered projectile that still exists and forgets them; ids keep growing.
    void aufraeumen();
    size_t anzahl() const { return _objekte.size(); }
    // An empty registry whose ids go on from `naechstes` (ids are never given twice in a room).
    static GeschossRegister weiter_ab(int naechstes) {
        GeschossRegister r;
        r._naechstes = naechstes;
        return r;
    }
    int naechstes() const { return _naechstes; }

private:
    struct Eintrag {
        NodeRef<Node3D> node;
        std::string art;
    };
    std::map<int, Eintrag> _objekte;
    int _naechstes = 1;
};

// The client's mirrors of other machines' projectiles.
class SpiegelTabelle {
public:
    struct Bild {
        int64_t tick = 0;
        const std::vector<Nachrichten::Objekt>* objekte = nullptr;  // none: the snapshot has no list
    };
    // Moves the mirrors to the display tick between snapshot `a` and the next one `b` (b.objekte
    // none when there is no next), carried forward by `vorlauf` seconds. Objects of the own id are
    // the real ones and get no mirror; mirrors whose object left `a` are freed.
    void bewegen(const Bild& a, const Bild& b, double anzeige_tick, double vorlauf, int64_t eigene_id, Node* welt);
    // Frees every mirror.
    void leeren();
    size_t anzahl() const { return _spiegel.size(); }
    Node3D* spiegel(int id) const;
    // Called with the place of every new rocket mirror (the launch sound).
    std::function<void(const Vec3&)> rakete_gesehen;

private:
    std::map<int, NodeRef<Node3D>> _spiegel;
};
