// Puts one real dedicated server under load and attack for a given time: N scripted clients on
// loopback join and leave, open and close rooms, and a share of them is hostile (garbage bytes,
// oversized datagrams, floods, forged effects, teleporting poses, guessed codes, broken greetings).
// Reports the server's CPU, its memory over time, the bytes per client and every message the server
// refused, by reason. A few rooms race for real: two honest clients drive laps at known speeds
// against bots while a hostile one in the same room attacks them, and every result must match the
// speeds. Ends with 1 when the server died, an honest client was shut out, the server sent
// something its clients cannot read, a race ended wrongly or never, or its memory kept rising.
//   build/tools/soak/soak --klienten=64 --feindlich=0.25 --sekunden=1800
#include "engine/core/clock.h"
#include "engine/net/net_host.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/protokoll.h"
#include "netz/nachrichten.h"
#include "netz/strecken.h"
#include "tests/netz/server/server_prozess.h"
#include "tests/netz/support/skript_fahrer.h"
#include "tools/soak/angriffe.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"
#include "vehicle/specials.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace N = Nachrichten;

const char* USAGE =
    "soak [--klienten=64] [--feindlich=0.25] [--rennen=4] [--sekunden=60] [--seed=1] [--port=P] [--quimo=PFAD] [--verbose]\n"
    "     [--angriff=halboffen|muell|raeume|flut] (ein billiger Angriff mehr, tools/soak/angriffe.h)\n"
    "  startet einen echten Server und lässt Klienten auf ihn los; ein Viertel (--feindlich) greift an,\n"
    "  in --rennen Räumen fahren je zwei ehrliche Klienten Rennen gegen Bots, ein feindlicher stört";

struct Optionen {
    int klienten = 64;
    double feindlich = 0.25;
    int rennen = 4;
    double sekunden = 60.0;
    uint64_t seed = 1;
    int port = 0;
    std::string quimo = QUIMO_BINARY_DIR "/app/quimo";
    std::string angriff;
    bool verbose = false;

    bool lesen(int argc, char** argv) {
        for (int i = 1; i < argc; ++i) {
            std::string a = argv[i];
            auto wert = [&](const char* name, std::string& out) {
                std::string p = std::string("--") + name + "=";
                if (a.rfind(p, 0) != 0) return false;
                out = a.substr(p.size());
                return true;
            };
            std::string v;
            try {
                if (wert("klienten", v)) klienten = std::stoi(v);
                else if (wert("feindlich", v)) feindlich = std::stod(v);
                else if (wert("rennen", v)) rennen = std::stoi(v);
                else if (wert("sekunden", v)) sekunden = std::stod(v);
                else if (wert("seed", v)) seed = std::stoull(v);
                else if (wert("port", v)) port = std::stoi(v);
                else if (wert("quimo", v)) quimo = v;
                else if (wert("angriff", v)) angriff = v;
                else if (a == "--verbose") verbose = true;
                else return false;
            } catch (const std::exception&) {
                return false;
            }
        }
        return klienten > 0 && klienten <= 256 && feindlich >= 0.0 && feindlich <= 1.0 && sekunden > 0.0 && rennen >= 0 &&
               rennen * 3 <= klienten;
    }
};


// ---------------------------------------------------------------- the server process

