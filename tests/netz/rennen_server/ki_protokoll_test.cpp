// The bots' statistics log: its counters, places gained, and the report the server prints with
// --ki_protokoll at the end of an online race.
#include "netz/ki_protokoll.h"

#include "rennen_server_raum.h"

#include "engine/core/command_line.h"
#include "tests/netz/support/skript_fahrer.h"
#include "vehicle/arcade_car.h"

#include <gtest/gtest.h>

namespace N = Nachrichten;

namespace {

// Three cars in a scene tree, 10 m apart, the first a police car and the others racecars. The tree
// owns them and autos holds plain pointers, so a pointer is dead once its car has been removed
// from the tree.
struct Autos : ::testing::Test {
    SceneTree tree;
    std::vector<ArcadeCar*> autos;
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            auto car = ArcadeCar::instantiate_scene();
            car->device.clear();
            car->quiet = true;
            car->vehicle_id = i == 0 ? "police" : "racecar";
            car->set_position(Vec3(10.0 * i, 1.0, 0.0));
            autos.push_back(tree.get_root()->add_child(std::move(car)));
        }
    }
    // Builds a race order from indices into autos, leader first, in the form takt expects.
    std::vector<const ArcadeCar*> reihe(std::initializer_list<int> idx) {
        std::vector<const ArcadeCar*> out;
        for (int i : idx) out.push_back(autos[size_t(i)]);
        return out;
    }
};

}  // namespace

TEST(KiProtokoll, WithoutBotsOnlyTitleAndTotal) {
    KiProtokoll p;
    // Time is counted even with nobody to watch, and the averages over zero drivers must come out
    // as 0.0.
    p.takt(0.5, {});
    EXPECT_EQ(p.bericht("online", nullptr),
              "KI online  Dauer 0.5 s\n"
              "KI SUMME online fahrer=0 tempo=0.0 rueck=0.0 treffer=0 raketen=0 bomben=0 spezial=0 drohnen=0 "
              "zurueck=0 ueberholt=0");
}

TEST_F(Autos, CountsSignalsPlacesAndSpeed) {
    KiProtokoll p;
    p.beobachten("Karla", autos[0]);
    p.beobachten("Udo", autos[1]);
    autos[0]->frozen = true;
    autos[1]->frozen = true;
    // The first call only sets the places to compare with: Karla third, Udo second. Without it the
    // move to first below would have no starting point.
    p.takt(1.0 / 60.0, reihe({2, 1, 0}));
    autos[0]->hit_taken.emit();
    autos[0]->fired.emit();
    autos[0]->fired.emit();
    autos[0]->bomb_thrown.emit(true);
    autos[0]->special_used.emit("magnet");
    autos[0]->drone_launched.emit();
    // Third to first in one tick gains two; falling back never takes them away.
    p.takt(1.0 / 60.0, reihe({0, 2, 1}));
    p.takt(1.0 / 60.0, reihe({2, 1, 0}));
    // Entries keep the order in which the cars were registered, so index 0 is Karla.
    const KiProtokoll::Eintrag& k = p.eintraege()[0];
    EXPECT_EQ(k.ueberholt, 2);
    // Places count from zero: 2 is third.
    EXPECT_EQ(k.platz, 2);
    EXPECT_EQ(k.treffer, 1);
    EXPECT_EQ(k.raketen, 2);
    EXPECT_EQ(k.bomben, 1);
    EXPECT_EQ(k.spezial, 1);
    EXPECT_EQ(k.drohnen, 1);
    EXPECT_EQ(k.proben, 0) << "a frozen bot is never sampled";
    // Karla is 12.5 behind and Udo -3.0. The total line shows the mean with its signs kept, (12.5
    // - 3.0) / 2 = 4.75, printed as 4.8.
    const std::string bericht = p.bericht("online", [&](const ArcadeCar* c) { return c == autos[0] ? 12.5 : -3.0; });
    EXPECT_NE(bericht.find("KI   Karla                  police         tempo=  0.0 rueck=   12.5 treffer=1 raketen=2 "
                           "bomben=1 spezial=1 drohnen=1 zurueck=0 ueberholt=2"),
              std::string::npos)
        << bericht;
    EXPECT_NE(bericht.find("KI SUMME online fahrer=2 tempo=0.0 rueck=4.8 treffer=1 raketen=2"), std::string::npos)
        << bericht;
}

