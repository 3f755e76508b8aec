/*
 * Keeps one process-wide copy of the arguments, along with their platform and user parts. set()
 * turns argv into strings and leaves the splitting to set_arguments(); the accessors return
 * references into that shared state, so a later set changes what they show.
 */
#include "engine/core/command_line.h"

#include <algorithm>

namespace {

struct State {
    std::string program;
    std::vector<std::string> all, platform, user;
};

// Built at first use, so it exists even for a caller that runs during static initialisation.
State& state() {
    static State s;
    return s;
}

}  // namespace

void CommandLine::set(int argc, const char* const* argv) {
    std::vector<std::string> args;
    std::string program;
    if (argv) {
        for (int i = 0; i < argc; ++i) {
            if (!argv[i]) break;
            if (i == 0) program = argv[i];
            else args.emplace_back(argv[i]);
        }
    }
    // set_arguments() does not touch the program name, so that is stored separately.
    set_arguments(args);
    state().program = program;
}

void CommandLine::set_arguments(const std::vector<std::string>& args) {
    State& s = state();
    s.all = args;
    s.platform.clear();
    s.user.clear();
    auto sep = std::find(args.begin(), args.end(), std::string("--"));
    if (sep == args.end()) {
        s.user = args;
    } else {
        s.platform.assign(args.begin(), sep);
        // Only the first separator splits: `a -- b -- c` gives platform {a} and user {b, --, c}.
        s.user.assign(sep + 1, args.end());
    }
}

const std::string& CommandLine::program() { return state().program; }
const std::vector<std::string>& CommandLine::arguments() { return state().all; }
const std::vector<std::string>& CommandLine::platform_args() { return state().platform; }
const std::vector<std::string>& CommandLine::user_args() { return state().user; }

bool CommandLine::has_user_arg(const std::string& text) {
    const auto& u = state().user;
    return std::find(u.begin(), u.end(), text) != u.end();
}