// The server under load: the test child process, its lines sorted, its CPU and memory read.
class SoakServer {
public:
    bool starten(const std::string& quimo, int port) {
        _prozess = std::make_unique<QuimoProzess>(
            std::vector<std::string>{"--server", "--port=" + std::to_string(port)},
            std::vector<std::string>{"SDL_AUDIODRIVER=dummy"}, quimo);
        for (int i = 0; i < 1000 && _prozess->ausgabe().find("Server läuft") == std::string::npos; ++i) {
            lesen();
            if (!lebt()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ausgabe().find("Server läuft") != std::string::npos;
    }

    // Takes in what the server wrote (the pipe must never fill, or the server would block on it)
    // and sorts its new lines.
    void lesen() {
        const std::string& alles = ausgabe();
        size_t nl;
        while ((nl = alles.find('\n', _gelesen)) != std::string::npos) {
            const std::string zeile = alles.substr(_gelesen, nl - _gelesen);
            _gelesen = nl + 1;
            if (zeile.rfind("STAT", 0) == 0) stat_zeilen.push_back(zeile);
            for (const char* zeichen : {"Fehler", "lässt sich nicht", "Sanitizer", "runtime error", "terminate called"})
                if (zeile.find(zeichen) != std::string::npos) {
                    fehler_zeilen.push_back(zeile);
                    break;
                }
            ++zeilen;
        }
    }

    bool lebt() { return _prozess && _prozess->laeuft(); }

    // Seconds of CPU (user and system) the process has used so far.
    double cpu_sekunden() const {
        std::ifstream f("/proc/" + std::to_string(pid()) + "/stat");
        std::string s((std::istreambuf_iterator<char>(f)), {});
        size_t p = s.rfind(')');
        if (p == std::string::npos) return 0.0;
        std::istringstream in(s.substr(p + 2));
        std::string feld;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && in >> feld; ++i) {
            if (i == 14) utime = std::stoull(feld);
            if (i == 15) stime = std::stoull(feld);
        }
        return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
    }

    double rss_mb() const {
        std::ifstream f("/proc/" + std::to_string(pid()) + "/status");
        std::string zeile;
        while (std::getline(f, zeile))
            if (zeile.rfind("VmRSS:", 0) == 0) return std::stod(zeile.substr(6)) / 1024.0;
        return 0.0;
    }

    // SIGTERM and the exit code (-1 for a crash or no end in time).
    int beenden() {
        if (!_prozess) return -1;
        const int code = _prozess->beenden(10000);
        lesen();
        return code;
    }

    pid_t pid() const { return _prozess ? _prozess->pid() : -1; }
    const std::string& ausgabe() {
        static const std::string keine;
        return _prozess ? _prozess->ausgabe() : keine;
    }
    std::vector<std::string> stat_zeilen, fehler_zeilen;
    long zeilen = 0;

private:
    std::unique_ptr<QuimoProzess> _prozess;
    size_t _gelesen = 0;  // how much of the output has been sorted into lines
};

// ---------------------------------------------------------------- clients

enum class Angriff { MUELL, RIESIG, FLUT, WIRKUNG, TELEPORT, ANFRAGEN, ANZAHL };
const char* ANGRIFF_NAMEN[] = {"Müll", "Riesen-Datagramme", "Flut", "gefälschte Wirkungen", "Teleport-Posen",
                               "Anfragen und Grüße"};

struct Klient {
    int nr = 0;
    bool feindlich = false;
    std::string adresse;
    std::unique_ptr<NetHost> host;
    NetPeer peer = nullptr;
    bool transport = false;
    int64_t id = 0;
    std::string raum;
    int64_t raum_host = 0;
    std::vector<int64_t> mitglieder;
    double naechste_aktion = 0.0;
    double wieder_verbinden = 0.0;
    double ping_uhr = 0.0;
    Angriff angriff = Angriff::MUELL;
    int64_t sequenz = 0;
    Vec3 position{0.0};
    // Racers: the group's room, the speed, and what the race needs of the room's messages.
    int gruppe = -1;
    bool gruppen_host = false;
    double tempo = 0.0;
    std::optional<N::Zustand> zustand;
    int64_t snap_tick = -1;
    double snap_zeit = 0.0, snap_sekunden = 0.0;
    long snap_luecken = 0;
    int startplatz = -1;
    std::unique_ptr<SkriptFahrer> fahrer;
    double naechstes_ein = 0.0;
    double gestartet = -1.0;
    double weiter_um = -1.0;
    // Counts for the report and the checks.
    long begruessungen = 0, pings = 0, pongs = 0, raum_infos = 0, fehler = 0, trennungen = 0, unlesbar = 0;
    std::map<std::string, long> raum_tags;
};

// Two honest racers and one hostile client share a room.
struct Gruppe {
    std::string code;
    std::vector<int> mitglieder;  // indices into the clients
    long rennen = 0, richtig = 0;
    std::vector<std::string> fehler;
};

// The tracks the racers drive on, loaded once in the soak's own tree.
struct Bahnen {
    SceneTree baum;
    std::map<int, RaceTrack*> geladen;
    const RaceTrack* holen(int index) {
        auto it = geladen.find(index);
        if (it != geladen.end()) return it->second;
        std::unique_ptr<Node> szene = TrackSceneLoader::load(Strecken::szene(index));
        RaceTrack* t = dynamic_cast<RaceTrack*>(szene.get());
        if (t) baum.get_root()->add_child(std::move(szene));
        geladen[index] = t;
        return t;
    }
};

constexpr int RENN_STRECKE = 2;  // the shortest race of the table
constexpr double RENN_TEMPI[] = {130.0, 110.0};

struct Soak {
    Optionen opt;
    std::vector<Gruppe> gruppen;
    Bahnen strecken;
    std::mt19937_64 zufall;
    uint32_t server_ip = 0;
    std::vector<Klient> klienten;
    std::set<std::string> codes;  // rooms seen open
    std::map<std::string, long> gesendet;  // hostile kinds sent
    double jetzt = 0.0;

    double wuerfel() { return std::uniform_real_distribution<double>(0.0, 1.0)(zufall); }
    size_t unter(size_t n) { return n ? size_t(zufall() % n) : 0; }

    void senden(Klient& k, const VariantArray& n, bool zuverlaessig) {
        std::vector<uint8_t> d = Protokoll::kodieren(n);
        if (d.empty() || !k.peer) return;
        k.host->send(k.peer, uint8_t(zuverlaessig ? Protokoll::KANAL_ZUVERLAESSIG : Protokoll::KANAL_SCHNELL), d.data(),
                     d.size(), zuverlaessig);
    }
    void roh(Klient& k, const std::vector<uint8_t>& d, bool zuverlaessig) {
        if (k.peer) k.host->send(k.peer, zuverlaessig ? 0 : 1, d.data(), d.size(), zuverlaessig);
    }
    void spiel(Klient& k, const VariantArray& n, bool zuverlaessig) { senden(k, VariantArray{"s", n}, zuverlaessig); }

