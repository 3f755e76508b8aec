// Puts one real dedicated server under load and attack for a given time: N scripted clients on
// loopback join and leave, open and close rooms, and a share of them is hostile (garbage bytes,
// oversized datagrams, floods, forged effects, teleporting poses, guessed codes, broken greetings).
// Reports the server's CPU, its memory over time, the bytes per client and every message the server
// refused, by reason; ends with 1 when the server died, an honest client was shut out, the server
// sent something its clients cannot read, or its memory kept growing after the first minute.
//   build/tools/soak/soak --klienten=64 --feindlich=0.25 --sekunden=1800
#include "engine/core/clock.h"
#include "engine/net/net_host.h"
#include "netz/kern/protokoll.h"
#include "netz/nachrichten.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <netinet/in.h>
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
    "soak [--klienten=64] [--feindlich=0.25] [--sekunden=60] [--seed=1] [--port=P] [--quimo=PFAD] [--verbose]\n"
    "  startet einen echten Server und lässt Klienten auf ihn los; ein Viertel (--feindlich) greift an";

struct Optionen {
    int klienten = 64;
    double feindlich = 0.25;
    double sekunden = 60.0;
    uint64_t seed = 1;
    int port = 0;
    std::string quimo = QUIMO_BINARY_DIR "/app/quimo";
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
                else if (wert("sekunden", v)) sekunden = std::stod(v);
                else if (wert("seed", v)) seed = std::stoull(v);
                else if (wert("port", v)) port = std::stoi(v);
                else if (wert("quimo", v)) quimo = v;
                else if (a == "--verbose") verbose = true;
                else return false;
            } catch (const std::exception&) {
                return false;
            }
        }
        return klienten > 0 && klienten <= 256 && feindlich >= 0.0 && feindlich <= 1.0 && sekunden > 0.0;
    }
};


// ---------------------------------------------------------------- the server process

class ServerProzess {
public:
    bool starten(const std::string& quimo, int port) {
        int rohr[2];
        if (::pipe(rohr) != 0) return false;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(rohr[1], 1);
            ::dup2(rohr[1], 2);
            ::close(rohr[0]);
            ::close(rohr[1]);
            std::string arg = "--port=" + std::to_string(port);
            ::setenv("SDL_AUDIODRIVER", "dummy", 1);
            ::execl(quimo.c_str(), "quimo", "--server", arg.c_str(), (char*)nullptr);
            ::_exit(127);
        }
        ::close(rohr[1]);
        _fd = rohr[0];
        ::fcntl(_fd, F_SETFL, O_NONBLOCK);
        for (int i = 0; i < 1000 && _ausgabe.find("Server läuft") == std::string::npos; ++i) {
            lesen();
            if (!lebt()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return _ausgabe.find("Server läuft") != std::string::npos;
    }

    // Takes in what the server wrote; the pipe must never fill, or the server would block on it.
    void lesen() {
        char buf[65536];
        while (_fd >= 0) {
            ssize_t n = ::read(_fd, buf, sizeof(buf));
            if (n <= 0) break;
            _ausgabe.append(buf, size_t(n));
            _rest.append(buf, size_t(n));
        }
        size_t nl;
        while ((nl = _rest.find('\n')) != std::string::npos) {
            std::string zeile = _rest.substr(0, nl);
            _rest.erase(0, nl + 1);
            if (zeile.rfind("STAT", 0) == 0) stat_zeilen.push_back(zeile);
            for (const char* zeichen : {"Fehler", "lässt sich nicht", "Sanitizer", "runtime error", "terminate called"})
                if (zeile.find(zeichen) != std::string::npos) {
                    fehler_zeilen.push_back(zeile);
                    break;
                }
            ++zeilen;
        }
    }

    bool lebt() {
        if (_pid <= 0) return false;
        int status = 0;
        pid_t r = ::waitpid(_pid, &status, WNOHANG);
        if (r == _pid) {
            _pid = -1;
            _status = status;
            return false;
        }
        return true;
    }

    // Seconds of CPU (user and system) the process has used so far.
    double cpu_sekunden() const {
        std::ifstream f("/proc/" + std::to_string(_pid) + "/stat");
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
        std::ifstream f("/proc/" + std::to_string(_pid) + "/status");
        std::string zeile;
        while (std::getline(f, zeile))
            if (zeile.rfind("VmRSS:", 0) == 0) return std::stod(zeile.substr(6)) / 1024.0;
        return 0.0;
    }

    // SIGTERM and the exit code (-1 for a crash or no end in time).
    int beenden() {
        if (_pid > 0) ::kill(_pid, SIGTERM);
        for (int i = 0; i < 1000 && lebt(); ++i) {
            lesen();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (lebt()) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &_status, 0);
            _pid = -1;
            return -1;
        }
        lesen();
        return WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
    }

    ~ServerProzess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_fd >= 0) ::close(_fd);
    }

    pid_t pid() const { return _pid; }
    const std::string& ausgabe() const { return _ausgabe; }
    std::vector<std::string> stat_zeilen, fehler_zeilen;
    long zeilen = 0;

private:
    pid_t _pid = -1;
    int _fd = -1;
    int _status = 0;
    std::string _ausgabe, _rest;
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
    // Counts for the report and the checks.
    long begruessungen = 0, pongs = 0, raum_infos = 0, fehler = 0, trennungen = 0, unlesbar = 0;
    std::map<std::string, long> raum_tags;
};

