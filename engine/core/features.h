#pragma once
// What kind of run this is. Build switches are fixed at compile time; headless (and mobile, for
// tests of the touch layout) are set once at start-up before anything reads them.
class Features {
public:
    // No window, no GPU, no sound device. Starts true when the test runner says so
    // (QUIMO_HEADLESS_TEST in the environment).
    static bool headless();
    static void set_headless(bool on);
    // A touch device without keyboard: false on desktop builds.
    static bool mobile();
    static void set_mobile(bool on);
    // Build option QUIMO_DEDICATED_SERVER, or set at start-up when the program runs as the server
    // alone (`--server`): nothing is ever drawn, so builders may leave out what only drawing needs.
    static bool dedicated_server();
    static void set_dedicated_server(bool on);
    // Nothing this run builds is ever drawn: the dedicated server, or a run that says so at start-up
    // (a race or battle without a renderer). Headless alone is not it: tests build scenes headless
    // and look at their meshes.
    static bool never_draws();
    static void set_never_draws(bool on);
    // Build option QUIMO_DEVELOPMENT_RUN; false in a normal build.
    static bool development_run();
};