    bool anlegen() {
        if (!NetHost::start() || !NetHost::parse_ipv4("127.0.0.1", server_ip)) return false;
        size_t feinde = size_t(double(opt.klienten) * opt.feindlich + 0.5);
        for (int i = 0; i < opt.klienten; ++i) {
            Klient k;
            k.nr = i;
            // Hostile ones spread over the list, so that they share addresses with honest ones.
            k.feindlich = feinde && size_t(i) % std::max<size_t>(1, size_t(opt.klienten) / feinde) == 0 &&
                          size_t(std::count_if(klienten.begin(), klienten.end(), [](const Klient& x) { return x.feindlich; })) < feinde;
            // Eight clients per loopback address: the server allows 16 from one.
            k.adresse = "127.0.0." + std::to_string(2 + i / 8);
            int fehler = 0;
            k.host = NetHost::client(Protokoll::KANAELE, fehler, k.adresse);
            if (!k.host) {
                std::fprintf(stderr, "soak: Klient %d lässt sich nicht an %s binden (Fehler %d)\n", i, k.adresse.c_str(), fehler);
                return false;
            }
            k.wieder_verbinden = wuerfel() * 2.0;
            klienten.push_back(std::move(k));
        }
        // Racing groups from the end of the list: two honest racers and one hostile client each.
        int frei = opt.klienten - 1;
        for (int g = 0; g < opt.rennen; ++g) {
            Gruppe gr;
            for (int rolle = 0; rolle < 3 && frei >= 0; --frei) {
                Klient& k = klienten[size_t(frei)];
                if (k.gruppe >= 0 || (rolle < 2) == k.feindlich) continue;
                k.gruppe = g;
                k.gruppen_host = rolle == 0;
                k.tempo = rolle < 2 ? RENN_TEMPI[rolle] : 100.0;
                k.wieder_verbinden = 0.2 * rolle;
                gr.mitglieder.push_back(frei);
                ++rolle;
            }
            gruppen.push_back(std::move(gr));
        }
        return true;
    }

    void verbinden(Klient& k) {
        k.peer = k.host->connect(server_ip, opt.port, Protokoll::KANAELE);
        k.wieder_verbinden = jetzt + 5.0;  // tried again if it never stands
    }

    void weg(Klient& k) {
        k.transport = false;
        k.peer = nullptr;
        k.id = 0;
        k.raum.clear();
        k.mitglieder.clear();
        k.zustand.reset();
        k.fahrer.reset();
        ++k.trennungen;
        k.wieder_verbinden = jetzt + 0.5 + wuerfel() * 2.5;
    }

    void empfangen(Klient& k, const std::vector<uint8_t>& daten) {
        VariantArray m = Protokoll::dekodieren(daten);
        if (m.empty()) {
            ++k.unlesbar;
            return;
        }
        const std::string tag = m[0].as_string();
        if (tag == "willkommen") {
            k.id = m.size() >= 2 ? m[1].as_int() : 0;
            ++k.begruessungen;
        } else if (tag == "pong") {
            ++k.pongs;
        } else if (tag == "fehler") {
            ++k.fehler;
        } else if (tag == "raum") {
            ++k.raum_infos;
            Dictionary info = Protokoll::lies_raum(m);
            k.raum = info.get("code", Variant()).as_string();
            k.raum_host = info.get("host", Variant()).as_int();
            k.mitglieder.clear();
            const Variant spieler = info.get("spieler", Variant());
            for (const Variant& s : spieler.as_array())
                k.mitglieder.push_back(s.as_dictionary().get("id", Variant()).as_int());
            if (k.gruppen_host && !k.raum.empty()) gruppen[size_t(k.gruppe)].code = k.raum;
            if (!k.raum.empty()) {
                // The racing rooms stay among themselves; every other room is open to all.
                if (k.gruppe < 0) codes.insert(k.raum);
                spiel(k, N::bereit(Dictionary()), true);
                spiel(k, N::wahl({"kart", "", {}, "rot"}), true);
            }
        } else if (tag == "s" && m.size() >= 2 && m[1].is_array()) {
            const VariantArray& r = m[1].as_array();
            std::string t = N::tag(r);
            ++k.raum_tags[t];
            // Everything the room sends must pass the clients' own readers.
            bool gut = true;
            if (t == "zustand") {
                std::optional<N::Zustand> z = N::lies_zustand(r);
                gut = z.has_value();
                if (z && opt.verbose && k.gruppe >= 0 && (!k.zustand || k.zustand->phase != z->phase))
                    std::printf("%6.1f s Klient %d (Gruppe %d): Phase %s, %zu Teilnehmer\n", jetzt, k.nr, k.gruppe, z->phase.c_str(),
                                z->teilnehmer.size());
                if (z) k.zustand = std::move(z);
            } else if (t == "snap") {
                std::optional<N::Snap> sn = N::lies_snap(r);
                gut = sn.has_value();
                if (sn) {
                    // Time between snapshots counts while they flow (not across a lobby's pause).
                    if (k.snap_zeit > 0.0 && jetzt - k.snap_zeit < 1.0) k.snap_sekunden += jetzt - k.snap_zeit, ++k.snap_luecken;
                    k.snap_tick = sn->tick;
                    k.snap_zeit = jetzt;
                    for (const N::AutoEintrag& a : sn->autos)
                        if (a.id == k.id) k.startplatz = a.startplatz;
                }
            } else if (t == "ergebnis") {
                std::optional<N::Ergebnis> e = N::lies_ergebnis(r);
                gut = e.has_value();
                if (e && k.gruppen_host) ergebnis_pruefen(k, *e);
                k.fahrer.reset();
                k.startplatz = -1;
            }
            else if (t == "wirkung") gut = N::lies_wirkung(r).has_value();
            else if (t == "kapseln") gut = N::lies_kapseln(r).has_value();
            else if (t == "kapsel") gut = N::lies_kapsel(r).has_value();
            if (!gut) ++k.unlesbar;
        }
    }

