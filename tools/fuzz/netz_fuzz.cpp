// Mutates messages of the online game and feeds them, as datagram bytes, to the codec and to the
// readers of the server and the client (tools/fuzz/netz_ziele.h). The seeds are built-in messages
// of every kind, so the same --seed and --runs always try the same inputs. A thrown promise, an
// input that takes more than a millisecond of CPU time (--ms; measured again before it counts) or a crash is a
// finding.
//   build/tools/fuzz/netz_fuzz [--ziel=ein] --seed=1 --runs=20000
//   build/tools/fuzz/netz_fuzz --ziel=snap fund.bin      (replays saved inputs)
//   build/tools/fuzz/netz_fuzz --korpus=ORDNER           (writes the seeds for the libFuzzer build)
#include "netz/kern/protokoll.h"
#include "tools/fuzz/mutator.h"
#include "tools/fuzz/netz_ziele.h"
#include "tools/fuzz/run_limits.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

const char* USAGE =
    "netz_fuzz [--ziel=NAME] [--seed=N] [--first=N] [--runs=N] [--seconds=S] [--ms=GRENZE] [--keep=ORDNER] [--korpus=ORDNER] "
    "[--verbose] [EINGABE...]\n"
    "  mutiert Nachrichten und gibt sie dem Codec und den Lesern von Server und Client; ohne --ziel alle Ziele\n"
    "  EINGABE: gespeicherte Eingaben einmal abspielen; --korpus: die Startnachrichten als Dateien schreiben\n"
    "  --ms: CPU-Zeit, die eine Eingabe höchstens kosten darf (1 ms)";

// The readers' promise; the short run in the tests allows more (see tools/fuzz/CMakeLists.txt).
double langsam_s = 0.001;

struct Stand {
    long eingaben = 0, funde = 0;
    double langsamste = 0.0;
};

// The CPU time of one input: the least of three more tries once the first was slow, so that a
// cold cache or a core shared with another program does not count as a finding.
double zeit(const NetzZiele::Ziel& z, const std::string& d) {
    auto einmal = [&] {
        CpuStopwatch s;
        z.pruefen(reinterpret_cast<const uint8_t*>(d.data()), d.size());
        return s.seconds();
    };
    double t = einmal();
    for (int i = 0; i < 3 && t > langsam_s; ++i) t = std::min(t, einmal());
    return t;
}

void versuchen(const NetzZiele::Ziel& z, const std::string& d, long lauf, Stand& st) {
    ++st.eingaben;
    try {
        double t = zeit(z, d);
        st.langsamste = std::max(st.langsamste, t);
        if (t > langsam_s) {
            ++st.funde;
            std::printf("FUND %s Lauf %ld: %.2f ms für %zu Bytes\n", z.name, lauf, t * 1000.0, d.size());
        }
    } catch (const std::exception& e) {
        ++st.funde;
        std::printf("FUND %s Lauf %ld: %s (%zu Bytes)\n", z.name, lauf, e.what(), d.size());
    }
}

std::string bytes(const VariantArray& n) {
    std::vector<uint8_t> b = Protokoll::kodieren(n);
    return std::string(b.begin(), b.end());
}

