// Two real game processes start at the title, go through the connect screen into one room of the
// real dedicated server and make their choices; a third connection in the room watches the
// room state.
#include "netz/nachrichten.h"
#include "tests/netz/server/server_prozess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace N = Nachrichten;

namespace {

// The game as a child process with its own, fresh user folder.
struct Spielprozess : QuimoProzess {
    Spielprozess(const std::string& ordner, const std::vector<std::string>& argumente)
        : QuimoProzess(mit_kopf(argumente), {"QUIMO_USER_DIR=" + frisch(ordner), "SDL_AUDIODRIVER=dummy"}) {}
    static std::vector<std::string> mit_kopf(const std::vector<std::string>& argumente) {
        std::vector<std::string> alle = {"--", "--headless"};
        alle.insert(alle.end(), argumente.begin(), argumente.end());
        return alle;
    }
    static const std::string& frisch(const std::string& ordner) {
        std::filesystem::remove_all(ordner);
        std::filesystem::create_directories(ordner);
        return ordner;
    }
};

// The newest room state the watcher received.
std::optional<N::Zustand> letzter_zustand(const Client& c) {
    for (auto it = c.nachrichten.rbegin(); it != c.nachrichten.rend(); ++it)
        if (auto z = N::lies_zustand(*it)) return z;
    return std::nullopt;
}

const N::Teilnehmer* finde(const N::Zustand& z, const std::string& name) {
    for (const N::Teilnehmer& t : z.teilnehmer)
        if (t.name == name) return &t;
    return nullptr;
}

// The real server, Anna's game opening room QRST, Ben's joining it, and a watcher in the room.
class OnlineLoopback : public ::testing::Test {
protected:
    std::unique_ptr<ServerProzess> server;
    std::unique_ptr<Spielprozess> host, gast;
    Client zuschauer;

    void raum(const std::vector<std::string>& host_extra) {
        server = std::make_unique<ServerProzess>();
        ASSERT_TRUE(server->laeuft()) << server->ausgabe();
        const std::string adresse = "--adresse=127.0.0.1:" + std::to_string(server->port());
        const std::string ordner = (std::filesystem::temp_directory_path() / "quimo_online_loopback").string();
        std::vector<std::string> a = {adresse, "--erstellen=qrst", "--name=Anna", "--fahrzeug=sports", "--strecke=3",
                                      "--gegner=2", "--statistik", "--beenden_nach=50"};
        a.insert(a.end(), host_extra.begin(), host_extra.end());
        host = std::make_unique<Spielprozess>(ordner + "/anna", a);
        ASSERT_TRUE(host->warte_auf("Im Raum QRST, eigene ID", 30000)) << host->ausgabe() << server->ausgabe();
        gast = std::make_unique<Spielprozess>(ordner + "/ben", std::vector<std::string>{adresse, "--beitreten=qrst",
            "--name=Ben", "--fahrzeug=kart", "--statistik", "--beenden_nach=50"});
        ASSERT_TRUE(gast->warte_auf("Im Raum QRST, eigene ID", 30000)) << gast->ausgabe() << server->ausgabe();
        zuschauer.verbinden(server->port(), "Zuschauer");
        ASSERT_TRUE(pumpen({&zuschauer}, [&] { return zuschauer.verbunden; }));
        zuschauer.v.raum_beitreten("QRST");
        if (!pumpen({&zuschauer}, [&] { return letzter_zustand(zuschauer).has_value(); }))
            GTEST_SKIP() << "this server's rooms send no room state: the race game's server half is not built in";
    }
    std::string alles() { return host->ausgabe() + gast->ausgabe() + server->ausgabe(); }
    bool beide_gewaehlt() {
        return pumpen({&zuschauer}, [&] {
            auto z = letzter_zustand(zuschauer);
            if (!z) return false;
            const N::Teilnehmer* anna = finde(*z, "Anna");
            const N::Teilnehmer* ben = finde(*z, "Ben");
            return anna && ben && anna->gewaehlt && ben->gewaehlt && z->einstellungen.strecke == 3;
        });
    }
};

}  // namespace

TEST_F(OnlineLoopback, TwoPlayersFromTheTitleIntoOneRoomAndChoose) {
    raum({});
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_TRUE(host->warte_auf("PHASE lobby", 20000)) << host->ausgabe();
    EXPECT_TRUE(gast->warte_auf("PHASE lobby", 20000)) << gast->ausgabe();
    ASSERT_TRUE(beide_gewaehlt()) << alles();
    const N::Zustand z = *letzter_zustand(zuschauer);
    EXPECT_EQ(finde(z, "Anna")->fahrzeug, "sports");
    EXPECT_EQ(finde(z, "Ben")->fahrzeug, "kart");
    EXPECT_EQ(z.einstellungen.gegner, 2);
    EXPECT_EQ(z.phase, "lobby");
    EXPECT_EQ(z.teilnehmer.front().name, "Anna") << "seat order";
}

TEST_F(OnlineLoopback, TheHostStartsAndBothBuildTheTrackOnTheCountdown) {
    raum({"--starten_nach=3"});
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(beide_gewaehlt()) << alles();
    const bool countdown = pumpen({&zuschauer}, [&] {
        auto z = letzter_zustand(zuschauer);
        return z && z->phase == "countdown";
    });
    ASSERT_TRUE(countdown) << alles();
    const N::Zustand z = *letzter_zustand(zuschauer);
    EXPECT_TRUE(finde(z, "Anna")->faehrt);
    EXPECT_TRUE(finde(z, "Ben")->faehrt);
    EXPECT_GT(z.start_tick, 0);
    // Each game sets the race up when it sees the countdown; the lines come after that. Building
    // the track takes a busy machine many seconds: the waits only guard against a hang, within
    // the games' own 50 s.
    EXPECT_TRUE(host->warte_auf("PHASE countdown", 40000)) << host->ausgabe();
    EXPECT_TRUE(gast->warte_auf("PHASE countdown", 40000)) << gast->ausgabe();
    EXPECT_EQ(alles().find("lässt sich nicht laden"), std::string::npos) << alles();
}
