// A room's track built off the main thread: the same track as one built in place, handed over
// with its tweens and colliders, and a room that keeps ticking while its next track is built.
#include "netz/strecken_bau.h"

#include "rennen_server_raum.h"

#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "core/game/game.h"
#include "engine/core/features.h"
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shape_3d.h"
#include "engine/physics/world_physics.h"
#include "engine/render/gltf_scene_loader.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "netz/strecken.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

constexpr int HAFEN = 11;      // a tug on its tweens, crane, lights, water
constexpr int BURG = 13;       // drawbridge and courier tweens, figures
constexpr int REGENBOGEN = 12;
constexpr int BAUERNHOF = 1;
constexpr int SUEDSEE = 14;

// Every node's name, type and place, and every mesh's size, summed up in a few numbers: two
// builds that differ anywhere differ here.
struct Abdruck {
    size_t knoten = 0, ecken = 0;
    double orte = 0.0;
    uint64_t namen = 1469598103934665603ull;
    void nehmen(const Node* n) {
        ++knoten;
        for (char ch : n->get_name() + "/" + typeid(*n).name()) namen = (namen ^ uint8_t(ch)) * 1099511628211ull;
        if (const auto* d = dynamic_cast<const Node3D*>(n)) {
            const Vec3 p = d->get_global_position();
            orte += p.x * 1.0 + p.y * 3.0 + p.z * 7.0;
        }
        if (const auto* m = dynamic_cast<const MeshInstance3D*>(n); m && m->get_mesh())
            for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s)
                ecken += m->get_mesh()->surface_get_arrays(s).positions.size();
        for (int i = 0; i < n->get_child_count(); ++i) nehmen(n->get_child(i));
    }
};

Abdruck abdruck(const Node* n) {
    Abdruck a;
    a.nehmen(n);
    return a;
}

uint64_t mischen(uint64_t h, const void* daten, size_t n) {
    const auto* b = static_cast<const uint8_t*>(daten);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// What the race logic and the clients' agreement read of a build: every node's path, type and
// groups, every body's layers, every collider's pose and exact shape data; and apart from it,
// what only drawing reads: the vertices the meshes hold and the triangles they stand for.
struct Gerippe {
    std::vector<std::string> knoten;
    uint64_t formen = 1469598103934665603ull;
    size_t kollider = 0, dreiecke_in_formen = 0, ecken_gehalten = 0, dreiecke_gezeigt = 0;
    size_t oberflaechen = 0, ferne_listen = 0;
    std::vector<Aabb> grenzen;      // every shown mesh's bounds, in the nodes' order
    std::set<const Mesh*> gesehen;  // each mesh's vertices once, however many nodes show it
    void nehmen(const Node* n, const std::string& oben) {
        std::string zeile = oben + "/" + n->get_name() + ":" + typeid(*n).name();
        for (const std::string& g : n->get_groups()) zeile += " " + g;
        if (const auto* k = dynamic_cast<const CollisionObject3D*>(n))
            zeile += " L" + std::to_string(k->get_collision_layer()) + " M" + std::to_string(k->get_collision_mask());
        if (const auto* c = dynamic_cast<const CollisionShape3D*>(n); c && c->is_disabled()) zeile += " aus";
        knoten.push_back(zeile);
        if (const auto* c = dynamic_cast<const CollisionShape3D*>(n); c && c->get_shape()) {
            const Shape3D& f = *c->get_shape();
            ++kollider;
            dreiecke_in_formen += size_t(f.get_triangle_count());
            const Transform3D t = c->get_global_transform();
            const int art = int(f.get_kind());
            const double masse[] = {f.get_radius(), f.get_size().x, f.get_size().y, f.get_size().z, f.get_height()};
            formen = mischen(formen, &art, sizeof art);
            formen = mischen(formen, masse, sizeof masse);
            formen = mischen(formen, &t, sizeof t);
            formen = mischen(formen, f.get_points().data(), f.get_points().size() * sizeof(Vec3));
        }
        if (const auto* m = dynamic_cast<const MeshInstance3D*>(n); m && m->get_mesh()) {
            dreiecke_gezeigt += m->get_mesh()->get_triangle_count();
            grenzen.push_back(m->get_mesh()->get_aabb());
            if (gesehen.insert(m->get_mesh().get()).second)
                for (int s = 0; s < m->get_mesh()->get_surface_count(); ++s) {
                    ecken_gehalten += m->get_mesh()->get_surface(s)->arrays.positions.size();
                    ferne_listen += m->get_mesh()->get_surface(s)->lods.size();
                    ++oberflaechen;
                }
        }
        for (int i = 0; i < n->get_child_count(); ++i) nehmen(n->get_child(i), oben + "/" + n->get_name());
    }
};

Gerippe gerippe(const Node* n) {
    Gerippe g;
    g.nehmen(n, "");
    return g;
}

// The bounds the race and the culling read: every shown mesh keeps its box whether its parts were
// joined for drawing or not. Far stand-ins may reach past the surface they stand for, so a box can
// shrink where they are left out, never grow.
void grenzen_darin(const Gerippe& server, const Gerippe& normal) {
    ASSERT_EQ(server.grenzen.size(), normal.grenzen.size());
    for (size_t i = 0; i < server.grenzen.size(); ++i) {
        const Aabb& s = server.grenzen[i];
        const Aabb& n = normal.grenzen[i];
        const Vec3 unten = s.position - n.position, oben = n.end() - s.end();
        ASSERT_GT(std::min({unten.x, unten.y, unten.z, oben.x, oben.y, oben.z}), -1e-4) << "mesh " << i;
    }
}

}  // namespace