TEST_F(Autos, NamesWithUmlautsKeepTheColumns) {
    KiProtokoll p;
    // Ten characters but 13 bytes in UTF-8, as ö, ü and ß take two bytes each. Padding by bytes
    // would move the next column three places to the left. The second name has 13 of both and
    // serves as the comparison.
    p.beobachten("Jörg Müßig", autos[1]);
    p.beobachten("Joerg Muessig", autos[2]);
    const std::string bericht = p.bericht("online", nullptr);
    // Both vehicle columns start after 22 characters, not after 22 bytes.
    EXPECT_NE(bericht.find("KI   Jörg Müßig             racecar        tempo="), std::string::npos) << bericht;
    EXPECT_NE(bericht.find("KI   Joerg Muessig          racecar        tempo="), std::string::npos) << bericht;
}

TEST_F(Autos, SignalsAfterTheLogIsGoneAreHarmless) {
    ArcadeCar& car = *autos[0];
    // Counts the connections of the five signals the log listens to. The car may have listeners of
    // its own, so the test compares with the count taken beforehand and not with zero.
    auto verbunden = [&] {
        return std::vector<int>{car.hit_taken.get_connection_count(), car.fired.get_connection_count(),
                                car.bomb_thrown.get_connection_count(), car.special_used.get_connection_count(),
                                car.drone_launched.get_connection_count()};
    };
    const std::vector<int> vorher = verbunden();
    {
        // The inner block ends the log's life while the car lives on.
        KiProtokoll p;
        p.beobachten("Karla", &car);
        const std::vector<int> dabei = verbunden();
        for (size_t i = 0; i < vorher.size(); ++i) EXPECT_EQ(dabei[i], vorher[i] + 1) << "signal " << i;
    }
    // The log took every connection with it: the car's signals reach nothing of it.
    EXPECT_EQ(verbunden(), vorher);
    // A connection left behind would call into the destroyed log here.
    car.hit_taken.emit();
    car.special_used.emit("magnet");
    // A new log on the same car starts from nothing and counts only what follows.
    KiProtokoll neu;
    neu.beobachten("Karla", &car);
    car.fired.emit();
    ASSERT_EQ(neu.eintraege().size(), 1u);
    EXPECT_EQ(neu.eintraege()[0].treffer, 0);
    EXPECT_EQ(neu.eintraege()[0].raketen, 1);
}

TEST_F(Autos, ALogOutlivingItsCarLeavesTheOthersConnected) {
    KiProtokoll p;
    p.beobachten("Karla", autos[0]);
    p.beobachten("Udo", autos[1]);
    // autos[0] must not be used after this line. The entry itself stays in the log, so the list
    // still has two, and only its car reference turns null.
    tree.get_root()->remove_child(autos[0]);  // freed while the log still holds its connections
    autos[1]->fired.emit();
    ASSERT_EQ(p.eintraege().size(), 2u);
    EXPECT_FALSE(p.eintraege()[0].car.get()) << "the log no longer points at the freed car";
    EXPECT_EQ(p.eintraege()[1].raketen, 1);
}

TEST(KiProtokollServer, ReportPrintedAtTheRaceEnd) {
    // The arguments are shared by the whole process, so they are set before the room is created
    // and emptied again before the first ASSERT that could leave the test early.
    CommandLine::set_arguments({"--ki_protokoll"});
    TestRaum r;
    Mithoerer& s = *r.server;
    r.starten(12, 2);
    std::unique_ptr<SkriptFahrer> f;
    auto fahren = [&] {
        // Created on the first step and not earlier, because the scripted driver needs the track
        // and the start place of participant 1, which are read from the running server.
        if (!f) f = std::make_unique<SkriptFahrer>(*s.strecke(), s.teilnehmer(1)->startplatz, 1.0, 130.0);
        // Input is sent during the countdown too, with the second argument false until the race is
        // on.
        s.nachricht(1, f->ein(s.start_tick(), s.phase() != RennenServer::COUNTDOWN));
    };
    ::testing::internal::CaptureStdout();
    // The report appears while the server steps into the results, so the capture has to surround
    // the whole drive. It is closed before any check, so a failed race does not leave stdout
    // captured.
    const bool ende = r.bis([&] { return s.phase() == RennenServer::ERGEBNIS; }, 4000, fahren);
    const std::string aus = ::testing::internal::GetCapturedStdout();
    CommandLine::set_arguments({});
    ASSERT_TRUE(ende);
    EXPECT_NE(aus.find("KI online  Dauer "), std::string::npos) << aus;
    // Bots have negative ids, and -1 is one of the two requested in starten.
    EXPECT_NE(aus.find("KI   " + s.teilnehmer(-1)->name), std::string::npos) << aus;
    // Two drivers: the human participant 1 is not part of the statistics. The total line prints
    // its speed without padding, so the padded text searched for below can only match the line of
    // a single bot.
    EXPECT_NE(aus.find("KI SUMME online fahrer=2 tempo="), std::string::npos) << aus;
    // Bots that drove the race show a speed.
    EXPECT_EQ(aus.find("tempo=  0.0"), std::string::npos) << aus;
}
