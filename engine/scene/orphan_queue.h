#pragma once
// Frees and deferred calls asked for by nodes outside any tree; the next tree to end a frame
// runs them. A background scene loader may add to it, hence the lock. Internal to the scene layer.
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
