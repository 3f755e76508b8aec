// Starts a real dedicated server, opens rooms on it over loopback and starts a race in each, a
// few seconds apart, then reads the server's own statistics lines: every 10 s window must show
// the full 60 physics ticks per second, so that no room missed a tick while another one built its
// track. Ends with 1 when a window fell short, a room never reached its countdown or the server
// died; the time is bounded (the first statistics line, then three more windows).
//   build/tools/raum_takte/raum_takte [--raeume=4] [--abstand=2] [--fenster=3] [--quimo=PFAD]
#include "netz/nachrichten.h"
#include "tests/netz/server/server_prozess.h"
#include "tests/netz/support/skript_client.h"
#include "tools/options/tool_options.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace N = Nachrichten;
using Uhr = std::chrono::steady_clock;

// A window counts as full down to this: the clock closes it a frame late at most.
constexpr double VOLL = 59.5;
// Each room on another world, so that no build profits from another's.
constexpr int STRECKEN[] = {2, 6, 11, 14, 1, 5, 9, 13};

struct Optionen {
    int raeume = 4;
    double abstand = 2.0;
    int fenster = 3;
    std::string quimo = QUIMO_BINARY_DIR "/app/quimo";
};

// The physics ticks per second of a "STAT Server:" line, or -1.
double takte_von(const std::string& zeile) {
    const size_t ende = zeile.find(" Physik-Takte/s");
    if (zeile.rfind("STAT Server:", 0) != 0 || ende == std::string::npos) return -1.0;
    const size_t anfang = zeile.rfind(' ', ende - 1);
    try {
        return std::stod(zeile.substr(anfang + 1, ende - anfang - 1));
    } catch (const std::exception&) {
        return -1.0;
    }
}

// The server's output, line by line as it comes.
class Zeilen {
public:
    explicit Zeilen(QuimoProzess& p) : _p(p) {}
    std::vector<std::string> neue() {
        std::vector<std::string> out;
        const std::string& alles = _p.ausgabe();
        size_t nl;
        while ((nl = alles.find('\n', _gelesen)) != std::string::npos) {
            out.push_back(alles.substr(_gelesen, nl - _gelesen));
            _gelesen = nl + 1;
        }
        return out;
    }

private:
    QuimoProzess& _p;
    size_t _gelesen = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Optionen o;
    ToolOptions options("raum_takte", "raum_takte [--raeume=4] [--abstand=2] [--fenster=3] [--quimo=PFAD]\n");
    options.whole("raeume", 1, 8, &o.raeume, "ungültige Raumzahl '%s' (1 bis 8)");
    options.real("abstand", 0.0, 10.0, &o.abstand, "ungültiger Abstand '%s' (0 bis 10 s)");
    options.whole("fenster", 1, 30, &o.fenster, "ungültige Fensterzahl '%s' (1 bis 30)");
    options.text("quimo", &o.quimo);
    const ToolOptions::Outcome parsed = options.parse(argc, argv);
    if (parsed == ToolOptions::Outcome::HELP) return 0;
    if (parsed != ToolOptions::Outcome::RUN) return 2;
    const int port = freier_udp_port();
    QuimoProzess server({"--server", "--port=" + std::to_string(port)}, {"SDL_AUDIODRIVER=dummy"}, o.quimo);
    if (!server.warte_auf("Server läuft", 20000)) {
        std::fprintf(stderr, "raum_takte: der Server startet nicht\n%s", server.ausgabe().c_str());
        return 1;
    }
    Zeilen zeilen(server);
    std::vector<std::unique_ptr<SkriptClient>> klienten;
    for (int i = 0; i < o.raeume; ++i) {
        auto k = std::make_unique<SkriptClient>();
        if (!k->raum_oeffnen(port, "Takt " + std::to_string(i + 1), 10000)) {
            std::fprintf(stderr, "raum_takte: Raum %d öffnet nicht\n", i + 1);
            return 1;
        }
        N::Einstellungen e;
        e.strecke = STRECKEN[i];
        e.gegner = 3;
        e.waffen = true;
        k->senden(N::einstellungen(e));
        klienten.push_back(std::move(k));
    }
    std::vector<double> bis_countdown(klienten.size(), -1.0);
    std::vector<Uhr::time_point> gestartet(klienten.size());
    std::vector<bool> start_gesendet(klienten.size(), false);
    auto alle_laufen = [&](int ms) {
        const auto ende = Uhr::now() + std::chrono::milliseconds(ms);
        while (Uhr::now() < ende)
            for (size_t i = 0; i < klienten.size(); ++i) {
                SkriptClient& k = *klienten[i];
                k.laufen(1);
                if (start_gesendet[i] && bis_countdown[i] < 0.0 && k.zustand && k.zustand->phase == "countdown")
                    bis_countdown[i] = std::chrono::duration<double>(Uhr::now() - gestartet[i]).count();
            }
    };
    // The races start right after a statistics line, so that the windows after it hold every start.
    bool fehler = false;
    auto stat_lesen = [&](bool zaehlt) {
        int n = 0;
        for (const std::string& z : zeilen.neue()) {
            const double takte = takte_von(z);
            if (takte < 0.0) continue;
            ++n;
            const bool voll = takte >= VOLL;
            std::printf("%s%s\n", z.c_str(), zaehlt ? (voll ? "" : "   <- Takte fehlen") : "   (vor den Starts)");
            if (zaehlt && !voll) fehler = true;
        }
        std::fflush(stdout);
        return n;
    };
    const auto warten_bis = Uhr::now() + std::chrono::seconds(15);
    while (stat_lesen(false) == 0) {
        if (!server.laeuft() || Uhr::now() > warten_bis) {
            std::fprintf(stderr, "raum_takte: keine STAT-Zeile vom Server\n");
            return 1;
        }
        alle_laufen(20);
    }
    const auto null = Uhr::now();
    for (size_t i = 0; i < klienten.size(); ++i) {
        while (Uhr::now() < null + std::chrono::duration<double>(o.abstand * double(i))) alle_laufen(5);
        klienten[i]->senden(N::start());
        gestartet[i] = Uhr::now();
        start_gesendet[i] = true;
    }
    int fenster = 0;
    const auto schluss = Uhr::now() + std::chrono::seconds(12 * o.fenster + 5);
    while (fenster < o.fenster && Uhr::now() < schluss && server.laeuft()) {
        alle_laufen(20);
        fenster += stat_lesen(true);
    }
    for (size_t i = 0; i < klienten.size(); ++i) {
        if (bis_countdown[i] < 0.0) {
            std::printf("Raum %zu: kein Countdown\n", i + 1);
            fehler = true;
        } else {
            std::printf("Raum %zu (Strecke %d): Countdown %.2f s nach dem Start\n", i + 1, STRECKEN[i], bis_countdown[i]);
        }
    }
    if (!server.laeuft()) {
        std::printf("Server beendet:\n%s\n", server.ausgabe().c_str());
        fehler = true;
    } else if (fenster < o.fenster) {
        std::printf("nur %d von %d Fenstern gelesen\n", fenster, o.fenster);
        fehler = true;
    }
    std::printf("%s\n", fehler ? "FEHLER" : "OK: jeder Takt in jedem Fenster");
    return fehler ? 1 : 0;
}