    void ehrlich_handeln(Klient& k) {
        double w = wuerfel();
        if (k.raum.empty()) {
            if (w < 0.35 || codes.empty()) senden(k, VariantArray{"erstellen", "rennen", ""}, true);
            else {
                auto it = codes.begin();
                std::advance(it, std::ptrdiff_t(unter(codes.size())));
                senden(k, VariantArray{"beitreten", *it}, true);
            }
        } else if (w < 0.08) {
            senden(k, VariantArray{"verlassen"}, true);
        } else if (w < 0.12) {
            NetHost::disconnect(k.peer);  // and back later
        } else if (k.raum_host == k.id && w < 0.4) {
            N::Einstellungen e;
            e.strecke = int(unter(4));
            e.gegner = int(unter(8));
            spiel(k, N::einstellungen(e), true);
        }
        k.naechste_aktion = jetzt + 1.0 + wuerfel() * 6.0;
    }

    // The results of a group's race: both honest racers finished, in the order of their speeds,
    // and their times fit the speeds (the same distance at each one's own pace).
    void ergebnis_pruefen(Klient& host, const N::Ergebnis& e) {
        Gruppe& g = gruppen[size_t(host.gruppe)];
        ++g.rennen;
        std::vector<std::pair<double, double>> zeiten;  // tempo, time
        std::string fehler;
        for (int i : g.mitglieder) {
            const Klient& k = klienten[size_t(i)];
            if (k.feindlich) continue;
            auto z = std::find_if(e.zeilen.begin(), e.zeilen.end(), [&](const N::ErgebnisZeile& z) { return z.id == k.id; });
            if (z == e.zeilen.end()) fehler = "Klient " + std::to_string(k.nr) + " fehlt im Ergebnis";
            else if (z->zeit <= 0.0 || z->geschaetzt) fehler = "Klient " + std::to_string(k.nr) + " kam nicht ins Ziel";
            else zeiten.push_back({k.tempo, z->zeit});
        }
        if (fehler.empty() && zeiten.size() == 2) {
            std::sort(zeiten.begin(), zeiten.end());
            double weg0 = zeiten[0].first * zeiten[0].second, weg1 = zeiten[1].first * zeiten[1].second;
            if (zeiten[0].second <= zeiten[1].second) fehler = "der Langsamere war schneller im Ziel";
            else if (std::abs(weg0 / weg1 - 1.0) > 0.08)
                fehler = "Zeiten passen nicht zum Tempo (" + std::to_string(zeiten[0].second) + " s bei " +
                         std::to_string(int(zeiten[0].first)) + " m/s, " + std::to_string(zeiten[1].second) + " s bei " +
                         std::to_string(int(zeiten[1].first)) + " m/s)";
        } else if (fehler.empty()) {
            fehler = "ein ehrlicher Fahrer fehlte beim Start";
        }
        if (fehler.empty()) ++g.richtig;
        else g.fehler.push_back(fehler);
        if (opt.verbose) std::printf("Rennen Gruppe %d: %s\n", host.gruppe, fehler.empty() ? "richtig" : fehler.c_str());
        host.weiter_um = jetzt + 2.0;
    }

    void rennfahrer_handeln(Klient& k) {
        Gruppe& g = gruppen[size_t(k.gruppe)];
        if (k.raum.empty()) {
            if (jetzt < k.naechste_aktion) return;
            k.naechste_aktion = jetzt + 2.0;
            if (k.gruppen_host) senden(k, VariantArray{"erstellen", "rennen", ""}, true);
            else if (!g.code.empty()) senden(k, VariantArray{"beitreten", g.code}, true);
            return;
        }
        if (!k.zustand) return;
        const std::string& phase = k.zustand->phase;
        // A host that lost its connection opens a new room: between races its group follows it.
        if (!k.gruppen_host && !g.code.empty() && k.raum != g.code && (phase == "lobby" || phase == "ergebnis") &&
            jetzt >= k.naechste_aktion) {
            k.naechste_aktion = jetzt + 2.0;
            senden(k, VariantArray{"verlassen"}, true);
            senden(k, VariantArray{"beitreten", g.code}, true);
            return;
        }
        if (k.feindlich && phase == "lobby" && unter(120) == 0) {
            // Only the host may change the settings or start.
            spiel(k, N::einstellungen(N::Einstellungen{}), true);
            spiel(k, N::start(), true);
            gesendet["Gast spielt Gastgeber"] += 2;
        }
        // The honest racers must be in the room (their results are checked); the hostile one is
        // waited for a while.
        auto im_raum = [&](int i) {
            const Klient& m = klienten[size_t(i)];
            return m.id && std::find(k.mitglieder.begin(), k.mitglieder.end(), m.id) != k.mitglieder.end();
        };
        const bool ehrliche_da = std::all_of(g.mitglieder.begin(), g.mitglieder.end(),
                                             [&](int i) { return klienten[size_t(i)].feindlich || im_raum(i); });
        if (k.gruppen_host && phase == "lobby" && (k.gestartet < 0 || jetzt - k.gestartet > 10.0) && ehrliche_da &&
            (k.mitglieder.size() >= g.mitglieder.size() || jetzt - k.naechste_aktion > 10.0)) {
            N::Einstellungen e;
            e.strecke = RENN_STRECKE;
            e.gegner = 3;
            e.staerke = 0;
            spiel(k, N::einstellungen(e), true);
            spiel(k, N::start(), true);
            k.gestartet = jetzt;
        }
        if (k.gruppen_host && phase == "ergebnis" && k.weiter_um > 0 && jetzt >= k.weiter_um) {
            spiel(k, N::weiter(), true);
            k.weiter_um = -1.0;
        }
        if (phase == "lobby" || phase == "ergebnis") {
            k.fahrer.reset();
            return;
        }
        if (!k.fahrer && k.startplatz >= 0) {
            const RaceTrack* t = strecken.holen(k.zustand->einstellungen.aktuelle_strecke);
            if (!t) return;
            k.fahrer = std::make_unique<SkriptFahrer>(*t, k.startplatz, 1.0, k.tempo);
            k.naechstes_ein = jetzt;
        }
        // One pose per physics tick of the room, caught up after a slow loop.
        for (int i = 0; k.fahrer && i < 5 && k.naechstes_ein <= jetzt; ++i) {
            const int64_t uhr = k.snap_tick + int64_t((jetzt - k.snap_zeit) * 60.0);
            const bool los = phase == "rennen" && uhr >= k.zustand->start_tick;
            senden(k, VariantArray{"s", k.fahrer->ein(k.zustand->start_tick, los)}, false);
            k.naechstes_ein += 1.0 / 60.0;
            if (k.feindlich && los) stoeren(k, g);
        }
    }

