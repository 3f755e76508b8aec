/*
 * Keeps the run's switches in function-local statics, each given its start value at first use and
 * changed through the setters. The build macros fall back to 0 when the build does not define
 * them. No lock guards the flags, so set them before other threads read them.
 */
#include "engine/core/features.h"

#include <cstdlib>
#include <cstring>

#ifndef QUIMO_DEVELOPMENT_RUN_BUILD
#define QUIMO_DEVELOPMENT_RUN_BUILD 0
#endif
#ifndef QUIMO_DEDICATED_SERVER_BUILD
#define QUIMO_DEDICATED_SERVER_BUILD 0
#endif

namespace {

// Any text other than "0" counts as on, even "false"; unset or empty is off.
bool env_on(const char* name) {
    const char* v = std::getenv(name);
    return v && *v && std::strcmp(v, "0") != 0;
}

// The environment is read once, at the first call; after that only set_headless() changes the
// flag.
bool& headless_flag() {
    static bool on = env_on("QUIMO_HEADLESS_TEST");
    return on;
}

bool& mobile_flag() {
#if defined(__ANDROID__)
    static bool on = true;
#else
    static bool on = false;
#endif
    return on;
}

bool& dedicated_server_flag() {
    static bool on = QUIMO_DEDICATED_SERVER_BUILD != 0;
    return on;
}

bool& never_draws_flag() {
    static bool on = false;
    return on;
}

}  // namespace

bool Features::headless() { return headless_flag(); }
void Features::set_headless(bool on) { headless_flag() = on; }
bool Features::mobile() { return mobile_flag(); }
void Features::set_mobile(bool on) { mobile_flag() = on; }
bool Features::dedicated_server() { return dedicated_server_flag(); }
// A dedicated-server build stays one.
void Features::set_dedicated_server(bool on) { dedicated_server_flag() = on || QUIMO_DEDICATED_SERVER_BUILD != 0; }
// A dedicated server answers true here even after set_never_draws(false).
bool Features::never_draws() { return never_draws_flag() || dedicated_server(); }
void Features::set_never_draws(bool on) { never_draws_flag() = on; }
bool Features::development_run() { return QUIMO_DEVELOPMENT_RUN_BUILD != 0; }
