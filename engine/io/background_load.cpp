/*
 * Runs one job on its own thread and holds its future until the owner takes the result or destroys
 * the object. A standard exception from the job, or a thread that cannot start, is logged and ends
 * as a null result.
 */
#include "engine/io/background_load.h"

#include "engine/core/log.h"

#include <chrono>
#include <exception>

BackgroundLoad::BackgroundLoad(std::string path, Job job) : _path(std::move(path)) {
    try {
        // A deferred launch would leave done() false forever, hence launch::async. The lambda owns
        // the job and a copy of the path.
        _result = std::async(std::launch::async, [job = std::move(job), p = _path]() -> std::shared_ptr<const void> {
            try {
                return job ? job() : nullptr;
            } catch (const std::exception& e) {
                log_error("%s: Laden im Hintergrund gescheitert: %s", p.c_str(), e.what());
                return nullptr;
            }
        });
    } catch (const std::exception& e) {
        // No thread to be had: the owner falls back to loading on the main thread.
        log_error("%s: kein Hintergrund-Laden möglich: %s", _path.c_str(), e.what());
    }
}

BackgroundLoad::~BackgroundLoad() {
    if (_result.valid()) _result.wait();
}

bool BackgroundLoad::done() const {
    return !_result.valid() || _result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::shared_ptr<const void> BackgroundLoad::take() {
    if (!_result.valid()) return nullptr;
    // get() empties the future, so a second take returns null.
    return _result.get();
}