    // The hostile racer drives its laps too, and between its honest poses it tries to change the
    // others' race: effects on their cars in their name and its own, blasts, item boxes, poses far
    // away (each followed by an honest one, so that it never counts as a car really moved), old
    // and foreign inputs, garbage.
    void stoeren(Klient& k, const Gruppe& g) {
        auto zaehlen = [&](const char* was) { ++gesendet[was]; };
        const int64_t start_tick = k.zustand->start_tick;
        for (int i : g.mitglieder) {
            const Klient& o = klienten[size_t(i)];
            if (o.feindlich || unter(20) != 0) continue;
            const std::string& methode = N::GERAET_WIRKUNGEN[unter(N::GERAET_WIRKUNGEN.size())];
            N::Wirk w{int(o.id), methode, {}};
            w.argumente.push_back({true, int(o.id), Variant()});
            spiel(k, N::wirk(w), true);
            spiel(k, N::wirkung({int(o.id), methode, {}, int(o.id)}), true);
            spiel(k, N::knall({o.position, N::KNALL_MAX, int(o.id)}), true);
            spiel(k, N::spezial({int(o.id), Specials::INFO.begin()->first}), true);
            spiel(k, N::hindernis_weg({"oil", Vec3(0.0), int(o.id)}), true);
            zaehlen("Rennen: Wirkungen auf andere");
        }
        if (unter(10) == 0) {
            N::Ein e = ein(k, true);
            e.pose.sequenz = k.fahrer->sequenz() + 1;
            e.pose.start_tick = start_tick;
            spiel(k, N::ein(e), false);
            zaehlen("Rennen: Teleport-Posen");
        }
        if (unter(30) == 0) {
            N::Ein e = ein(k, false);
            e.pose.start_tick = start_tick - 1 - int64_t(unter(1000));
            for (int n = 0; n < 10; ++n) spiel(k, N::ein(e), false);
            zaehlen("Rennen: fremde Eingaben");
        }
        if (unter(20) == 0) {
            spiel(k, N::kapsel_hol({int(unter(20)), int(unter(5))}), true);
            std::vector<uint8_t> d(1 + unter(200));
            for (uint8_t& b : d) b = uint8_t(zufall());
            roh(k, d, false);
            zaehlen("Rennen: Kisten und Müll");
        }
    }

    N::Ein ein(Klient& k, bool teleport) {
        N::Ein e;
        ++k.sequenz;
        for (int i = 0; i < 5; ++i) e.eingaben.push_back({k.sequenz - 4 + i, 1.0, 0.1, 0});
        double t = jetzt * 0.2 + k.nr;
        if (teleport) {
            const double x = (wuerfel() - 0.5) * 2e4;
            const double y = (wuerfel() - 0.5) * 2e3;
            const double z = (wuerfel() - 0.5) * 2e4;
            k.position = Vec3(x, y, z);
        } else {
            k.position = Vec3(std::cos(t) * 60.0, 0.5, std::sin(t) * 60.0);
        }
        e.pose.sequenz = k.sequenz;
        e.pose.position = k.position;
        e.pose.geschwindigkeit = teleport ? Vec3(3e5, -2e5, 1e6) : Vec3(-std::sin(t) * 12.0, 0.0, std::cos(t) * 12.0);
        e.pose.ping = 30.0;
        return e;
    }

