// The wire codec on a snapshot of eight cars, and the dedicated server idling with 64 peers.
#include "engine/core/command_line.h"
#include "engine/net/net_host.h"
#include "engine/net/wire_codec.h"
#include "engine/scene/scene_tree.h"
#include "netz/kern/protokoll.h"
#include "netz/kern/server.h"
#include "bench/support/prozess_last.h"
#include "tests/support/alloc_counter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// About what a room sends sixty times a second: tick, time and per car its pose and motion.
Variant schnappschuss() {
    VariantArray autos;
    // The values vary with i so that no two cars are alike: x runs from 0 for the first to 87.5
    // for the eighth.
    for (int i = 0; i < 8; ++i) {
        autos.push_back(VariantArray{int64_t(i + 1), Vec3(12.5 * i, 0.4, -301.25 + i), Quat(0.92, 0.0, 0.38, 0.0),
                                     Vec3(31.0, -0.2, 4.5), Vec3(0.0, 0.6, 0.0), int64_t(0x15), 0.75, int64_t(3 + i)});
    }
    return VariantArray{"s", VariantArray{"zustand", int64_t(123456), 95.125, std::move(autos)}};
}

void BM_SnapshotEncode(benchmark::State& state) {
    Variant msg = schnappschuss();
    std::vector<uint8_t> out;
    // Reserved before the counting starts, so growing the buffer up to MAX_BYTES does not show in
    // allocs/op.
    out.reserve(WireCodec::MAX_BYTES);
    AllocCounter::start();
    for (auto _ : state) {
        WireCodec::encode(msg, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
    // An average over the run: 3000 allocations in 1000 iterations read as 3.
    state.counters["allocs/op"] = double(AllocCounter::stop()) / double(state.iterations());
}
BENCHMARK(BM_SnapshotEncode);

void BM_SnapshotDecode(benchmark::State& state) {
    // Encoded once ahead of the counter, so only the decoding is counted.
    std::vector<uint8_t> bytes = WireCodec::encode(schnappschuss());
    AllocCounter::start();
    for (auto _ : state) {
        std::optional<Variant> v = WireCodec::decode(bytes);
        benchmark::DoNotOptimize(v);
    }
    // Decoding builds the received value tree (its arrays); nothing else is allocated.
    state.counters["allocs/op"] = double(AllocCounter::stop()) / double(state.iterations());
}
BENCHMARK(BM_SnapshotDecode);

// 64 peers spread over loopback addresses (the server takes only so many from one), each
// greeting once its connection stands and then only keeping it alive.
struct Gaeste {
    // clients[i] and peers[i] belong together: the host and its connection to the server share one
    // index.
    std::vector<std::unique_ptr<NetHost>> clients;
    std::vector<NetPeer> peers;
    // Counts the welcomes received by all clients together; it is not lowered when a connection
    // ends.
    int begruesst = 0;

    // Only starts the connections. They come to stand, and the greetings go out, through repeated
    // calls of bedienen().
    explicit Gaeste(int port) {
        uint32_t ip = 0;
        NetHost::parse_ipv4("127.0.0.1", ip);
        for (int i = 0; i < Server::MAX_VERBINDUNGEN; ++i) {
            int fehler = 0;
            clients.push_back(NetHost::client(Protokoll::KANAELE, fehler, "127.0.0." + std::to_string(2 + i / 16)));
            peers.push_back(clients.back()->connect(ip, port, Protokoll::KANAELE));
        }
    }
    // One round over all clients: drains each one's events, answers a new connection with the
    // greeting and counts the welcomes. No thread does this in the background, so a caller has to
    // repeat it for as long as the peers should stay connected.
    void bedienen() {
        NetEvent e;
        for (size_t i = 0; i < clients.size(); ++i) {
            while (clients[i]->poll(e)) {
                if (e.kind == NetEvent::Kind::CONNECT) {
                    std::vector<uint8_t> hallo =
                        Protokoll::kodieren({"hallo", int64_t(Protokoll::VERSION), "Bank", Protokoll::spielversion()});
                    clients[i]->send(peers[i], 0, hallo.data(), hallo.size(), true);
                }
                if (e.kind == NetEvent::Kind::RECEIVE) {
                    VariantArray m = Protokoll::dekodieren(e.data);
                    // The test for an empty message comes first, so m[0] is read only if it
                    // exists. The comparison adds 1 for a welcome and 0 for any other message.
                    begruesst += !m.empty() && m[0].as_string() == "willkommen";
                }
            }
            clients[i]->flush();
        }
    }
};

// One frame of the server at 60 Hz with 64 greeted peers that only keep their connection alive.
void BM_IdleServer64Peers(benchmark::State& state) {
    // The server gets its port through the command line, so the arguments are set before it is
    // created and cleared again at the end.
    int port = NetHost::free_udp_port();
    CommandLine::set_arguments({"--server", "--port=" + std::to_string(port)});
    SceneTree tree;
    Server* server = tree.get_root()->add_child(std::make_unique<Server>());
    tree.end_of_frame();
    Gaeste gaeste(port);
    // Ends as soon as the server counts every connection, and after 300 rounds at the latest, so a
    // failed connection cannot hang the benchmark.
    for (int i = 0; i < 300 && server->verbindungen() < size_t(Server::MAX_VERBINDUNGEN); ++i) {
        gaeste.bedienen();
        server->_physics_process(1.0 / 60.0);
        server->_process(1.0 / 60.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (auto _ : state) {
        // The clients run in the same thread but before t0, so their work stays out of the
        // measured time.
        gaeste.bedienen();
        auto t0 = std::chrono::steady_clock::now();
        server->_physics_process(1.0 / 60.0);
        server->_process(1.0 / 60.0);
        auto t1 = std::chrono::steady_clock::now();
        // Only the two server calls are reported; the pause below is left out as well. This works
        // together with UseManualTime in the registration.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Shows whether the figures really stand for a full server.
    state.counters["peers"] = double(server->verbindungen());
    CommandLine::set_arguments({});
}
BENCHMARK(BM_IdleServer64Peers)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The real server process with 64 greeted peers that only keep their connection alive: its share
// of one core over five seconds.
void BM_IdleServerProcess64Peers(benchmark::State& state) {
    int port = NetHost::free_udp_port();
    // The port is chosen before the fork, so both processes know it without having to exchange it.
    pid_t pid = ::fork();
    if (pid == 0) {
        std::string arg = "--port=" + std::to_string(port);
        ::freopen("/dev/null", "w", stdout);
        ::execl(QUIMO_BINARY_DIR "/app/quimo", "quimo", "--server", arg.c_str(), (char*)nullptr);
        ::_exit(127);
    }
    // Time for the new process to start up before the clients try to connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Gaeste gaeste(port);
    // The deadline is checked only between rounds, so a call can last somewhat longer than ms. The
    // measurement below therefore divides by the time that really passed.
    auto bedienen = [&](int ms) {
        auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < ende) {
            gaeste.bedienen();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // Connecting and greeting happen here, ahead of the first CPU reading, so that they do not
    // count as idle load.
    bedienen(1500);
    for (auto _ : state) {
        double vorher = cpu_sekunden(pid);
        auto t0 = std::chrono::steady_clock::now();
        bedienen(5000);
        double sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // CPU time over wall time: 0.1 s of CPU in 5.0 s gives 2 percent of one core.
        state.counters["core_percent"] = 100.0 * (cpu_sekunden(pid) - vorher) / sekunden;
    }
    // The server object lives in another process, so the peers are counted by the welcomes their
    // clients received.
    state.counters["peers"] = gaeste.begruesst;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_IdleServerProcess64Peers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
