// The online grand prix's podium and ceremony texts, and the background preload of track scenes.
#include "netz/siegerehrung_online.h"

#include "core/game/game.h"
#include "engine/scene/node.h"
#include "netz/strecken.h"
#include "race/trophy_ceremony.h"
#include "track/track_scene_loader.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Siegerehrung;

namespace {

// Threads of this process, the test's own included.
size_t threads_running() {
    size_t n = 0;
    // On Linux this directory holds one subdirectory per living thread, so counting them before
    // and after shows a worker that is left over.
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.is_directory();
    return n;
}

Nachrichten::GpInfo wertung(std::vector<int> ids) {
    Nachrichten::GpInfo g;
    g.fertig = true;
    g.welt = 1;
    int punkte = 50;
    // The points go down before they are stored: 45, 40, 35 and so on. The order of the ids is the
    // order of the places.
    for (int id : ids) g.wertung.push_back({id, "F" + std::to_string(id), punkte -= 5, id < 0});
    return g;
}

std::map<int, Nachrichten::Teilnehmer> teilnehmer() {
    std::map<int, Nachrichten::Teilnehmer> t;
    t[-1] = {-1, "F-1", "buggy", "rot", {}, true, true, true};
    // The paint is left empty on purpose, to reach the fallback to "standard".
    t[4] = {4, "F4", "racecar", "", {}, false, true, true};
    return t;
}

}  // namespace

TEST(Podium, VehiclesAndPaintsOfTheParticipantsElseKart) {
    // Four drivers are ranked but the podium holds three. The own id 4 stands third in the list.
    Podium p = merken(wertung({-1, 9, 4, -2}), teilnehmer(), 4);
    ASSERT_EQ(p.plaetze.size(), 3u);
    EXPECT_EQ(p.plaetze[0].fahrzeug, "buggy");
    EXPECT_EQ(p.plaetze[0].lack, "rot");
    EXPECT_EQ(p.plaetze[1].fahrzeug, "kart");  // not a participant of the last room state
    EXPECT_EQ(p.plaetze[1].lack, "standard");
    EXPECT_EQ(p.plaetze[2].lack, "standard");  // no paint given
    EXPECT_EQ(p.eigener_platz, 3);
    // The own place is looked up in the whole standings, so a fifth place counts although it is
    // off the podium; 0 means the player is not ranked at all.
    EXPECT_EQ(merken(wertung({-1, 9, 4, -2, 7}), teilnehmer(), 7).eigener_platz, 5);
    EXPECT_EQ(merken(wertung({-1, 9}), teilnehmer(), 7).eigener_platz, 0);
}

TEST(Podium, CeremonyTexts) {
    Podium oben = merken(wertung({-1, 4, 9}), teilnehmer(), 4);
    // The world index 1 is shown as world 2. With the own place on the podium the title names the
    // cup and the subtitle gives the place; otherwise, as further down, the subtitle lists the
    // first three.
    Texte t = texte(oben, 1, 2);
    EXPECT_EQ(t.titel, "SILBER-POKAL!");
    EXPECT_EQ(t.untertitel, "Grand Prix Welt 2: " + Game::WORLDS[1] + "  ·  Schwer  ·  2. Platz in der Gesamtwertung");
    Podium unten = merken(wertung({-1, 9, -3, -4, 4}), teilnehmer(), 4);
    t = texte(unten, 1, 0);
    EXPECT_EQ(t.titel, "SIEGEREHRUNG");
    EXPECT_EQ(t.untertitel, "Grand Prix Welt 2: " + Game::WORLDS[1] + "  ·  1. F-1   ·   2. F9   ·   3. F-3  ·  du: 5. Platz");
    // Waited in the lobby: no own place.
    t = texte(merken(wertung({-1, 9, -3}), teilnehmer(), 4), 7, 1);
    EXPECT_EQ(t.untertitel, "Grand Prix Welt 4: " + Game::WORLDS[3] + "  ·  1. F-1   ·   2. F9   ·   3. F-3");
    EXPECT_EQ(statistik_zeile(oben), "SIEGEREHRUNG Platz 2, Podest [[buggy, rot, F-1], [racecar, standard, F4], [kart, standard, F9]]");
}

