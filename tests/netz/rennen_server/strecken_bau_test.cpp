// A room's track built off the main thread: the same track as one built in place, handed over
// with its tweens and colliders, and a room that keeps ticking while its next track is built.
#include "netz/strecken_bau.h"

#include "rennen_server_raum.h"

#include "battle/arenas/arena_types.h"
#include "battle/arenas/battle_arena.h"
#include "core/game/game.h"
#include "engine/physics/world_physics.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_instance_3d.h"
#include "netz/strecken.h"
#include "track/race_track.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr int HAFEN = 11;      // a tug on its tweens, crane, lights, water
constexpr int BURG = 13;       // drawbridge and courier tweens, figures
constexpr int REGENBOGEN = 12;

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
