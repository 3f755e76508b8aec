// Mutates packed glTF files and feeds them to the importer; every accepted model is also built.
// The JSON chunk is mutated as JSON about half the time (the container is then rebuilt with the
// right lengths), otherwise the bytes are damaged anywhere. A crash, an exception, an input that
// takes longer than the time limit or a run that grows past the memory limit is a finding.
//   build/tools/fuzz/glb_fuzz --seed=1 --runs=2000 build/generated/assets/*/models/*.glb
#include "engine/render/gltf_scene_loader.h"
#include "tools/fuzz/mutator.h"
#include "tools/fuzz/run_limits.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

const char* USAGE =
    "glb_fuzz [--seed=N] [--first=N] [--runs=N] [--seconds=S] [--keep=ORDNER] [--verbose] MODELL.glb...\n"
    "  mutiert die Modelle und importiert jede Mutante";

uint32_t u32(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

void put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// Mutates the JSON chunk and writes the container again; false when the file is no plain .glb.
bool mutate_json_chunk(std::string& glb, Mutator& m) {
    if (glb.size() < 20 || glb.compare(0, 4, "glTF") != 0) return false;
    uint32_t json_len = u32(glb, 12);
    if (u32(glb, 16) != 0x4E4F534A || 20ull + json_len > glb.size()) return false;
    nlohmann::json doc = nlohmann::json::parse(glb.substr(20, json_len), nullptr, false);
    if (doc.is_discarded()) return false;
    std::string rest = glb.substr(20 + json_len);
    m.damage_json(doc, 1 + int(m.below(4)));
    std::string text = doc.dump();
    while (text.size() % 4) text.push_back(' ');
    std::string out = "glTF";
    put32(out, m.chance(3) ? 1 : 2);  // now and then an old container version
    put32(out, uint32_t(20 + text.size() + rest.size()));
    put32(out, uint32_t(text.size()));
    put32(out, 0x4E4F534A);
    out += text;
    out += rest;
    glb = std::move(out);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // findings show up at once, also when a later input crashes
    FuzzOptions opt;
    if (!opt.parse(argc, argv, USAGE)) return 2;
    std::vector<std::string> seeds;
    if (!opt.read_seeds(seeds)) return 2;
    RunLimits limits;
    Stopwatch total;
    long findings = 0, accepted = 0, run = 0;
    for (run = opt.first; opt.runs == 0 || run < opt.first + opt.runs; ++run) {
        if (opt.seconds > 0 && total.seconds() > opt.seconds) break;
        Mutator m(opt.seed * 1000003ull + uint64_t(run));
        std::string bytes = seeds[m.below(seeds.size())];
        if (!(m.chance(55) && mutate_json_chunk(bytes, m))) m.damage_bytes(bytes, 1 + int(m.below(8)));
        if (!opt.keep.empty()) std::ofstream(opt.keep + "/modell_" + std::to_string(run) + ".glb", std::ios::binary) << bytes;
        bool go_on = try_input(limits, run, findings, [&] {
            auto scene = GltfSceneLoader::load_from_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                           "fuzz.glb");
            if (scene) {
                ++accepted;
                auto root = scene->instantiate();
            }
        });
        if (!go_on) break;
        if (opt.verbose && run % 500 == 0) std::printf("Lauf %ld: %ld angenommen, %.0f s\n", run, accepted, total.seconds());
    }
    std::printf("glb_fuzz: %ld Eingaben (Startwert %llu), %ld angenommen, %ld Funde, %.0f s, Spitze %ld MB\n", run - opt.first,
                (unsigned long long)opt.seed, accepted, findings, total.seconds(), RunLimits::peak_megabytes());
    return findings ? 1 : 0;
}
