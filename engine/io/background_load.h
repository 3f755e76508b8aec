#pragma once
// One load on a worker thread, handed over later on the main thread. The job must only read and
// decode (files, parsed data, resources whose caches lock); it never builds scene nodes. The
// owner may take the result (waiting when it is not done yet) or drop the load: the destructor
// waits for the worker, so a load that is never taken still ends and frees its result.
#include <functional>
#include <future>
#include <memory>
#include <string>

class BackgroundLoad {
public:
    using Job = std::function<std::shared_ptr<const void>()>;

    BackgroundLoad(std::string path, Job job);
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    const std::string& path() const { return _path; }
    // The worker has finished (or was never started); never blocks.
    bool done() const;
    // The result, waiting for the worker; null when the job gave nothing or threw. Once only.
    std::shared_ptr<const void> take();

private:
    std::string _path;
    std::future<std::shared_ptr<const void>> _result;
};