std::string eingabe(const std::vector<VariantArray>& saat, Mutator& m) {
    VariantArray n = saat[m.below(saat.size())];
    std::string d;
    if (m.chance(80)) {
        NetzZiele::verderben(n, m, 1 + int(m.below(4)));
        d = bytes(n);
        // Too large or not carried by the wire: the seed's bytes get damaged instead.
        if (d.empty()) d = bytes(saat[m.below(saat.size())]);
        if (m.chance(10)) m.damage_bytes(d, 1 + int(m.below(3)));
    } else {
        d = bytes(n);
        m.damage_bytes(d, 1 + int(m.below(8)));
    }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string ziel, korpus;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--ziel=", 0) == 0) ziel = a.substr(7);
        else if (a.rfind("--korpus=", 0) == 0) korpus = a.substr(9);
        else if (a.rfind("--ms=", 0) == 0) {
            char* ende = nullptr;
            const double ms = std::strtod(a.c_str() + 5, &ende);
            if (ende == a.c_str() + 5 || *ende || !(ms > 0.0)) {
                std::fprintf(stderr, "%s\n", USAGE);
                return 2;
            }
            langsam_s = ms / 1000.0;
        }
        else args.push_back(argv[i]);
    }
    FuzzOptions opt;
    if (!opt.parse(int(args.size()), args.data(), USAGE, false)) return 2;
    std::vector<const NetzZiele::Ziel*> ziele;
    if (ziel.empty()) {
        for (const NetzZiele::Ziel& z : NetzZiele::alle()) ziele.push_back(&z);
    } else if (const NetzZiele::Ziel* z = NetzZiele::finden(ziel)) {
        ziele.push_back(z);
    } else {
        std::fprintf(stderr, "netz_fuzz: unbekanntes Ziel \"%s\"; es gibt:", ziel.c_str());
        for (const NetzZiele::Ziel& z : NetzZiele::alle()) std::fprintf(stderr, " %s", z.name);
        std::fprintf(stderr, "\n");
        return 2;
    }

    if (!korpus.empty()) {
        for (const NetzZiele::Ziel* z : ziele) {
            std::filesystem::path ordner = std::filesystem::path(korpus) / z->name;
            std::filesystem::create_directories(ordner);
            int i = 0;
            for (const VariantArray& n : NetzZiele::saat(z->name))
                std::ofstream(ordner / ("saat_" + std::to_string(i++)), std::ios::binary) << bytes(n);
        }
        return 0;
    }

    Stand gesamt;
    if (!opt.seeds.empty()) {
        std::vector<std::string> dateien;
        if (!opt.read_seeds(dateien)) return 2;
        for (const NetzZiele::Ziel* z : ziele)
            for (size_t i = 0; i < dateien.size(); ++i) versuchen(*z, dateien[i], long(i), gesamt);
        std::printf("netz_fuzz: %ld Eingaben abgespielt, %ld Funde, langsamste %.3f ms\n", gesamt.eingaben, gesamt.funde,
                    gesamt.langsamste * 1000.0);
        return gesamt.funde ? 1 : 0;
    }

    Stopwatch uhr;
    for (const NetzZiele::Ziel* z : ziele) {
        std::vector<VariantArray> saat = NetzZiele::saat(z->name);
        Stand st;
        Stopwatch eins;
        for (long lauf = opt.first; opt.runs == 0 || lauf < opt.first + opt.runs; ++lauf) {
            if (opt.seconds > 0 && eins.seconds() * double(ziele.size()) > opt.seconds) break;
            Mutator m(opt.seed * 1000003ull + uint64_t(lauf));
            std::string d = eingabe(saat, m);
            if (!opt.keep.empty())
                std::ofstream(opt.keep + "/" + z->name + "_" + std::to_string(lauf), std::ios::binary) << d;
            versuchen(*z, d, lauf, st);
        }
        if (opt.verbose || ziele.size() == 1)
            std::printf("%s: %ld Eingaben, %ld Funde, langsamste %.3f ms\n", z->name, st.eingaben, st.funde,
                        st.langsamste * 1000.0);
        gesamt.eingaben += st.eingaben;
        gesamt.funde += st.funde;
        gesamt.langsamste = std::max(gesamt.langsamste, st.langsamste);
    }
    std::printf("netz_fuzz: %ld Eingaben (Startwert %llu), %zu Ziele, %ld Funde, langsamste %.3f ms, %.1f s, Spitze %ld MB\n",
                gesamt.eingaben, (unsigned long long)opt.seed, ziele.size(), gesamt.funde, gesamt.langsamste * 1000.0,
                uhr.seconds(), RunLimits::peak_megabytes());
    return gesamt.funde ? 1 : 0;
}