    // One tick of a hostile client's current attack.
    void angreifen(Klient& k) {
        auto zaehlen = [&](Angriff a, long n = 1) { gesendet[ANGRIFF_NAMEN[int(a)]] += n; };
        switch (k.angriff) {
            case Angriff::MUELL: {
                for (int i = 0; i < 3; ++i) {
                    std::vector<uint8_t> d(1 + unter(600));
                    for (uint8_t& b : d) b = uint8_t(zufall());
                    // Half of them keep a valid header, so they reach the decoder's inner paths.
                    if (wuerfel() < 0.5 && d.size() >= 4) d[0] = 'Q', d[1] = 'V', d[2] = 1, d[3] = 0;
                    roh(k, d, wuerfel() < 0.3);
                }
                zaehlen(k.angriff, 3);
                break;
            }
            case Angriff::RIESIG:
                if (unter(30) == 0) {
                    std::vector<uint8_t> d(40000 + unter(30000), 0x05);
                    roh(k, d, unter(2) == 0);
                    // One just under the bound: decodes, and is a message nobody asked for.
                    VariantArray gross = {"s", VariantArray{"ein", VariantArray(2000, Vec3(1, 2, 3))}};
                    senden(k, gross, false);
                    zaehlen(k.angriff, 2);
                }
                break;
            case Angriff::FLUT:
                for (int i = 0; i < 20; ++i) spiel(k, N::ein(ein(k, false)), false);
                for (int i = 0; i < 5; ++i) senden(k, VariantArray{"ping", int64_t(Clock::us())}, false);
                zaehlen(k.angriff, 25);
                break;
            case Angriff::WIRKUNG: {
                // Effects on other players' cars and on the bots, and messages only the server sends.
                int64_t ziel = k.mitglieder.empty() ? int64_t(1 + unter(64)) : k.mitglieder[unter(k.mitglieder.size())];
                if (wuerfel() < 0.3) ziel = -int64_t(1 + unter(7));
                const std::string& methode = N::GERAET_WIRKUNGEN[unter(N::GERAET_WIRKUNGEN.size())];
                spiel(k, N::wirk({int(ziel), methode, {}}), true);
                spiel(k, N::wirkung({int(ziel), methode, {}, int(ziel)}), true);
                spiel(k, N::kapsel_hol({int(unter(50)), int(unter(5))}), true);
                spiel(k, N::knall({Vec3(0.0), 3.0, int(ziel)}), false);
                spiel(k, N::ergebnis({}), true);
                spiel(k, N::start(), true);
                zaehlen(k.angriff, 6);
                break;
            }
            case Angriff::TELEPORT:
                spiel(k, N::ein(ein(k, true)), false);
                zaehlen(k.angriff);
                break;
            case Angriff::ANFRAGEN:
                if (unter(6) == 0) {
                    const char* Z = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
                    std::string code;
                    for (int i = 0; i < 4; ++i) code.push_back(Z[unter(32)]);
                    senden(k, VariantArray{"beitreten", code}, true);
                    senden(k, VariantArray{"erstellen", unter(2) ? "rennen" : "schach", code}, true);
                    senden(k, VariantArray{unter(2) ? "unbekannt" : "s"}, true);
                    zaehlen(k.angriff, 3);
                }
                if (unter(300) == 0) {
                    // A greeting from the wrong version: the server closes the connection.
                    senden(k, VariantArray{"hallo", int64_t(2), "Eindringling", "9.9"}, true);
                    zaehlen(k.angriff);
                }
                break;
            case Angriff::ANZAHL: break;
        }
    }

