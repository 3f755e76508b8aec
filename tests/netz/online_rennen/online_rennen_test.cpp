// Two headless clients race each other and six computer drivers on the real server over
// loopback, with 200 ms of simulated delay and 5 % loss on both: the copies of the other cars
// stay smooth by the clients' own statistics lines.
#include "server_prozess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A client program as a child process, without a window.
struct Prozess : QuimoProzess {
    explicit Prozess(const std::vector<std::string>& argumente)
        : QuimoProzess(argumente, {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=offscreen"}) {}
};

bool warte(const std::function<bool()>& fertig, int ms) {
    auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < ende) {
        if (fertig()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return fertig();
}

// The value after "key=" in a line.
double wert(const std::string& zeile, const std::string& key) {
    size_t p = zeile.find(" " + key + "=");
    if (p == std::string::npos) return -1.0;
    return std::atof(zeile.c_str() + p + key.size() + 2);
}

struct Stat {
    int zeilen = 0;
    int fremde_min = 99;
    double zittern = 0.0, rucke = 0.0, spruenge = 0.0, frei = 0.0, zittern_ich = 0.0, rucke_ich = 0.0;
    std::string beispiel;
};

// The status lines of the race phase once every copy is there.
Stat auswerten(const std::string& ausgabe) {
    Stat s;
    std::istringstream in(ausgabe);
    std::string zeile;
    while (std::getline(in, zeile)) {
        if (zeile.rfind("STAT ", 0) != 0 || zeile.find("phase=rennen") == std::string::npos) continue;
        if (wert(zeile, "fremde") < 7) continue;
        ++s.zeilen;
        s.fremde_min = std::min(s.fremde_min, int(wert(zeile, "fremde")));
        s.zittern += wert(zeile, "zittern");
        s.rucke += wert(zeile, "rucke");
        s.spruenge += wert(zeile, "spruenge");
        s.frei += wert(zeile, "frei");
        s.zittern_ich += wert(zeile, "zittern_ich");
        s.rucke_ich += wert(zeile, "rucke_ich");
        s.beispiel = zeile;
    }
    return s;
}

}  // namespace

TEST(OnlineRennen, TwoClientsAndSixBotsStaySmoothUnderDelayAndLoss) {
    ServerProzess server;
    ASSERT_TRUE(server.laeuft()) << server.ausgabe();
    const int port = server.port();
    const std::string adresse = "--adresse=127.0.0.1:" + std::to_string(port);
    const std::vector<std::string> gemeinsam = {"--headless", adresse, "--fahrzeug=racecar", "--autofahrt", "--statistik",
                                                "--verzoegerung=200", "--verlust=5", "--beenden_nach=48"};
    std::vector<std::string> a = gemeinsam, b = gemeinsam;
    a.insert(a.end(), {"--name=Anna", "--erstellen=RENN", "--gegner=7", "--strecke=0", "--starten_nach=5"});
    b.insert(b.end(), {"--name=Ben", "--beitreten=RENN"});
    Prozess host(a);
    ASSERT_TRUE(warte([&] { return server.ausgabe().find("RENN") != std::string::npos; }, 30000)) << server.ausgabe();
    Prozess gast(b);
    // The race starts after 5 s in the lobby and a 5 s countdown; then ~30 s of racing.
    warte([&] { return !host.laeuft() && !gast.laeuft(); }, 58000);
    for (Prozess* p : {&host, &gast}) {
        const std::string& out = p->ausgabe();
        Stat s = auswerten(out);
        ASSERT_GE(s.zeilen, 15) << out.substr(out.size() > 4000 ? out.size() - 4000 : 0);
        EXPECT_EQ(s.fremde_min, 7);
        const double n = double(s.zeilen);
        std::printf("GLATT zeilen=%d zittern=%.3f rucke/s=%.2f spruenge/s=%.3f frei/s=%.2f zittern_ich=%.3f rucke_ich/s=%.2f\n%s\n",
                    s.zeilen, s.zittern / n, s.rucke / n, s.spruenge / n, s.frei / n, s.zittern_ich / n, s.rucke_ich / n,
                    s.beispiel.c_str());
        // Smooth: a copy's shown speed changes from frame to frame about as little as the own car's
        // (which no network touches; what both show is the frame timing), and it hardly ever jumps.
        EXPECT_LT(s.zittern / n, 2.0 * s.zittern_ich / n + 0.5);
        EXPECT_LT(s.rucke / 7.0 / n, 2.0 * s.rucke_ich / n + 3.0);
        EXPECT_LT(s.spruenge / n, 0.5);
        EXPECT_LT(s.frei / n, 5.0);
    }
}
