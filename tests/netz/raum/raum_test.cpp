// Rooms: seats, host hand-over, the info message and each room's own world.
#include "engine/physics/collision_object_3d.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/world_physics.h"
#include "engine/render/sub_viewport.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/raum.h"
#include "netz/kern/spiele.h"
#include "engine/scene/path_3d.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>

namespace {

// A game that keeps seats for itself and writes down what the room tells it.
class ProtokollSpiel : public SpielServer {
public:
    // The tests change this between joins, and the next join already goes by the new list.
    std::vector<int> eigene = {};
    // With -1 the game gives up no seat; a value from 0 up names the seat it clears for the
    // newcomer.
    int raeumen = -1;
    std::vector<std::string> log;
    std::vector<int> eigene_plaetze() const override { return eigene; }
    int platz_raeumen() override { return raeumen; }
    void spieler_dazu(int64_t id, int platz, const std::string& name) override {
        log.push_back("dazu " + std::to_string(id) + " " + std::to_string(platz) + " " + name);
    }
    // Reads host_id at the moment of the call, so the log entry shows whether the room had already
    // chosen a new host by then.
    void spieler_weg(int64_t id) override {
        log.push_back("weg " + std::to_string(id) + " host " + std::to_string(raum->host_id));
    }
};

// A game that builds the first track in its room's world.
class StreckenSpiel : public SpielServer {
public:
    void _ready() override {
        // A track that fails to load adds no child, which the test notices by its child count of
        // 1.
        if (auto strecke = TrackSceneLoader::load("scenes/tracks/teststrecke")) add_child(std::move(strecke));
    }
};

class RaumTest : public ::testing::Test {
protected:
    // The types are registered once for the whole suite, because einrichten() looks the game up by
    // its type name and refuses a name it does not know.
    static void SetUpTestSuite() {
        Spiele::eintragen("protokoll", SpielTyp{"Protokoll", 4, [] { return std::make_unique<ProtokollSpiel>(); }, nullptr});
        Spiele::eintragen("strecke", SpielTyp{"Strecke", 8, [] { return std::make_unique<StreckenSpiel>(); }, nullptr});
    }
    // The tree owns the room and the returned pointer only borrows it. EXPECT is used because
    // ASSERT returns without a value and would not compile in a function that returns one.
    Raum* neuer_raum(const std::string& code, const std::string& typ) {
        Raum* r = tree.get_root()->add_child(std::make_unique<Raum>("Raum_" + code));
        EXPECT_TRUE(r->einrichten(nullptr, code, typ));
        return r;
    }
    // The cast is unchecked, so call this only for rooms of type "protokoll".
    ProtokollSpiel* spiel(Raum* r) { return static_cast<ProtokollSpiel*>(r->spiel()); }
    // Each test gets a fresh fixture and with it an empty tree, so rooms never carry over from one
    // test to the next.
    SceneTree tree;
};

// Seats come out in the order of the member list, not sorted, so a test can tell who holds which
// seat.
std::vector<int> plaetze(const Raum& r) {
    std::vector<int> out;
    for (const Raum::Mitglied& m : r.spieler()) out.push_back(m.platz);
    return out;
}

}  // namespace