TEST(StreckenBau, ATrackBuiltOnALoadingThreadIsTheOneBuiltInPlace) {
    TrackSceneLoader::install();
    ArenaTypes::install();
    for (const std::string& pfad : {Strecken::szene(HAFEN), Strecken::szene(BURG), Game::ARENAS[1].scene}) {
        SCOPED_TRACE(pfad);
        StreckenBau::Ergebnis hier = StreckenBau::bauen(pfad, true);
        StreckenBau bau;
        bau.bestellen(pfad, true);
        StreckenBau::Ergebnis dort = bau.abholen();
        ASSERT_TRUE(hier.szene && dort.szene);
        const bool strecke = dynamic_cast<RaceTrack*>(hier.szene.get());
        ASSERT_TRUE(strecke || dynamic_cast<BattleArena*>(hier.szene.get()));
        const Abdruck a = abdruck(hier.szene.get()), b = abdruck(dort.szene.get());
        EXPECT_GT(a.knoten, 100u);
        EXPECT_EQ(a.knoten, b.knoten);
        EXPECT_EQ(a.namen, b.namen);
        EXPECT_EQ(a.ecken, b.ecken);
        EXPECT_DOUBLE_EQ(a.orte, b.orte);
        EXPECT_EQ(hier.tweens.size(), dort.tweens.size());
        if (strecke) EXPECT_FALSE(dort.tweens.empty()) << "the track's moving scenery runs on tweens";
    }
}

// The dedicated server lets what only drawing needs go; what the race reads stays as it was, in
// its first room as in the next, which builds from the models the first one loaded, and a
// normal build after them still finds those models whole.
TEST(StreckenBau, ATrackBuiltForTheDedicatedServerKeepsItsNodesGroupsAndColliders) {
    TrackSceneLoader::install();
    ArenaTypes::install();
    auto bauen = [](const std::string& pfad, bool server) {
        Features::set_dedicated_server(server);
        StreckenBau bau;
        bau.bestellen(pfad, true);
        StreckenBau::Ergebnis e = bau.abholen();
        Features::set_dedicated_server(false);
        return e;
    };
    for (const std::string& pfad : {Strecken::szene(BAUERNHOF), Strecken::szene(SUEDSEE), Strecken::szene(BURG),
                                    Strecken::szene(HAFEN), Game::ARENAS[0].scene}) {
        SCOPED_TRACE(pfad);
        const bool strecke = pfad.find("tracks/") != std::string::npos;
        GltfSceneLoader::clear_cache();
        const Gerippe vorher = gerippe(bauen(pfad, false).szene.get());
        GltfSceneLoader::clear_cache();
        StreckenBau::Ergebnis erster = bauen(pfad, true);
        StreckenBau::Ergebnis server = bauen(pfad, true);
        StreckenBau::Ergebnis normal = bauen(pfad, false);
        ASSERT_TRUE(normal.szene && server.szene && erster.szene);
        const Gerippe a = gerippe(normal.szene.get()), b = gerippe(server.szene.get());
        const Gerippe c = gerippe(erster.szene.get());
        EXPECT_EQ(c.knoten, b.knoten);
        EXPECT_EQ(c.formen, b.formen);
        EXPECT_EQ(c.dreiecke_gezeigt, b.dreiecke_gezeigt);
        EXPECT_GT(a.kollider, 3u);
        EXPECT_GT(a.dreiecke_in_formen, 100u) << "the ground collides as triangles";
        EXPECT_EQ(a.kollider, b.kollider);
        EXPECT_EQ(a.dreiecke_in_formen, b.dreiecke_in_formen);
        EXPECT_EQ(a.formen, b.formen) << "every collider's shape and pose";
        ASSERT_EQ(a.knoten.size(), b.knoten.size());
        for (size_t i = 0; i < a.knoten.size(); ++i) ASSERT_EQ(a.knoten[i], b.knoten[i]) << "node " << i;
        EXPECT_EQ(a.dreiecke_gezeigt, b.dreiecke_gezeigt) << "the meshes still tell their size";
        EXPECT_EQ(a.ecken_gehalten, vorher.ecken_gehalten) << "the shared models are whole after the server's builds";
        EXPECT_EQ(a.knoten, vorher.knoten);
        EXPECT_GT(a.ecken_gehalten, 10000u);
        // Kept: the models a cache shares with later builds (the harbour's are a third).
        EXPECT_LT(b.ecken_gehalten, a.ecken_gehalten / 2) << "the server lets the track's own arrays go";
        EXPECT_EQ(normal.tweens.size(), server.tweens.size());
        grenzen_darin(b, a);
        grenzen_darin(c, a);
        // Far lists and joined colours serve drawing alone: the server's build makes none (the
        // models a cache shares keep theirs), the normal one after it makes them again.
        if (strecke) EXPECT_GT(a.ferne_listen, 0u);
        EXPECT_LE(b.ferne_listen * 4, a.ferne_listen);
        EXPECT_EQ(a.ferne_listen, vorher.ferne_listen) << "a normal build after the server's is drawn as before";
        EXPECT_EQ(a.oberflaechen, vorher.oberflaechen);
    }
}