TEST(Podium, CeremonySceneGetsTheFieldsAndTheOnlineTexts) {
    // The scene has to be registered before bauen() can create it.
    TrophyCeremony::register_scene();
    Podium p = merken(wertung({-1, 9, -3, 4}), teilnehmer(), 4);
    bool geschlossen = false;
    std::unique_ptr<Node> n = bauen(p, 2, 1, [&] { geschlossen = true; });
    auto* z = dynamic_cast<TrophyCeremony*>(n.get());
    ASSERT_TRUE(z);
    EXPECT_EQ(z->title_override, "SIEGEREHRUNG");
    EXPECT_EQ(Game::instance().ceremony_world, 2);
    // Neither 9 nor -3 is a participant, so both fall back to the kart.
    EXPECT_EQ(Game::instance().ceremony_podium, (std::vector<std::string>{"buggy", "kart", "kart"}));
    EXPECT_EQ(Game::instance().ceremony_rank, 1);
    EXPECT_TRUE(Game::instance().ceremony_unlocks.empty());
    z->on_done();
    EXPECT_TRUE(geschlossen);
}

TEST(StreckenVorlader, RequestsEachPathOnceAndTakesOnlyTheLast) {
    TrackSceneLoader::install();
    StreckenVorlader v;
    // Numbers outside the track list are ignored: nothing is requested and the remembered path
    // stays empty.
    v.vorladen(-1);
    v.vorladen(99);
    EXPECT_EQ(v.vorgeladen(), "");
    v.vorladen(0);
    EXPECT_EQ(v.vorgeladen(), Strecken::szene(0));
    v.vorladen(0);
    EXPECT_EQ(v.verworfen(), 0u);  // the same path is not requested again
    // Each new path replaces the one before, so after these two calls only track 2 is held ready.
    v.vorladen(1);
    v.vorladen(2);
    EXPECT_EQ(v.vorgeladen(), Strecken::szene(2));
    // The taken scene is a built node tree from the preloaded file.
    std::unique_ptr<Node> n = v.szene(2);
    ASSERT_TRUE(n);
    // Taking the scene uses up the preload; the next request starts from an empty state.
    EXPECT_EQ(v.vorgeladen(), "");
    // Not requested: loaded at once.
    EXPECT_TRUE(v.szene(0));
    EXPECT_FALSE(v.szene(99));
}

TEST(StreckenVorlader, APreloadNeverTakenIsCleanedUp) {
    TrackSceneLoader::install();
    // Counted before the first preload, as the number to return to.
    const size_t faeden = threads_running();
    for (int i = 0; i < 3; ++i) {
        // Created inside the loop so that its destructor runs in each round, with one replaced
        // load and one never taken.
        StreckenVorlader v;
        v.vorladen(i);
        v.vorladen(i + 3);
        EXPECT_EQ(v.verworfen(), 1u) << "the replaced load still runs or waits to be dropped";
        EXPECT_EQ(v.vorgeladen(), Strecken::szene(i + 3));
    }  // the destructor waits for both workers
    EXPECT_EQ(threads_running(), faeden) << "a worker outlived the preloader";
}

TEST(BackgroundLoadTest, ResultIsHandedOverOnceAndAThrowingJobGivesNothing) {
    // The result travels as a pointer to const void, so the receiver has to cast it back to the
    // type the job made.
    BackgroundLoad gut("x", [] { return std::shared_ptr<const void>(std::make_shared<int>(7)); });
    auto r = std::static_pointer_cast<const int>(gut.take());
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 7);
    EXPECT_TRUE(gut.done());
    // take() gives the result away: done() stays true, but a second call returns nothing.
    EXPECT_FALSE(gut.take());
    // The return type is written out because a lambda that only throws would be deduced as void.
    // An exception leaving a thread's function would end the program, so it has to be caught
    // inside and turned into an empty result.
    BackgroundLoad schlecht("y", []() -> std::shared_ptr<const void> { throw std::runtime_error("kaputt"); });
    EXPECT_FALSE(schlecht.take());
}
