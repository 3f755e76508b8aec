#include "engine/render/resource.h"

#include <atomic>

namespace {
// Resources may be made on the loading thread too.
std::atomic<uint64_t> next_resource_id{1};
}

Resource::Resource() : _id(next_resource_id++) {}
