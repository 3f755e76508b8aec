// One room of eight cars on the real server process, seven bots and one scripted client racing
// to the results: the server's share of one core, its memory for the room, what it sends the
// client each second and the size of one snapshot.
#include "bench/support/prozess_last.h"
#include "engine/core/features.h"
#include "tests/netz/rennen_server/rennen_server_raum.h"
#include "tests/netz/support/skript_client.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

void BM_Raum8Autos(benchmark::State& state) {
    for (auto _ : state) {
        ServerProzess server;
        if (!server.laeuft()) {
            state.SkipWithError("server did not start");
            return;
        }
        SkriptClient c;
        if (!c.raum_oeffnen(server.port())) {
            state.SkipWithError("no room");
            return;
        }
        const double mb_vorher = status_mb(server.pid(), "VmRSS");
        const double anon_vorher = status_mb(server.pid(), "RssAnon");
        Nachrichten::Einstellungen e;
        e.strecke = int(state.range(0));
        e.gegner = 7;
        e.waffen = state.range(1) != 0;
        const double cpu_vorher = cpu_sekunden(server.pid());
        const auto t0 = std::chrono::steady_clock::now();
        if (!c.rennen(e, 130.0, 60000)) {
            state.SkipWithError("no results");
            return;
        }
        const double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.counters["core_percent"] = 100.0 * (cpu_sekunden(server.pid()) - cpu_vorher) / sekunden;
        state.counters["room_mb"] = status_mb(server.pid(), "VmRSS") - mb_vorher;
        // The same without the program's code and data pages the first race read in.
        state.counters["room_anon_mb"] = status_mb(server.pid(), "RssAnon") - anon_vorher;
        state.counters["room_peak_mb"] = status_mb(server.pid(), "VmHWM") - mb_vorher;
        state.counters["bytes_per_s_to_client"] = double(c.bytes_empfangen) / sekunden;
        state.counters["snapshot_bytes"] = double(c.snap_bytes);
        state.counters["race_s"] = sekunden;
        // The room closes with its last player: what the server keeps of it afterwards.
        c.client.v.raum_verlassen();
        c.laufen(1500);
        state.counters["room_mb_after_close"] = status_mb(server.pid(), "VmRSS") - mb_vorher;
        // Without the program's own pages that the first race read in (shared, clean, reclaimable).
        state.counters["room_anon_mb_after_close"] = status_mb(server.pid(), "RssAnon") - anon_vorher;
    }
}
// Track 0 (the test track) has ten loose crates, the largest snapshot, and with weapons on
// projectiles too; 2 (Herbst) a track without crates; 1 the farm and 14 the south sea, the densest
// scenery. The second argument switches the weapons on.
BENCHMARK(BM_Raum8Autos)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({14, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// What one more room costs once the process holds the shared models and caches: rooms of eight
// cars (seven bots, one puppet) on the same track built side by side in one process.
void BM_RaumSpeicherJeRaum(benchmark::State& state) {
    Features::set_headless(true);  // as on the server
    std::vector<std::unique_ptr<TestRaum>> raeume;
    auto raum_dazu = [&] {
        raeume.push_back(std::make_unique<TestRaum>());
        TestRaum& r = *raeume.back();
        Nachrichten::Einstellungen e;
        e.strecke = int(state.range(0));
        e.gegner = 7;
        r.server->spieler_dazu(1, 0, "Bank");
        r.server->nachricht(1, Nachrichten::einstellungen(e));
        r.server->nachricht(1, Nachrichten::start());
        r.takte(10);
    };
    raum_dazu();  // the first room also fills the process-wide caches
    for (auto _ : state) {
        const double vorher = status_mb(getpid(), "VmRSS");
        for (int i = 0; i < 3; ++i) raum_dazu();
        state.counters["room_mb"] = (status_mb(getpid(), "VmRSS") - vorher) / 3.0;
    }
}
BENCHMARK(BM_RaumSpeicherJeRaum)->Arg(0)->Arg(2)->Arg(1)->Arg(14)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