TEST(StreckenBau, TheHandedOverTrackCollidesAndMovesInTheRoomsTree) {
    TrackSceneLoader::install();
    StreckenBau bau;
    bau.bestellen(Strecken::szene(HAFEN), true);
    EXPECT_TRUE(bau.bestellt());
    StreckenBau::Ergebnis e = bau.abholen();
    EXPECT_FALSE(bau.bestellt()) << "handed over once";
    ASSERT_TRUE(e.szene);
    const size_t tweens = e.tweens.size();
    SceneTree tree;
    auto* t = dynamic_cast<RaceTrack*>(e.einsetzen(tree.get_root()));
    ASSERT_TRUE(t);
    EXPECT_EQ(size_t(tree.get_tween_count()), tweens);
    tree.physics_pass();
    WorldPhysics* physik = WorldPhysics::of(t->get_world_3d());
    ASSERT_TRUE(physik);
    const Vec3 ziel = t->transform_at(t->finish_offset() + 20.0).origin;
    RayHit3D hit = physik->intersect_ray(ziel + Vec3(0, 3, 0), ziel - Vec3(0, 3, 0));
    ASSERT_TRUE(hit) << "the road's collider is in the room's physics";
    EXPECT_NEAR(hit.position.y, ziel.y, 0.5);
}

TEST(StreckenBau, ADroppedOrderEndsOnItsOwn) {
    TrackSceneLoader::install();
    StreckenBau bau;
    bau.bestellen(Strecken::szene(REGENBOGEN), true);
    bau.verwerfen();
    EXPECT_FALSE(bau.bestellt());
    bau.bestellen("scenes/tracks/gibt_es_nicht", true);
    EXPECT_FALSE(bau.abholen().szene) << "an unreadable file gives nothing";
}

// The dedicated server's way: the start leaves the room ticking in the lobby until the track
// stands, then the countdown follows in one tick with the cars on the grid.
TEST(StreckenBau, ARoomTicksOnWhileItsTrackIsBuilt) {
    RennenServer::strecke_im_hintergrund = true;
    {
        TestRaum r;
        Mithoerer& s = *r.server;
        r.starten(REGENBOGEN, 2);
        EXPECT_TRUE(s.bau().bestellt());
        EXPECT_EQ(s.phase(), RennenServer::LOBBY);
        EXPECT_FALSE(s.strecke());
        const int64_t vorher = s.tick();
        s.nachricht(1, Nachrichten::start());  // a second start while building changes nothing
        r.takte(3);
        EXPECT_EQ(s.tick(), vorher + 3) << "the room's ticks go on";
        while (!s.bau().fertig()) std::this_thread::yield();
        EXPECT_EQ(s.phase(), RennenServer::LOBBY);
        r.takte(1);
        EXPECT_FALSE(s.bau().bestellt());
        EXPECT_EQ(s.phase(), RennenServer::COUNTDOWN);
        ASSERT_TRUE(s.strecke());
        EXPECT_EQ(s.start_tick(), s.tick() + RennenServer::COUNTDOWN_TICKS);
        int autos = 0;
        for (int64_t id : {int64_t(1), int64_t(-1), int64_t(-2)})
            if (const RennenServer::Teilnehmer* t = s.teilnehmer(id); t && t->car) ++autos;
        EXPECT_EQ(autos, 3);
        r.takte(2);
        EXPECT_TRUE(s.letzte("snap"));
    }
    RennenServer::strecke_im_hintergrund = false;
}

TEST(StreckenBau, ABattleRoomTicksOnWhileItsArenaIsBuilt) {
    ArenaTypes::install();
    RennenServer::strecke_im_hintergrund = true;
    {
        TestRaum r;
        Mithoerer& s = *r.server;
        Nachrichten::Einstellungen e;
        e.art = "battle";
        e.arena = 2;
        e.gegner = 1;
        r.starten(e);
        EXPECT_TRUE(s.bau().bestellt());
        EXPECT_FALSE(s.items().arena);
        r.takte(2);
        while (!s.bau().fertig()) std::this_thread::yield();
        r.takte(1);
        EXPECT_EQ(s.phase(), RennenServer::COUNTDOWN);
        auto* a = dynamic_cast<BattleArena*>(s.items().arena);
        ASSERT_TRUE(a);
        EXPECT_TRUE(a->is_inside_tree());
        ASSERT_TRUE(s.teilnehmer(-1) && s.teilnehmer(-1)->car);
        EXPECT_FALSE(s._reihen.empty()) << "the item rows stand in the arena";
    }
    RennenServer::strecke_im_hintergrund = false;
}
