// Mutates track and arena scene files and feeds them to the scene loader; with --build every
// accepted track is also built in a headless tree. A crash, an exception, an input that takes
// longer than the time limit or a run that grows past the memory limit is a finding.
//   build/tools/fuzz/scene_fuzz --seed=1 --runs=2000 [--build] scenes/tracks/*.json scenes/arenas/*.json
#include "battle/arenas/arena_types.h"
#include "engine/scene/scene_tree.h"
#include "tools/fuzz/mutator.h"
#include "tools/fuzz/run_limits.h"
#include "track/race_track.h"
#include "track/track_scene_loader.h"

#include <cstdio>
#include <fstream>

namespace {

const char* USAGE =
    "scene_fuzz [--seed=N] [--first=N] [--runs=N] [--seconds=S] [--build] [--keep=ORDNER] [--verbose] SZENE.json...\n"
    "  mutiert die Szenendateien und lädt jede Mutante; --build baut angenommene Strecken auch auf";

}  // namespace

int main(int argc, char** argv) {
    bool build = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::string(argv[i]) == "--build") build = true;
        else args.push_back(argv[i]);
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // findings show up at once, also when a later input crashes
    FuzzOptions opt;
    if (!opt.parse(int(args.size()), args.data(), USAGE)) return 2;
    std::vector<std::string> seeds;
    if (!opt.read_seeds(seeds)) return 2;
    ArenaTypes::install();
    RunLimits limits;
    Stopwatch total;
    long findings = 0, accepted = 0, built = 0, run = 0;
    for (run = opt.first; opt.runs == 0 || run < opt.first + opt.runs; ++run) {
        if (opt.seconds > 0 && total.seconds() > opt.seconds) break;
        Mutator m(opt.seed * 1000003ull + uint64_t(run));
        std::string text = seeds[m.below(seeds.size())];
        if (m.chance(80)) {
            nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
            if (!doc.is_discarded()) {
                // Most inputs keep their shape and get hostile settings: that is where a value turns
                // into work for the builders. The rest are damaged anywhere.
                std::vector<nlohmann::json*> settings;
                std::vector<nlohmann::json*> stack{&doc};
                while (!stack.empty()) {
                    nlohmann::json* v = stack.back();
                    stack.pop_back();
                    if (v->is_object() && v->contains("settings") && (*v)["settings"].is_object()) settings.push_back(&(*v)["settings"]);
                    if (v->is_object() || v->is_array())
                        for (auto& c : *v) stack.push_back(&c);
                }
                int rounds = 1 + int(m.below(4));
                if (!settings.empty() && m.chance(70)) {
                    for (int r = 0; r < rounds; ++r) {
                        nlohmann::json& target = *settings[m.below(settings.size())];
                        if (target.empty()) continue;
                        auto it = target.begin();
                        std::advance(it, std::ptrdiff_t(m.below(target.size())));
                        m.damage_json(it.value(), 1);
                    }
                } else {
                    m.damage_json(doc, rounds);
                }
                text = doc.dump();
            }
            if (m.chance(10)) m.damage_bytes(text, 1 + int(m.below(3)));
        } else {
            m.damage_bytes(text, 1 + int(m.below(8)));
        }
        if (!opt.keep.empty()) std::ofstream(opt.keep + "/szene_" + std::to_string(run) + ".json", std::ios::binary) << text;
        bool go_on = try_input(limits, run, findings, [&] {
            std::string error;
            std::unique_ptr<Node> root = TrackSceneLoader::parse(text, "fuzz.json", &error);
            if (root) ++accepted;
            if (root && build && dynamic_cast<RaceTrack*>(root.get())) {
                SceneTree tree;
                tree.get_root()->add_child(std::move(root));
                tree.end_of_frame();
                ++built;
            }
        });
        if (!go_on) break;
        if (opt.verbose && run % 100 == 0)
            std::printf("Lauf %ld: %ld angenommen, %ld gebaut, %.0f s\n", run, accepted, built, total.seconds());
    }
    std::printf("scene_fuzz: %ld Eingaben (Startwert %llu), %ld angenommen, %ld gebaut, %ld Funde, %.0f s, Spitze %ld MB\n", run - opt.first,
                (unsigned long long)opt.seed, accepted, built, findings, total.seconds(), RunLimits::peak_megabytes());
    return findings ? 1 : 0;
}