struct Soak {
    Optionen opt;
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
            if (!k.raum.empty()) {
                codes.insert(k.raum);
                spiel(k, N::bereit(Dictionary()), true);
                spiel(k, N::wahl({"kart", "", {}, "rot"}), true);
            }
        } else if (tag == "s" && m.size() >= 2 && m[1].is_array()) {
            const VariantArray& r = m[1].as_array();
            std::string t = N::tag(r);
            ++k.raum_tags[t];
            // Everything the room sends must pass the clients' own readers.
            bool gut = true;
            if (t == "zustand") gut = N::lies_zustand(r).has_value();
            else if (t == "snap") gut = N::lies_snap(r).has_value();
            else if (t == "ergebnis") gut = N::lies_ergebnis(r).has_value();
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

    N::Ein ein(Klient& k, bool teleport) {
        N::Ein e;
        ++k.sequenz;
        for (int i = 0; i < 5; ++i) e.eingaben.push_back({k.sequenz - 4 + i, 1.0, 0.1, 0});
        double t = jetzt * 0.2 + k.nr;
        k.position = teleport ? Vec3((wuerfel() - 0.5) * 2e4, (wuerfel() - 0.5) * 2e3, (wuerfel() - 0.5) * 2e4)
                              : Vec3(std::cos(t) * 60.0, 0.5, std::sin(t) * 60.0);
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
            senden(k, VariantArray{"ping", int64_t(Clock::us())}, false);
        }
        if (!k.id) return;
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
    if (!s.opt.port) s.opt.port = NetHost::free_udp_port();
    ServerProzess server;
    if (!server.starten(s.opt.quimo, s.opt.port)) {
        std::fprintf(stderr, "soak: der Server startet nicht (%s):\n%s\n", s.opt.quimo.c_str(), server.ausgabe().c_str());
        return 1;
    }
    if (!s.anlegen()) return 1;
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
    while (s.jetzt < s.opt.sekunden) {
        s.jetzt = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (Klient& k : s.klienten) s.takt(k);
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
    std::printf("CPU Server: %.1f %% eines Kerns im Mittel (%.1f s in %.0f s)", 100.0 * cpu / dauer, cpu, dauer);
    if (raeume_mittel > 0) std::printf(", %.2f %% je Raum bei im Mittel %.1f offenen Räumen", 100.0 * cpu / dauer / raeume_mittel, raeume_mittel);
    std::printf("\n");
    std::printf("Speicher (RSS):");
    size_t schritt = std::max<size_t>(1, proben.size() / 12);
    for (size_t i = 0; i < proben.size(); i += schritt) std::printf(" %.0fs %.1f MB;", proben[i].t, proben[i].rss);
    if (!proben.empty()) std::printf(" Ende %.1f MB", proben.back().rss);
    std::printf("\n");
    double rss_minute = 0.0, rss_max_danach = 0.0, rss_ende = proben.empty() ? 0.0 : proben.back().rss;
    for (const Probe& p : proben) {
        if (p.t <= 60.0) rss_minute = p.rss;
        else rss_max_danach = std::max(rss_max_danach, p.rss);
    }
    uint64_t ein_ehrlich = 0, aus_ehrlich = 0, ein_feind = 0, aus_feind = 0;
    long begruesst = 0, ohne_gruss = 0, pongs = 0, unlesbar = 0, trennungen = 0;
    std::map<std::string, long> raum_tags;
    for (const Klient& k : s.klienten) {
        (k.feindlich ? ein_feind : ein_ehrlich) += k.host->bytes_received();
        (k.feindlich ? aus_feind : aus_ehrlich) += k.host->bytes_sent();
        if (!k.feindlich) {
            begruesst += k.begruessungen;
            if (!k.begruessungen) ++ohne_gruss;
            pongs += k.pongs;
            trennungen += k.trennungen;
            for (const auto& [t, n] : k.raum_tags) raum_tags[t] += n;
        }
        unlesbar += k.unlesbar;
    }
    const int ehrliche = s.opt.klienten - feinde;
    auto je = [&](uint64_t b, int n) { return n ? double(b) / 1000.0 / dauer / n : 0.0; };
    std::printf("Bytes je Klient und Sekunde: ehrlich %.1f kB ein, %.1f kB aus; feindlich %.1f kB ein, %.1f kB aus\n",
                je(ein_ehrlich, ehrliche), je(aus_ehrlich, ehrliche), je(ein_feind, feinde), je(aus_feind, feinde));
    std::printf("Ehrliche Klienten: %ld Begrüßungen, %ld Pongs, %ld Trennungen (gewollt), Raumnachrichten:", begruesst, pongs,
                trennungen);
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
    pruefung(pongs > long(ehrliche) * long(dauer), "ehrliche Klienten bekamen ihre Pongs");
    pruefung(unlesbar == 0, "alles vom Server war für die Klienten lesbar (" + std::to_string(unlesbar) + " unlesbar)");
    pruefung(server.fehler_zeilen.empty(), "keine Fehlerzeile des Servers" +
                                               (server.fehler_zeilen.empty() ? std::string() : ": " + server.fehler_zeilen.front()));
    if (feinde) pruefung(abgelehnt != "keine", "der Server lehnte Angriffe ab");
    if (dauer > 120.0)
        pruefung(rss_max_danach <= rss_minute * 1.10 + 8.0,
                 "Speicher nach der ersten Minute flach (" + std::to_string(int(rss_minute)) + " MB nach 60 s, höchstens " +
                     std::to_string(int(rss_max_danach)) + " MB danach, " + std::to_string(int(rss_ende)) + " MB am Ende)");
    std::printf("%s\n", fehler ? "SOAK FEHLGESCHLAGEN" : "SOAK BESTANDEN");
    return fehler ? 1 : 0;
}