TEST_F(RaumTest, SeatsFillTheLowestFreeSeat) {
    Raum* r = neuer_raum("AAAA", "protokoll");
    EXPECT_EQ(r->max_spieler, 4);
    r->dazu(1, "Ada");
    r->dazu(2, "Bo");
    r->dazu(3, "Cy");
    EXPECT_EQ(plaetze(*r), (std::vector<int>{0, 1, 2}));
    // Bo's leaving frees seat 1. Di takes that seat but goes to the end of the list, so the seats
    // read 0, 2, 1.
    r->weg(2);
    r->dazu(4, "Di");
    EXPECT_EQ(plaetze(*r), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(r->info(), (VariantArray{"raum", "AAAA", "protokoll",
                                       VariantArray{VariantArray{int64_t(1), "Ada", int64_t(0)},
                                                    VariantArray{int64_t(3), "Cy", int64_t(2)},
                                                    VariantArray{int64_t(4), "Di", int64_t(1)}},
                                       int64_t(1), int64_t(4)}));
    EXPECT_FALSE(r->ist_voll());
    r->dazu(5, "Ed");
    EXPECT_TRUE(r->ist_voll());
    r->weg(99);  // not a member: nothing
    EXPECT_EQ(r->spieler().size(), 4u);
}

TEST_F(RaumTest, TheGameHearsOfPlayersBeforeTheHostMoves) {
    Raum* r = neuer_raum("BBBB", "protokoll");
    r->dazu(7, "Ada");
    r->dazu(8, "Bo");
    EXPECT_EQ(r->host_id, 7);
    r->weg(7);
    EXPECT_EQ(r->host_id, 8);
    r->weg(8);
    EXPECT_EQ(r->host_id, 0);
    // Ada's leaving is logged with host 7 although Bo is host afterwards, and Bo's with host 8
    // although host_id ends at 0: the game is told first, then the host changes.
    EXPECT_EQ(spiel(r)->log, (std::vector<std::string>{"dazu 7 0 Ada", "dazu 8 1 Bo", "weg 7 host 7", "weg 8 host 8"}));
}

TEST_F(RaumTest, TheGamesOwnSeatsAreSkippedOrGivenUp) {
    Raum* r = neuer_raum("CCCC", "protokoll");
    spiel(r)->eigene = {0, 1};
    r->dazu(1, "Ada");
    EXPECT_EQ(plaetze(*r), (std::vector<int>{2}));
    spiel(r)->eigene = {0, 1, 2, 3};
    r->dazu(2, "Bo");  // no seat below four is free and the game declines: the count of taken seats
    // The game's four seats and Ada's one make 5. Seat 2 is in both and is counted twice, and the
    // result lies outside the regular seats 0 to 3.
    EXPECT_EQ(plaetze(*r).back(), 5);
    // Seat 3 is still in the game's own list, yet Cy gets it, because the game now agrees to clear
    // it.
    spiel(r)->raeumen = 3;
    r->dazu(3, "Cy");
    EXPECT_EQ(plaetze(*r).back(), 3);
}

TEST_F(RaumTest, UnknownTypeSetsNothingUp) {
    Raum r;
    EXPECT_FALSE(r.einrichten(nullptr, "DDDD", "schach"));
    EXPECT_EQ(r.spiel(), nullptr);
}

TEST_F(RaumTest, TwoRoomsBuildTheSameTrackInWorldsOfTheirOwn) {
    Raum* a = neuer_raum("EEEE", "strecke");
    Raum* b = neuer_raum("FFFF", "strecke");
    tree.end_of_frame();
    ASSERT_NE(a->spiel(), nullptr);
    ASSERT_EQ(a->spiel()->get_name(), "Spiel");
    ASSERT_EQ(a->spiel()->get_child_count(), 1);
    ASSERT_EQ(b->spiel()->get_child_count(), 1);
    World3D* wa = a->welt()->get_viewport_world_3d();
    World3D* wb = b->welt()->get_viewport_world_3d();
    ASSERT_NE(wa, nullptr);
    EXPECT_NE(wa, wb);
    EXPECT_NE(wa, tree.get_root()->get_world_3d());
    EXPECT_EQ(a->spiel()->get_world_3d(), wa);
    EXPECT_EQ(a->welt()->get_update_mode(), SubViewport::UpdateMode::DISABLED);
    PhysicsSpace* pa = WorldPhysics::space_of(wa);
    PhysicsSpace* pb = WorldPhysics::space_of(wb);
    ASSERT_NE(pa, nullptr);
    ASSERT_NE(pb, nullptr);
    EXPECT_NE(pa, pb);
    // Without this check two empty spaces would pass the comparison of counts that follows.
    EXPECT_GT(pa->get_object_count(), 0u);
    EXPECT_EQ(pa->get_object_count(), pb->get_object_count());
    // The main world holds none of the tracks' bodies.
    PhysicsSpace* haupt = WorldPhysics::space_of(tree.get_root()->get_world_3d());
    // The main world may have no physics space at all, which counts as empty too.
    EXPECT_TRUE(haupt == nullptr || haupt->get_object_count() == 0u);
    // The same ray down onto the road meets a body of its own room only.
    auto* strecke = cast<RaceTrack>(a->spiel()->get_child(0));
    ASSERT_NE(strecke, nullptr);
    // The curve's points are local to the path node, so the sample is moved into world coordinates
    // before the ray is built around it.
    Vec3 strasse = strecke->path->get_global_transform().xform(strecke->path->get_curve()->sample_baked(10.0));
    PhysicsRayQuery q;
    q.from = strasse + Vec3(0.0, 20.0, 0.0);
    q.to = strasse - Vec3(0.0, 20.0, 0.0);
    PhysicsRayHit ha = pa->intersect_ray(q);
    PhysicsRayHit hb = pb->intersect_ray(q);
    ASSERT_TRUE(ha && hb);
    // Both tracks stand at the same coordinates, so in a shared space both rays would hit the same
    // collider.
    EXPECT_NE(ha.collider, hb.collider);
    EXPECT_TRUE(a->is_ancestor_of(ha.collider->get_owner()));
    EXPECT_TRUE(b->is_ancestor_of(hb.collider->get_owner()));
    // Freeing one room leaves the other's world whole.
    size_t vorher = pb->get_object_count();
    // The room goes away at the end of the frame; after that a, wa and pa must not be used any
    // more.
    a->queue_free();
    tree.end_of_frame();
    EXPECT_EQ(WorldPhysics::space_of(wb)->get_object_count(), vorher);
}