    void takt(Klient& k) {
        NetEvent e;
        while (k.host->poll(e)) {
            if (e.kind == NetEvent::Kind::CONNECT) {
                k.transport = true;
                senden(k, VariantArray{"hallo", int64_t(Protokoll::VERSION),
                                       (k.feindlich ? "Böse " : "Gast ") + std::to_string(k.nr), Protokoll::spielversion()},
                       true);
            } else if (e.kind == NetEvent::Kind::DISCONNECT) {
                weg(k);
            } else if (e.kind == NetEvent::Kind::RECEIVE) {
                empfangen(k, e.data);
            }
        }
        if (!k.transport) {
            if (jetzt >= k.wieder_verbinden) {
                if (k.peer) NetHost::reset(k.peer);
                verbinden(k);
            }
            return;
        }
        if (jetzt - k.ping_uhr >= 0.5) {
            k.ping_uhr = jetzt;
            ++k.pings;
            senden(k, VariantArray{"ping", int64_t(Clock::us())}, false);
        }
        if (!k.id) return;
        if (k.gruppe >= 0) {
            rennfahrer_handeln(k);
            return;
        }
        if (jetzt >= k.naechste_aktion) {
            if (k.feindlich) {
                k.angriff = Angriff(unter(size_t(Angriff::ANZAHL)));
                k.naechste_aktion = jetzt + 2.0 + wuerfel() * 4.0;
                if (k.raum.empty() || wuerfel() < 0.2) ehrlich_handeln(k);
            } else {
                ehrlich_handeln(k);
            }
        }
        if (!k.raum.empty() && !k.feindlich) spiel(k, N::ein(ein(k, false)), false);
        if (k.feindlich) angreifen(k);
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::signal(SIGPIPE, SIG_IGN);
    Soak s;
    if (!s.opt.lesen(argc, argv)) {
        std::fprintf(stderr, "%s\n", USAGE);
        return 2;
    }
    s.zufall.seed(s.opt.seed);
    TrackSceneLoader::install();
    if (!s.opt.port) s.opt.port = NetHost::free_udp_port();
    SoakServer server;
    if (!server.starten(s.opt.quimo, s.opt.port)) {
        std::fprintf(stderr, "soak: der Server startet nicht (%s):\n%s\n", s.opt.quimo.c_str(), server.ausgabe().c_str());
        return 1;
    }
    if (!s.anlegen()) return 1;
    // The racers' track is loaded before any client connects: loading it mid-run stalled the loop
    // for seconds on a busy machine, long enough for the server to drop the clients as timed out.
    if (s.opt.rennen > 0 && !s.strecken.holen(RENN_STRECKE)) {
        std::fprintf(stderr, "soak: die Rennstrecke %d lässt sich nicht laden\n", RENN_STRECKE);
        return 1;
    }
    std::unique_ptr<Zusatzangriff> angriff;
    if (!s.opt.angriff.empty() && !(angriff = Zusatzangriff::machen(s.opt.angriff, s.opt.port))) {
        std::fprintf(stderr, "soak: unbekannter Angriff '%s' (bekannt: %s)\n", s.opt.angriff.c_str(), Zusatzangriff::NAMEN);
        return 2;
    }
    const int feinde = int(std::count_if(s.klienten.begin(), s.klienten.end(), [](const Klient& k) { return k.feindlich; }));
    std::printf("SOAK %d Klienten (%d feindlich), %.0f s, Server-PID %d, Port %d\n", s.opt.klienten, feinde, s.opt.sekunden,
                int(server.pid()), s.opt.port);

    struct Probe {
        double t, cpu, rss;
    };
    std::vector<Probe> proben;
    auto start = std::chrono::steady_clock::now();
    double cpu_start = server.cpu_sekunden();
    double naechste_probe = 0.0;
    bool gestorben = false;
    constexpr double TAKT = 1.0 / 60.0;
    long takte = 0;
    // A room's race runs on the server's clock: on a busy machine the server and these clients
    // get less done per second, so the run goes on past its time until every racing room has
    // finished a race (at most twice as long) rather than failing for the machine.
    auto rennen_fehlen = [&] {
        return std::any_of(s.gruppen.begin(), s.gruppen.end(), [](const Gruppe& g) { return g.rennen == 0; });
    };
    while (s.jetzt < s.opt.sekunden || (s.opt.sekunden >= 45.0 && rennen_fehlen() && s.jetzt < 2.0 * s.opt.sekunden)) {
        s.jetzt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (Klient& k : s.klienten) s.takt(k);
        if (angriff) angriff->takt(s.jetzt);
        for (Klient& k : s.klienten) k.host->flush();
        server.lesen();
        if (s.jetzt >= naechste_probe) {
            if (!server.lebt()) {
                gestorben = true;
                break;
            }
            proben.push_back({s.jetzt, server.cpu_sekunden() - cpu_start, server.rss_mb()});
            if (s.opt.verbose)
                std::printf("%6.0f s: RSS %.1f MB, CPU %.1f s\n", proben.back().t, proben.back().rss, proben.back().cpu);
            naechste_probe += s.opt.sekunden >= 300 ? 10.0 : 1.0;
        }
        ++takte;
        double ziel = double(takte) * TAKT;
        if (ziel > s.jetzt) std::this_thread::sleep_for(std::chrono::duration<double>(ziel - s.jetzt));
    }
    double dauer = s.jetzt;
    double cpu = server.cpu_sekunden() - cpu_start;
    std::vector<Zusatzangriff::Pruefung> angriff_pruefungen;
    if (angriff) angriff->bericht(dauer, angriff_pruefungen);
    // The honest clients say goodbye, then the server is stopped and its last totals read.
    for (Klient& k : s.klienten)
        if (k.peer) NetHost::disconnect(k.peer);
    for (int i = 0; i < 20; ++i) {
        for (Klient& k : s.klienten) {
            NetEvent e;
            while (k.host->poll(e)) {
            }
            k.host->flush();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int ende = gestorben ? -1 : server.beenden();

    // ---------------------------------------------------------------- report
    int fehler = 0;
    auto pruefung = [&](bool gut, const std::string& was) {
        std::printf("  %s %s\n", gut ? "ok  " : "FEHL", was.c_str());
        if (!gut) ++fehler;
    };
    double raeume_mittel = 0.0;
    int raeume_n = 0;
    for (const std::string& z : server.stat_zeilen) {
        int r = 0, v = 0;
        if (std::sscanf(z.c_str(), "STAT Server: %d R", &r) == 1) {
            (void)v;
            raeume_mittel += r;
            ++raeume_n;
        }
    }
    if (raeume_n) raeume_mittel /= raeume_n;
    double takte_min = 1e9;
    for (const std::string& z : server.stat_zeilen) {
        size_t p = z.find(" Verbindungen, ");
        double t = 0.0;
        if (z.rfind("STAT Server:", 0) == 0 && p != std::string::npos && std::sscanf(z.c_str() + p + 15, "%lf", &t) == 1)
            takte_min = std::min(takte_min, t);
    }
    if (takte_min < 1e9) std::printf("Physik-Takte des Servers: mindestens %.1f je s (in den STAT-Zeilen)\n", takte_min);
    std::printf("CPU Server: %.1f %% eines Kerns im Mittel (%.1f s in %.0f s)", 100.0 * cpu / dauer, cpu, dauer);
    if (raeume_mittel > 0) std::printf(", %.2f %% je Raum bei im Mittel %.1f offenen Räumen", 100.0 * cpu / dauer / raeume_mittel, raeume_mittel);
    std::printf("\n");
    std::printf("Speicher (RSS):");
    size_t schritt = std::max<size_t>(1, proben.size() / 12);
    for (size_t i = 0; i < proben.size(); i += schritt) std::printf(" %.0fs %.1f MB;", proben[i].t, proben[i].rss);
    if (!proben.empty()) std::printf(" Ende %.1f MB", proben.back().rss);
    std::printf("\n");
    // Rooms load their tracks as their races start, so memory follows how many race at once; a
    // leak shows as a rise that goes on. Flat means: the last third of the run peaks no higher than
    // the middle third did.
    double rss_minute = 0.0, rss_mitte = 0.0, rss_schluss = 0.0, rss_ende = proben.empty() ? 0.0 : proben.back().rss;
    for (const Probe& p : proben) {
        if (p.t <= 60.0) rss_minute = p.rss;
        if (p.t > dauer / 3.0 && p.t <= dauer * 2.0 / 3.0) rss_mitte = std::max(rss_mitte, p.rss);
        if (p.t > dauer * 2.0 / 3.0) rss_schluss = std::max(rss_schluss, p.rss);
    }
    uint64_t ein_ehrlich = 0, aus_ehrlich = 0, ein_feind = 0, aus_feind = 0;
    long begruesst = 0, ohne_gruss = 0, pings = 0, pongs = 0, unlesbar = 0, trennungen = 0;
    std::map<std::string, long> raum_tags;
    for (const Klient& k : s.klienten) {
        (k.feindlich ? ein_feind : ein_ehrlich) += k.host->bytes_received();
        (k.feindlich ? aus_feind : aus_ehrlich) += k.host->bytes_sent();
        if (!k.feindlich) {
            begruesst += k.begruessungen;
            if (!k.begruessungen) ++ohne_gruss;
            pings += k.pings;
            pongs += k.pongs;
            trennungen += k.trennungen;
            for (const auto& [t, n] : k.raum_tags) raum_tags[t] += n;
        }
        unlesbar += k.unlesbar;
    }
    const int ehrliche = s.opt.klienten - feinde;
    double snap_sekunden = 0.0;
    long snap_luecken = 0;
    for (const Klient& k : s.klienten)
        if (k.gruppe >= 0 && !k.feindlich) snap_sekunden += k.snap_sekunden, snap_luecken += k.snap_luecken;
    if (snap_sekunden > 0.0)
        std::printf("Schnappschüsse bei den ehrlichen Rennfahrern: %.1f je s, solange Rennen laufen\n",
                    double(snap_luecken) / snap_sekunden);
    auto je = [&](uint64_t b, int n) { return n ? double(b) / 1000.0 / dauer / n : 0.0; };
    std::printf("Bytes je Klient und Sekunde: ehrlich %.1f kB ein, %.1f kB aus; feindlich %.1f kB ein, %.1f kB aus\n",
                je(ein_ehrlich, ehrliche), je(aus_ehrlich, ehrliche), je(ein_feind, feinde), je(aus_feind, feinde));
    std::printf("Ehrliche Klienten: %ld Begrüßungen, %ld Pings, %ld Pongs, %ld Trennungen (gewollt), Raumnachrichten:", begruesst,
                pings, pongs, trennungen);
    for (const auto& [t, n] : raum_tags) std::printf(" %s %ld", t.c_str(), n);
    std::printf("\nAngriffe gesendet:");
    for (const auto& [a, n] : s.gesendet) std::printf(" %s %ld;", a.c_str(), n);
    std::printf("\n");
    std::string abgelehnt = "keine";
    for (const std::string& z : server.stat_zeilen)
        if (z.rfind("STAT Abgelehnt: ", 0) == 0) abgelehnt = z.substr(16);
    std::printf("Vom Server abgelehnt: %s (Riesen-Datagramme verwirft schon ENet, ungezählt)\n", abgelehnt.c_str());
    std::printf("Prüfungen:\n");
    pruefung(!gestorben && ende == 0, gestorben ? "Server während des Laufs beendet" : "Server lief durch und endete mit 0 (" + std::to_string(ende) + ")");
    pruefung(ohne_gruss == 0, "jeder ehrliche Klient wurde begrüßt (" + std::to_string(ohne_gruss) + " nie)");
    // Counted against the pings sent, not the seconds: a slowed loop sends fewer.
    pruefung(pings > 0 && pongs * 2 > pings,
             "ehrliche Klienten bekamen ihre Pongs (" + std::to_string(pongs) + " auf " + std::to_string(pings) + " Pings)");
    pruefung(unlesbar == 0, "alles vom Server war für die Klienten lesbar (" + std::to_string(unlesbar) + " unlesbar)");
    pruefung(server.fehler_zeilen.empty(), "keine Fehlerzeile des Servers" +
                                               (server.fehler_zeilen.empty() ? std::string() : ": " + server.fehler_zeilen.front()));
    if (feinde) pruefung(abgelehnt != "keine", "der Server lehnte Angriffe ab");
    for (const Zusatzangriff::Pruefung& p : angriff_pruefungen) pruefung(p.gut, p.was);
    long rennen = 0, richtig = 0;
    std::string renn_fehler;
    for (const Gruppe& g : s.gruppen) {
        rennen += g.rennen;
        richtig += g.richtig;
        if (renn_fehler.empty() && !g.fehler.empty()) renn_fehler = ": " + g.fehler.front();
    }
    if (!s.gruppen.empty()) {
        std::printf("Rennen: %ld beendet in %zu Räumen, %ld mit richtigem Ergebnis\n", rennen, s.gruppen.size(), richtig);
        pruefung(rennen == richtig, "jedes Rennen endete mit dem Ergebnis, das die Tempi der ehrlichen Fahrer geben" + renn_fehler);
        // A race takes about half a minute with its countdown; a long enough soak must have one per room.
        if (dauer >= 45.0)
            pruefung(std::all_of(s.gruppen.begin(), s.gruppen.end(), [](const Gruppe& g) { return g.rennen > 0; }),
                     "in jedem Rennraum wurde mindestens ein Rennen beendet");
    }
    if (dauer > 180.0)
        pruefung(rss_schluss <= rss_mitte * 1.10 + 8.0,
                 "Speicher flach (" + std::to_string(int(rss_minute)) + " MB nach 60 s, höchstens " + std::to_string(int(rss_mitte)) +
                     " MB im mittleren Drittel, " + std::to_string(int(rss_schluss)) + " MB im letzten, " +
                     std::to_string(int(rss_ende)) + " MB am Ende)");
    std::printf("%s\n", fehler ? "SOAK FEHLGESCHLAGEN" : "SOAK BESTANDEN");
    return fehler ? 1 : 0;
}
