#pragma once
// A room's track or arena built on a thread of its own, so that the server's other rooms keep
// every tick while one room loads (a track takes up to half a second to build, an arena more).
//
// The build is the one the main thread would make: the scene is read, built and entered into a
// scene tree of the loading thread's own (its own world and physics space, so the builders'
// ground probes see the track alone, as in a fresh room), given the few frames its builders
// finish in, and taken out again. The tree's tweens that drive the track's nodes come along and
// are handed to the room's tree with the scene. Everything the build touches globally is safe
// for it: the object table and the deferred queue of nodes outside a tree lock, the caches of
// meshes, materials, textures and model templates are kept per thread, the chance generator is
// per thread, and the builders draw their seeded numbers from generators of their own.
#include "engine/scene/node.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

class SceneTree;
class Tween;

class StreckenBau {
public:
    // Frames the builders finish in (the road patches wait two physics steps).
    static constexpr int FERTIG_BILDER = 3;

    struct Ergebnis {
        std::unique_ptr<Node> szene;  // none when the file could not be built
        std::vector<std::shared_ptr<Tween>> tweens;
        // Puts the scene under `eltern` (inside a tree) and lets the tree run its tweens.
        Node* einsetzen(Node* eltern);
    };

    StreckenBau() = default;
    // Waits for builds still running (their results are dropped).
    ~StreckenBau();
    StreckenBau(const StreckenBau&) = delete;
    StreckenBau& operator=(const StreckenBau&) = delete;

    // Starts building the scene at `pfad` on a loading thread; an order still out is dropped.
    // `figuren_anhalten`: nobody watches the figures (the headless server).
    void bestellen(const std::string& pfad, bool figuren_anhalten);
    // Drops the order without waiting: its build ends on its own and is freed unread.
    void verwerfen();
    bool bestellt() const { return _auftrag.valid(); }
    // The order's build is done; never blocks.
    bool fertig() const;
    // The built scene, once per order, waiting for it when it is not done yet. On the dedicated
    // server without what only drawing needs.
    Ergebnis abholen();

    // The same build on the calling thread.
    static Ergebnis bauen(const std::string& pfad, bool figuren_anhalten);

private:
    std::future<Ergebnis> _auftrag;
    std::vector<std::future<Ergebnis>> _verworfen;
    void _aufraeumen();
};
