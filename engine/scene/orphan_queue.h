#pragma once
// Frees and deferred calls asked for by nodes outside any tree; the next tree of the same thread
// to end a frame runs them. One queue per thread: a scene built on a loading thread has its calls
// run by that thread's own tree, never by the game's tree while the loader still builds it.
// Internal to the scene layer.
#include "engine/core/object.h"

#include <functional>
#include <mutex>
#include <vector>

struct OrphanQueue {
    struct Call {
        ObjectId owner;
        std::function<void()> fn;
    };
    std::mutex mutex;
    std::vector<ObjectId> frees;
    std::vector<Call> calls;
};

OrphanQueue& orphan_queue();
